/*
 * Builds a throwaway installation on disk and starts the program on it with a scripted user and a
 * clock that the test sets. The environment variables TAMBU_MOUNTS and TAMBU_SERVER move the files
 * to a file server; without them everything lies in the system's temp directory. Copies of an
 * Installation share one scratch directory, which goes with the last of them, so a view from
 * seenFrom keeps it alive too.
 */
#include "support/workstation.h"

#include "database/installation.h"
#include "database/schema.h"
#include "frame/directories.h"
#include "platform/files.h"

#include <algorithm>

namespace tambu::test {
namespace {

Environment withClock(Environment environment, const QDateTime& now)
{
    // Holds a reference, not a copy: a test that changes Workstation::now moves the program's
    // clock, and `now` must outlive the environment.
    environment.clock = [&now] { return now; };
    return environment;
}

QStringList mounts()
{
    return qEnvironmentVariable("TAMBU_MOUNTS").split(u' ', Qt::SkipEmptyParts);
}

} // namespace

Installation::Installation()
    : m_scratch(std::make_shared<QTemporaryDir>(mounts().value(0, QDir::tempPath()) + "/tambu-XXXXXX"))
    , m_base(m_scratch->filePath("tambu"))
{
    // Let the installation's group in, as an office's users are let in.
    QFile::setPermissions(m_scratch->path(), QFile::permissions(m_scratch->path()) | QFile::ExeGroup);
    install(installationIn(path()));
    EXPECT_TRUE(makeDirectory(path("temp")));
    addIniLine("katalogtemp=" + path("temp"));
    // The unnamed Store is gone at the end of this statement, before any workstation opens the
    // same database.
    Store(joinPath(path("data"), containerFileName), Store::Access::ReadWrite)
        .execute("UPDATE oppsett SET tknr = '2340', tknavn = 'Vest', tktelefon = '00000000'");

    // The settings row would give every workstation the paths of the first.
    for (int workstation = 0; workstation < mounts().size(); ++workstation) {
        // Number 0 is this installation itself, so its turn writes TAMBU.ini; number 1 writes
        // TAMBU1.ini with the paths of the second mount.
        const Installation view = seenFrom(workstation);
        write(view.m_iniName,
              QString("kataloghoved=%1\nkataloginn=%1/inn\nkatalogut=%1/ut\nkatalogtemp=%1/temp\n")
                  .arg(view.path())
                  .toUtf8());
    }
}

Installation Installation::seenFrom(int workstation) const
{
    Installation view = *this;
    // Numbers wrap around: with the mounts "/a /bb", workstation 3 gets 3 % 2 = 1, and
    // /a/tambu-x/tambu becomes /bb/tambu-x/tambu. The length cut off is that of the first mount,
    // so call this on an installation that lies there, not on a view.
    if (const qsizetype mount = mounts().isEmpty() ? 0 : workstation % mounts().size(); mount > 0) {
        view.m_base = mounts()[mount] + m_base.sliced(mounts()[0].size());
        view.m_iniName = QString("TAMBU%1.ini").arg(mount);
    }
    return view;
}

QString Installation::path(const QString& relative) const
{
    return relative.isEmpty() ? m_base : QDir(m_base).filePath(relative);
}

QString Installation::onServer(const QString& relative) const
{
    const QString server = qEnvironmentVariable("TAMBU_SERVER");
    const QString base = server.isEmpty() ? m_base : server + m_base.sliced(mounts().value(0).size());
    return relative.isEmpty() ? base : QDir(base).filePath(relative);
}

void Installation::addIniLine(const QString& line) const
{
    // Keys are compared without regard to case or outer blanks, so adding "katalogtemp=/x" drops
    // "KatalogTemp = /y".
    const auto keyOf = [](const QString& text) { return text.section(u'=', 0, 0).trimmed().toUpper(); };
    const QStringList added = line.split(u'\n');
    QStringList lines = QString::fromUtf8(read(m_iniName)).split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([&](const QString& kept) {
        return std::ranges::any_of(added, [&](const QString& other) { return keyOf(other) == keyOf(kept); });
    });
    write(m_iniName, (lines + added).join(u'\n').toUtf8() + '\n');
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
    // ASSERT_TRUE cannot stand in a function that returns a value, so a failed read is reported
    // and the test goes on with empty bytes.
    EXPECT_TRUE(bytes) << relative.toStdString();
    return bytes.value_or(QByteArray());
}

Environment testEnvironment()
{
    // The clock is not set here; the constructor of Workstation adds it.
    return {
        .loginName = "TST1234",
        .lookUpUser = [](const QString&) { return DirectoryUser{.failedStep = 1}; },
        .lockWait = std::chrono::milliseconds(5),
        .counterPause = std::chrono::milliseconds(0),
        .quietFile = std::chrono::milliseconds(0),
    };
}

Environment withRealWaits()
{
    Environment environment = testEnvironment();
    environment.lockWait = Environment().lockWait;
    environment.counterPause = Environment().counterPause;
    environment.quietFile = Environment().quietFile;
    return environment;
}

// `now` and `ui` are declared before goApp, so both exist when it is built and outlive it.
Workstation::Workstation(const Installation& installation, Edition edition, Environment environment)
    : goApp(edition, ui, withClock(std::move(environment), now))
{
    goApp.Init(installation.iniPath());
}

} // namespace tambu::test
