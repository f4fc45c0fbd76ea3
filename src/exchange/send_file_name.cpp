#include "exchange/send_file_name.h"

#include "frame/app.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tambu {
namespace {

QString drawnName()
{
    constexpr QStringView characters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name;
    while (name.size() < 8)
        name += characters[QRandomGenerator::system()->bounded(characters.size())];
    return name;
}

// The number came from a file, and must not lead out of the directory.
QString preferredName(const QString& oppgjoernr)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern("[A-Za-z0-9]+"));
    const QString name = trimBlanks(oppgjoernr.mid(2, 6)).rightJustified(6, u'0') + u'A';
    return plain.match(name).hasMatch() ? name : drawnName();
}

bool exists(const QString& path)
{
    return QFileInfo::exists(resolvePath(path));
}

bool isClosed(const QString& directory)
{
    const QFileInfo info(resolvePath(directory));
    return info.isDir() && !info.isExecutable();
}

bool reserve(const QString& base)
{
    // Where no file can be made at all, any name will do: the writer reports the failure.
    if (!createNewFile(base + ".qd0") && exists(base + ".qd0"))
        return false;
    const QStringList endings = {".qdx", ".hdr", ".ok1", ".ok2"};
    if (std::none_of(endings.begin(), endings.end(), [&](const QString& ending) { return exists(base + ending); }))
        return true;
    removeFile(base + ".qd0");
    return false;
}

} // namespace

std::optional<SendPaths> reserveSendFileName(TAMBUApp& goApp)
{
    // Joined to a name, an empty directory would be the root.
    const QString directory = goApp.DirUt.isEmpty() ? resolvePath({}) : goApp.DirUt;
    QString base = joinPath(directory, preferredName(goApp.CurrOppgjoerNr));
    while (isClosed(directory)) {
        if (!goApp.ui().confirm("Har ikke tilgang til fil " + base + ".qdx" + "Vil du prøve igjen?"))
            return std::nullopt;
    }
    while (!reserve(base))
        base = joinPath(directory, drawnName());
    return SendPaths{base + ".qdx", base + ".qd0"};
}

void releaseSendFileName(const SendPaths& paths)
{
    if (QFileInfo(resolvePath(paths.unfinished)).size() == 0)
        removeFile(paths.unfinished);
}

} // namespace tambu
