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
#include <QStorageInfo>

#include <cerrno>

namespace tambu {
namespace {

/// With what the system said, which tells a full disk from a fault.
Failure writeFailure(const QString& path)
{
    return {errorNumber::writeFailed, "Kan ikke skrive til filen " + path,
            errno == 0 ? QString() : qt_error_string(errno)};
}

void copyOrFail(const QString& source, const QString& target)
{
    errno = 0;
    if (!copyFile(source, target))
        throw writeFailure(target);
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
/// before it began to write into the damaged file has made its copy already. Returns the copy.
QString copyAside(const QString& path, QDate today)
{
    const QFileInfo damaged(path);
    for (const FileEntry& file : listFiles(damaged.path(), damaged.fileName() + ".skadet-*")) {
        if (const QString copy = joinPath(damaged.path(), file.name); holds(copy, path))
            return copy;
    }
    const QString stem = path + ".skadet-" + today.toString(u"yyyyMMdd") + u'-';
    int number = 1;
    while (fileExists(stem + QString::number(number)))
        ++number;
    copyOrFail(path, stem + QString::number(number));
    return stem + QString::number(number);
}

/// Names the copy aside from the moment the repair may write into the damaged file until the repaired pages are in.
/// SQLite's rollback of a repair that was killed in between leaves a file that may look sound, and one that is worked
/// on from there would give other rows than the damaged file as it was.
QString unfinishedRepairOf(const QString& path)
{
    return path + ".repareres";
}

/// The copy aside that an unfinished repair of the file named; nothing when none is left.
std::optional<QString> copyOfUnfinishedRepair(const QString& path)
{
    const std::optional<QByteArray> name = readFile(unfinishedRepairOf(path), 1024);
    if (!name)
        return std::nullopt;
    const QString copy = joinPath(QFileInfo(path).path(), QFile::decodeName(*name));
    return fileExists(copy) ? std::optional(copy) : std::nullopt;
}

/// The damaged file as it was, which every try at its repair works from.
QString originalOf(const QString& path, QDate today)
{
    if (const std::optional<QString> copy = copyOfUnfinishedRepair(path))
        return *copy;
    const QString copy = copyAside(path, today);
    errno = 0;
    if (!saveFile(unfinishedRepairOf(path), QFile::encodeName(QFileInfo(copy).fileName())))
        throw writeFailure(unfinishedRepairOf(path));
    return copy;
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

/// Whether the file of the database holds what SQLite can read through; nothing when it could not be checked, as when
/// it cannot be opened, which the start's own opening then tells.
std::optional<bool> isSoundFile(const QString& path, std::chrono::milliseconds busyWait)
{
    try {
        // For writing, so that SQLite plays back a journal that a workstation left when it died.
        Store db(path, Store::Access::ReadWrite, busyWait);
        checkLength(db, "main", path);
        return isSound(db);
    } catch (const Failure& failure) {
        return failure.number() == errorNumber::corrupted ? std::optional(false) : std::nullopt;
    }
}

/// Beside the container, which is there whatever else is lost.
QString damageRecordIn(const QString& dataDirectory)
{
    return joinPath(dataDirectory, QString(containerFileName) + ".kontrolleres");
}

/// The mild cure, which loses nothing.
bool repairHeaderAndIndexes(const QString& original, const QString& path, std::chrono::milliseconds busyWait)
{
    const Draft draft(path + ".ny");
    draft.copyWithTrueHeader(original);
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
    const bool hasSettings = isContainer && hasTable(db, schemaTable("oppsett"));
    const auto version = !isContainer ? schemaVersion
        : hasSettings                 ? db.queryOne<int>("SELECT dbversjon FROM oppsett")
                                      : std::nullopt;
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
QString repairBySalvage(TAMBUApp& goApp, const QString& original, const QString& path,
                        std::chrono::milliseconds busyWait)
{
    const Draft source(path + ".gml");
    const Draft draft(path + ".ny");
    source.copyWithTrueHeader(original);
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

/// What a repair came to.
struct Outcome {
    std::optional<QString> loss; ///< what the user must know of the rows that were lost; nothing when it failed
    std::optional<Failure> failure;
};

Outcome repair(TAMBUApp& goApp, const QString& path)
{
    try {
        const DatabaseAlone alone(goApp.locks());
        if (!alone)
            throw Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker");
        const WaitText wait(goApp.ui(), "Vent litt, reindekserer tabellen " + path);
        const QString original = originalOf(path, goApp.today());
        // As long as a transaction of the program waits for another.
        const auto busyWait = goApp.environment().lockWait + journalRelease;
        const QString loss = repairHeaderAndIndexes(original, path, busyWait)
            ? QString()
            : repairBySalvage(goApp, original, path, busyWait);
        // Should this fail, the next start makes the same repair again from the same copy.
        removeFile(unfinishedRepairOf(path));
        return {loss, std::nullopt};
    } catch (const Failure& failure) {
        writeErrorLog(goApp, failure);
        return {std::nullopt, failure};
    }
}

/// The copy aside, two drafts and the journal of the repaired file, each about as large as the file.
constexpr qint64 roomNeeded = 4;

QString sizeText(qint64 bytes)
{
    constexpr qint64 kilobyte = 1 << 10;
    constexpr qint64 megabyte = 1 << 20;
    if (bytes < 10 * megabyte)
        return QString::number((bytes + kilobyte - 1) / kilobyte) + " kB";
    return QString::number((bytes + megabyte - 1) / megabyte) + " MB";
}

/// Why the repair failed, and what the user can do about it; the damage itself has a cure only in the backup.
QString failureText(const Failure& failure, const QString& path)
{
    QString cause = QString::number(failure.number()) + u' ' + failure.message().simplified();
    if (const QString details = failure.details().simplified(); !details.isEmpty() && details != path)
        cause += " (" + details + u')';
    QStringList lines = {"(Feil: " + cause + u')'};
    switch (failure.number()) {
    case errorNumber::fileInUse:
        lines << "Korrigeringen må ha databasen alene. Prøv igjen senere, når ingen andre har " + gcSystem + " i gang.";
        break;
    case errorNumber::corrupted:
        lines << "Filen kan ikke korrigeres: Legg tilbake nattens sikkerhetskopi fra server.";
        break;
    default: {
        const qint64 needed = roomNeeded * QFileInfo(resolvePath(path)).size();
        const qint64 free = QStorageInfo(QFileInfo(resolvePath(path)).path()).bytesAvailable();
        // Where the system cannot tell the free space, nothing is said of it.
        lines
            << "Korrigeringen trenger ledig plass på disken til en kopi av filen, til arbeidsfiler og til en journal, "
               "flere ganger filens størrelse: om lag "
                + sizeText(needed) + u'.' + (free >= 0 ? " Ledig nå: " + sizeText(free) + u'.' : QString());
        lines << (free >= 0 && free < needed ? "Frigjør plass på disken, og prøv igjen."
                                             : "Prøv igjen senere. Hjelper ikke det, snakk med dataansvarlig.");
    }
    }
    return lines.join(u'\n');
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

void checkNotDamaged(const QString& path, const QStringList& damaged)
{
    if (fileExists(unfinishedRepairOf(path)))
        throw Failure(errorNumber::corrupted, "Databasefilen er ødelagt (korrigeringen ble ikke fullført)", path);
    if (damaged.contains(QFileInfo(path).fileName()))
        throw Failure(errorNumber::corrupted, "Databasefilen er ødelagt", path);
}

void recordDamage(const QString& dataDirectory)
{
    std::ignore = createNewFile(damageRecordIn(dataDirectory));
}

QStringList damagedFiles(TAMBUApp& goApp)
{
    const QString record = damageRecordIn(goApp.DirData);
    if (!fileExists(record))
        return {};
    const DatabaseAlone alone(goApp.locks());
    if (!alone)
        return {};
    const WaitText wait(goApp.ui(), "Vent litt, kontrollerer databasen");
    QStringList damaged;
    bool allChecked = true;
    for (const QString& file : databaseFiles()) {
        const std::optional<bool> sound = isSoundFile(joinPath(goApp.DirData, file), goApp.environment().lockWait);
        allChecked = allChecked && sound.has_value();
        if (sound == false)
            damaged << file;
    }
    // A file that could not be checked is checked by a later start.
    if (allChecked && damaged.isEmpty())
        removeFile(record);
    return damaged;
}

void removeForgottenRepairs(const QString& dataDirectory)
{
    QStringList files;
    for (const QString& file : databaseFiles())
        files << QRegularExpression::escape(file);
    // The drafts with their journals, and a draft or copy aside that Qt had not yet named, which it does only once the
    // file is complete: until then it bears six letters of chance where the file system cannot make a file without a
    // name. The database's own name with such letters is left alone, since a copy that someone made could bear it, and
    // so is the draft of a file that is missing, which only the installer makes.
    static const QRegularExpression forgotten(
        QRegularExpression::anchoredPattern(
            QString("(%1)\\.(?:(?:ny|gml)(?:-journal)?|(?:ny|gml|repareres|skadet-[0-9]{8}-[0-9]+)\\.[A-Za-z0-9]{6})")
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
    const Outcome outcome = repair(goApp, path);
    if (outcome.loss)
        goApp.ui().message(gcSystem + " har korrigert tabell " + path + *outcome.loss);
    else
        goApp.ui().message(gcSystem + " klarer ikke å korrigere tabell " + path + u'\n'
                           + failureText(*outcome.failure, path));
    return outcome.loss.has_value();
}

} // namespace tambu
