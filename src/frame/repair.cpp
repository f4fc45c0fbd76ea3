#include "frame/repair.h"

#include "database/database_alone.h"
#include "database/lost_rows.h"
#include "database/schema.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/files.h"
#include "platform/salvage.h"
#include "platform/shared_files_vfs.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tambu {
namespace {

void copyOrFail(const QString& source, const QString& target)
{
    if (!copyFile(source, target))
        throw Failure(errorNumber::writeFailed, "Kan ikke skrive til filen " + target);
}

/// Whether the copy holds the damaged file: as it is, or as SQLite leaves it when it undoes a repair that was killed,
/// with its last page made whole by zeros.
bool holds(const QString& copy, const QString& damaged)
{
    constexpr qint64 blockSize = 1 << 20;
    constexpr qint64 largestPage = 65536;
    QFile original;
    QFile file;
    if (!openFile(original, copy, QIODevice::ReadOnly) || !openFile(file, damaged, QIODevice::ReadOnly))
        return false;
    const qint64 zeros = file.size() - original.size();
    if (zeros < 0 || zeros >= largestPage)
        return false;
    while (!original.atEnd()) {
        const QByteArray block = original.read(blockSize);
        if (block.isEmpty() || file.read(block.size()) != block)
            return false;
    }
    return file.read(zeros) == QByteArray(zeros, '\0');
}

/// The name does not end in ".db", which reindexing would take for a file of the database. A repair that was killed
/// before the damaged file was repaired has made its copy already.
void copyAside(const QString& path, QDate today)
{
    const QFileInfo damaged(path);
    for (const FileEntry& file : listFiles(damaged.path(), damaged.fileName() + ".skadet-*")) {
        if (holds(joinPath(damaged.path(), file.name), path))
            return;
    }
    const QString stem = path + ".skadet-" + today.toString(u"yyyyMMdd") + u'-';
    int number = 1;
    while (fileExists(stem + QString::number(number)))
        ++number;
    copyOrFail(path, stem + QString::number(number));
}

/// A file to work on beside the damaged one, gone afterwards.
class Draft {
public:
    explicit Draft(QString path)
        : m_path(std::move(path))
    {
        remove();
    }

    ~Draft() { remove(); }
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    const QString& path() const { return m_path; }

    void copyWithTrueHeader(const QString& damaged) const
    {
        copyOrFail(damaged, m_path);
        fitHeaderToLength(m_path);
    }

    /// Into the damaged file as it lies, in one transaction, and never by a rename onto it: another program may hold it
    /// open, as a backup does, and an SMB client that the server refuses such a rename deletes the file.
    void putInto(const QString& damaged, std::chrono::milliseconds busyWait) const
    {
        putInPlace(m_path, damaged, busyWait);
    }

private:
    void remove() const
    {
        removeFile(m_path);
        removeFile(m_path + "-journal");
    }

