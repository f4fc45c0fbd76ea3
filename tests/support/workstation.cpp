#include "support/workstation.h"

#include "frame/directories.h"
#include "frame/installation.h"
#include "frame/schema.h"
#include "platform/files.h"

#include <QDir>

namespace tambu::test {
namespace {

Environment withClock(Environment environment, const QDateTime& now)
{
    environment.clock = [&now] { return now; };
    return environment;
}

} // namespace

Installation::Installation()
{
    install(installationIn(path()));
    QDir(path()).mkdir("temp");
    addIniLine("katalogtemp=" + path("temp"));
    Store(joinPath(path("data"), containerFileName), Store::Access::ReadWrite)
        .execute("UPDATE oppsett SET tknr = '2340', tknavn = 'Vest', tktelefon = '00000000'");
}

QString Installation::path(const QString& relative) const
{
    return relative.isEmpty() ? m_directory.path() : m_directory.filePath(relative);
}

void Installation::addIniLine(const QString& line) const
{
    ASSERT_TRUE(appendToFile(iniPath(), line.toUtf8() + '\n'));
}

QStringList Installation::files(const QString& directory) const
{
    return QDir(path(directory)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void Installation::write(const QString& relative, const QByteArray& bytes) const
{
    ASSERT_TRUE(saveFile(path(relative), bytes)) << relative.toStdString();
}

QByteArray Installation::read(const QString& relative) const
{
    const auto bytes = readFile(path(relative), 1 << 30);
    EXPECT_TRUE(bytes) << relative.toStdString();
    return bytes.value_or(QByteArray());
}

Environment testEnvironment()
{
    return {
        .loginName = "TST1234",
        .lookUpUser = [](const QString&) { return DirectoryUser{.failedStep = 1}; },
        .lockWait = std::chrono::milliseconds(5),
        .counterPause = std::chrono::milliseconds(0),
    };
}

Workstation::Workstation(const Installation& installation, Edition edition, Environment environment)
    : goApp(edition, ui, withClock(std::move(environment), now))
{
    goApp.Init(installation.iniPath());
}

} // namespace tambu::test
