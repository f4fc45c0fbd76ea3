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

/// Asked only while the file is held, since the sender writes the complete file into it.
bool isEmpty(const QString& path)
{
    return QFileInfo(resolvePath(path)).size() == 0;
}

/// Whether the name is this workstation's now. The claim is taken on its unfinished file where one could be made.
bool reserve(const QString& base, std::optional<FileClaim>& reservation)
{
    const QString unfinished = base + ".qd0";
    std::optional<FileClaim> claim;
    // A file just made may be removed at once by a start that found it empty with nobody holding it.
    for (int tries = 0; tries < 3 && !claim; ++tries) {
        std::ignore = createNewFile(unfinished);
        claim = FileClaim::take(unfinished);
        if (!claim && exists(unfinished))
            return false;
    }
    // One that is not empty may be a complete send file that could not be renamed, as the user was told.
    if (claim && !isEmpty(unfinished))
        return false;
    // Where no file can be made at all, any name will do: the writer reports the failure.
    const QStringList endings = {".qdx", ".hdr", ".ok1", ".ok2"};
    if (std::none_of(endings.begin(), endings.end(), [&](const QString& ending) { return exists(base + ending); })) {
        reservation = std::move(claim);
        return true;
    }
    if (claim)
        removeFile(unfinished);
    return false;
}

bool isRecordedAsSent(Store& db, const QString& name)
{
    return db.value<bool>("SELECT EXISTS (SELECT 1 FROM oppgjoer WHERE sendfil = ?)", name);
}

/// Where the file system gives a name by a link, a sender may have died after the link and before the old name went.
bool isAlsoFinished(const SendPaths& paths)
{
    constexpr qint64 largestSendFile = qint64{1} << 30;
    if (QFileInfo(resolvePath(paths.unfinished)).size() != QFileInfo(resolvePath(paths.finished)).size())
        return false;
    const std::optional<QByteArray> unfinished = readFile(paths.unfinished, largestSendFile);
    return unfinished && unfinished == readFile(paths.finished, largestSendFile);
}

/// For a sender that died after its sending was recorded. Where the rename fails, the file waits for the next start.
void finishHandOver(const SendPaths& paths)
{
    if (!renameFile(paths.unfinished, paths.finished) && isAlsoFinished(paths))
        removeFile(paths.unfinished);
}

// Joined to a name, an empty directory would be the root.
QString outputDirectory(const TAMBUApp& goApp)
{
    return goApp.DirUt.isEmpty() ? resolvePath({}) : goApp.DirUt;
}

} // namespace

std::optional<ReservedSendFile> reserveSendFileName(TAMBUApp& goApp)
{
    const QString directory = outputDirectory(goApp);
    QString base = joinPath(directory, preferredName(goApp.CurrOppgjoerNr));
    while (isClosed(directory)) {
        if (!goApp.ui().confirm("Har ikke tilgang til fil " + base + ".qdx" + "Vil du prøve igjen?"))
            return std::nullopt;
    }
    std::optional<FileClaim> claim;
    while (!reserve(base, claim))
        base = joinPath(directory, drawnName());
    return ReservedSendFile{SendPaths{base + ".qdx", base + ".qd0"}, std::move(claim)};
}

void releaseSendFileName(const ReservedSendFile& reserved)
{
    if (reserved.claim && isEmpty(reserved.paths.unfinished))
        removeFile(reserved.paths.unfinished);
}

void removeForsakenSendFileNames(const TAMBUApp& goApp)
{
    const QString directory = outputDirectory(goApp);
    for (const FileEntry& file : listFiles(directory, "*.qd0")) {
        const QString path = joinPath(directory, file.name);
        // A live sender holds its own until it has handed the file over or freed the name.
        const std::optional<FileClaim> claim = FileClaim::take(path);
        if (!claim)
            continue;
        const SendPaths paths{joinPath(directory, file.name.chopped(4) + ".qdx"), path};
        if (!isEmpty(path) && isRecordedAsSent(goApp.db(), paths.name()))
            finishHandOver(paths);
        else
            removeFile(path);
    }
}

} // namespace tambu