    QString m_path;
};

bool isSound(Store& db)
{
    return db.value<QString>("PRAGMA integrity_check(1)") == u"ok";
}

bool hasTable(Store& db, const TableDefinition& table)
{
    return db.value<bool>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", table.sql.name.c_str());
}

/// The mild cure, which loses nothing.
bool repairHeaderAndIndexes(const QString& path, std::chrono::milliseconds busyWait)
{
    const Draft draft(path + ".ny");
    draft.copyWithTrueHeader(path);
    try {
        Store db(draft.path(), Store::Access::ReadWrite);
        db.executeAlone("REINDEX");
        if (!isSound(db))
            return false;
    } catch (const Failure&) {
        return false;
    }
    draft.putInto(path, busyWait);
    return true;
}

/// Makes anew the tables of this file whose very definition was lost, and returns their names.
/// Throws when too little is left to work with.
QStringList completeSchema(Store& db, const QString& fileName)
{
    const bool isContainer = fileName == containerFileName;
    // Without the settings row the counters would hand out ids that are taken.
    const auto version = isContainer ? db.queryOne<int>("SELECT dbversjon FROM oppsett") : schemaVersion;
    if (!version || !db.value<bool>("SELECT 1 FROM sqlite_master"))
        throw Failure(errorNumber::corrupted, "For lite av filen kan leses");
    if (version != schemaVersion)
        return {};

    QStringList lost;
    for (const TableDefinition& table : schemaTables()) {
        if (table.fileName() != fileName)
            continue;
        if (hasTable(db, table)) {
            createIndexes(db, table);
        } else {
            createTable(db, table);
            lost << QString::fromStdString(table.sql.name);
        }
    }
    return lost;
}

/// Returns what the user must know of the rows that were lost.
QString repairBySalvage(TAMBUApp& goApp, const QString& path, std::chrono::milliseconds busyWait)
{
    const Draft source(path + ".gml");
    const Draft draft(path + ".ny");
    source.copyWithTrueHeader(path);
    QStringList incomplete = salvageRows(source.path(), draft.path());
    QString loss;
    {
        Store db(draft.path(), Store::Access::ReadWrite);
        incomplete += completeSchema(db, QFileInfo(path).fileName());
        if (!isSound(db))
            throw Failure(errorNumber::corrupted, "Den korrigerte filen har også feil");
        loss = accountForLostRows(db, incomplete);
    }
    draft.putInto(path, busyWait);
    for (const QString& table : std::as_const(incomplete))
        writeErrorLog(goApp, Failure(errorNumber::corrupted, "Ikke alle rader i tabellen kunne leses", path), table);
    return loss;
}

/// Nothing when it failed; an empty text when no row was lost.
std::optional<QString> repair(TAMBUApp& goApp, const QString& path)
{
    try {
        const DatabaseAlone alone(goApp.locks());
        if (!alone)
            throw Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker");
        const WaitText wait(goApp.ui(), "Vent litt, reindekserer tabellen " + path);
        copyAside(path, goApp.today());
        // As long as a transaction of the program waits for another.
        const auto busyWait = goApp.environment().lockWait + journalRelease;
        return repairHeaderAndIndexes(path, busyWait) ? QString() : repairBySalvage(goApp, path, busyWait);
    } catch (const Failure& failure) {
        writeErrorLog(goApp, failure);
        return std::nullopt;
    }
}

} // namespace

void checkLength(Store& db, const std::string& name, const QString& path)
{
    db.snapshot([&] {
        const auto pages = db.value<std::int64_t>("PRAGMA " + name + ".page_count");
        const auto pageSize = db.value<std::int64_t>("PRAGMA " + name + ".page_size");
        if (pages * pageSize != QFileInfo(resolvePath(path)).size())
            throw Failure(errorNumber::corrupted, "Databasefilen er ødelagt (feil lengde)", path);
    });
}

void removeForgottenRepairs(const QString& dataDirectory)
{
    QStringList files;
    for (const TableDefinition& table : schemaTables())
        files << QRegularExpression::escape(table.fileName());
    files.removeDuplicates();
    // The drafts with their journals, and a draft or copy aside that Qt had not yet named, which it does only once the
    // file is complete: until then it bears six letters of chance where the file system cannot make a file without a
    // name. The database's own name with such letters is left alone, since a copy that someone made could bear it, and
    // so is the draft of a file that is missing, which only the installer makes.
    static const QRegularExpression forgotten(
        QRegularExpression::anchoredPattern(
            QString("(%1)\\.(?:(?:ny|gml)(?:-journal)?|(?:ny|gml|skadet-[0-9]{8}-[0-9]+)\\.[A-Za-z0-9]{6})")
                .arg(files.join(u'|'))),
        QRegularExpression::CaseInsensitiveOption);
    for (const FileEntry& file : listFiles(dataDirectory)) {
        const QRegularExpressionMatch match = forgotten.match(file.name);
        if (match.hasMatch() && fileExists(joinPath(dataDirectory, match.captured(1))))
            removeFile(joinPath(dataDirectory, file.name));
    }
}

bool fixdbf(TAMBUApp& goApp, const QString& path)
{
    const bool agreed = goApp.ui().messageBox({
        .text = "Det er funnet feil i datatabell " + path + ". Skal " + gcSystem + " prøve å korrigere feilen?",
        .buttons = MessageBox::Buttons::YesNo,
        .questionIcon = true,
    });
    if (!agreed)
        return false;
    const std::optional<QString> loss = repair(goApp, path);
    goApp.ui().message(gcSystem
                       + (loss ? " har korrigert tabell " + path + *loss : " klarer ikke å korrigere tabell " + path));
    return loss.has_value();
}

} // namespace tambu
