#include "platform/salvage.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/shared_files_vfs.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <bit>
#include <cstring>

// This works on SQLite's own interface: rows are carried over as they are, whatever their columns, and a failed read
// is the normal case.

namespace tambu {
namespace {

constexpr int headerSize = 100;
constexpr int pageSizeOffset = 16;
constexpr int pageCountOffset = 28;
/// Rows are numbered from 1 as they are added, so the search for more of them can end here.
constexpr std::int64_t lastRowid = std::int64_t(1) << 32;

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Query = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
using Backup = std::unique_ptr<sqlite3_backup, decltype(&sqlite3_backup_finish)>;

Connection connectTo(const QString& path, int flags)
{
    sqlite3* handle = nullptr;
    const int result =
        sqlite3_open_v2(QFile::encodeName(resolvePath(path)).constData(), &handle, flags, sharedFilesVfs());
    Connection connection(handle, sqlite3_close);
    if (result != SQLITE_OK)
        throw Failure(errorNumber::fileMissing, "Filen finnes ikke eller kan ikke åpnes", path);
    return connection;
}

/// Null when the statement is refused.
Query prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    return {statement, sqlite3_finalize};
}

Failure writeFailure(sqlite3* db)
{
    return {errorNumber::writeFailed, "Kan ikke skrive den korrigerte filen", sqlite3_errmsg(db)};
}

void execute(sqlite3* db, const QString& sql)
{
    const Query statement = prepare(db, sql);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_DONE)
        throw writeFailure(db);
}

QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', "\"\"") + u'"';
}

QString textAt(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)));
}

/// Is given the row's number in column 0, and then its fields.
using RowUse = std::function<void(sqlite3_stmt*)>;

/// Gives the rows that the query finds from a row number on; true when it came to their end.
bool readFrom(sqlite3_stmt* query, std::int64_t rowid, const RowUse& use)
{
    sqlite3_reset(query);
    sqlite3_bind_int64(query, 1, rowid);
    int result = SQLITE_OK;
    while ((result = sqlite3_step(query)) == SQLITE_ROW)
        use(query);
    return result == SQLITE_DONE;
}

/// What a column can hold, after its declared type as SQLite gives a column its affinity.
enum class Kind { integer, text, anything };

Kind kindDeclared(const char* type)
{
    const QByteArray declared = QByteArray(type).toUpper();
    if (declared.contains("INT"))
        return Kind::integer;
    if (declared.contains("CHAR") || declared.contains("CLOB") || declared.contains("TEXT"))
        return Kind::text;
    return Kind::anything;
}

bool holdsZeroByte(sqlite3_value* text)
{
    const void* bytes = sqlite3_value_blob(text);
    const int size = sqlite3_value_bytes(text);
    return size > 0 && std::memchr(bytes, 0, static_cast<std::size_t>(size));
}

/// A cell that points into zeros or rubbish reads as a row all the same, most often numbered 0, with texts of zero
/// bytes, or with a value of a kind that its column never holds. Such a row is lost like one that SQLite cannot read.
/// A NULL where the column takes none is refused when the row is carried over.
class RowCheck {
public:
    explicit RowCheck(sqlite3_stmt* query)
    {
        for (int column = 1; column < sqlite3_column_count(query); ++column)
            m_kinds.push_back(kindDeclared(sqlite3_column_decltype(query, column)));
    }

    /// False for a row that the program cannot have written, which it remembers.
    bool admits(sqlite3_stmt* row)
    {
        const bool written = isWritten(row);
        m_admittedAll = m_admittedAll && written;
        return written;
    }

    bool admittedAll() const { return m_admittedAll; }

private:
    bool isWritten(sqlite3_stmt* row) const
    {
        if (sqlite3_column_int64(row, 0) < 1)
            return false;
        for (int column = 1; column <= static_cast<int>(m_kinds.size()); ++column) {
            sqlite3_value* value = sqlite3_column_value(row, column);
            const int type = sqlite3_value_type(value);
            const Kind kind = m_kinds[static_cast<std::size_t>(column - 1)];
            if (type == SQLITE_NULL)
                continue;
            if ((kind == Kind::integer && type != SQLITE_INTEGER) || (kind == Kind::text && type != SQLITE_TEXT)
                || (type == SQLITE_TEXT && holdsZeroByte(value)))
                return false;
        }
        return true;
    }

    std::vector<Kind> m_kinds;
    bool m_admittedAll = true;
};

/// Gives each row that can be reached, also beyond a damaged page; true when nothing was in the way.
bool readAround(sqlite3* db, const QString& table, const RowUse& use)
{
    const QString select = "SELECT rowid, * FROM " + quotedName(table) + " NOT INDEXED WHERE ";
    const Query onwards = prepare(db, select + "rowid >= ? ORDER BY rowid");
    const Query backwards = prepare(db, select + "rowid < ? AND rowid >= ? ORDER BY rowid DESC");
    if (!onwards || !backwards)
        return false;

    RowCheck check(onwards.get());
    const RowUse useWritten = [&](sqlite3_stmt* row) {
        if (check.admits(row))
            use(row);
    };
    // A row that the program never wrote tells nothing of where the rows go on, either.
    std::int64_t firstUnread = 0;
    const RowUse useAndCount = [&](sqlite3_stmt* row) {
        if (!check.admits(row))
            return;
        use(row);
        firstUnread = std::max(firstUnread, std::min<std::int64_t>(sqlite3_column_int64(row, 0), lastRowid) + 1);
    };
    if (readFrom(onwards.get(), 0, useAndCount))
        return check.admittedAll();

    // The strides grow with the gap, which in a cut file has no end. What a stride passes over is read backwards.
    bool atEnd = false;
    for (std::int64_t probe = firstUnread + 1; !atEnd && probe < lastRowid; probe += 1 + (probe - firstUnread) / 256) {
        const std::int64_t gapStart = firstUnread;
        atEnd = readFrom(onwards.get(), probe, useAndCount);
        if (atEnd || firstUnread > gapStart) {
            sqlite3_reset(backwards.get());
            sqlite3_bind_int64(backwards.get(), 2, gapStart);
            readFrom(backwards.get(), probe, useWritten);
            probe = std::max(probe, firstUnread);
            firstUnread = probe;
        }
    }
    return false;
}

Query insertionOf(sqlite3_stmt* row, sqlite3* db, const QString& table)
{
    QStringList columns = {"rowid"};
    for (int column = 1; column < sqlite3_column_count(row); ++column)
        columns << quotedName(QString::fromUtf8(sqlite3_column_name(row, column)));
    const QString markers = QStringList(columns.size(), "?").join(u',');
    return prepare(
        db, "INSERT OR IGNORE INTO " + quotedName(table) + " (" + columns.join(u',') + ") VALUES (" + markers + u')');
}

/// True when every row came along.
bool carryRows(sqlite3* from, sqlite3* to, const QString& table)
{
    Query insert(nullptr, sqlite3_finalize);
    bool allAccepted = true;
    const bool allRead = readAround(from, table, [&](sqlite3_stmt* row) {
        if (!insert)
            insert = insertionOf(row, to, table);
        if (!insert)
            throw writeFailure(to);
        for (int column = 0; column < sqlite3_column_count(row); ++column)
            sqlite3_bind_value(insert.get(), column + 1, sqlite3_column_value(row, column));
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw writeFailure(to);
        allAccepted = allAccepted && sqlite3_changes(to) == 1;
        sqlite3_reset(insert.get());
    });
    return allRead && allAccepted;
}

struct Definition {
    QString type;
    QString name;
    QString sql;
};

std::vector<Definition> readDefinitions(sqlite3* db)
{
    std::vector<Definition> definitions;
    readAround(db, "sqlite_master", [&](sqlite3_stmt* row) {
        Definition definition = {textAt(row, 1), textAt(row, 2), textAt(row, 5)};
        if (definition.sql.startsWith(u"CREATE ") && !definition.name.startsWith(u"sqlite_"))
            definitions.push_back(std::move(definition));
    });
    return definitions;
}

std::int64_t valueOf(sqlite3* db, const char* sql)
{
    const Query statement = prepare(db, sql);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        throw writeFailure(db);
    return sqlite3_column_int64(statement.get(), 0);
}

// SQLite cuts off what lies past the pages that a transaction leaves only once it has committed, and a kill in between
// would leave a file longer than its pages. So the sound file gets at least as many pages as the one that it is to be
// written into, the last of them free.
void makeAsLongAs(sqlite3* db, qint64 size)
{
    const std::int64_t pageSize = valueOf(db, "PRAGMA page_size");
    const std::int64_t missing = (size + pageSize - 1) / pageSize - valueOf(db, "PRAGMA page_count");
    if (missing <= 0)
        return;
    execute(db, "CREATE TABLE filler (bytes)");
    execute(db, QString("INSERT INTO filler VALUES (zeroblob(%1))").arg(missing * pageSize));
    execute(db, "DROP TABLE filler");
}

} // namespace

void fitHeaderToLength(const QString& path)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw Failure(errorNumber::accessDenied, "Kan ikke skrive til filen " + path);

    const QByteArray header = file.read(headerSize);
    const bool hasHeader = header.size() == headerSize && header.startsWith("SQLite format 3");
    const unsigned storedSize = hasHeader ? qFromBigEndian<quint16>(header.constData() + pageSizeOffset) : 0;
    const unsigned pageSize = storedSize == 1 ? 65536 : storedSize;
    if (pageSize < 512 || !std::has_single_bit(pageSize) || file.size() < pageSize)
        throw Failure(errorNumber::corrupted, "Filen er ingen database");

    const qint64 pages = file.size() / pageSize;
    QByteArray count(4, '\0');
    qToBigEndian(static_cast<quint32>(pages), count.data());
    if (!file.resize(pages * pageSize) || !file.seek(pageCountOffset) || file.write(count) != count.size()
        || !file.flush())
        throw Failure(errorNumber::writeFailed, "Kan ikke skrive til filen " + path);
}

QStringList salvageRows(const QString& damaged, const QString& sound)
{
    // Each is used by this thread alone, which spares a mutex in each call on a row's values.
    const Connection from = connectTo(damaged, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    const Connection to = connectTo(sound, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // Else one table that begins beyond the end of the file would make all of them unreadable.
    execute(from.get(), "PRAGMA writable_schema = ON");
    execute(from.get(), "PRAGMA cell_size_check = ON");
    execute(from.get(), "BEGIN");
    const std::vector<Definition> definitions = readDefinitions(from.get());

    QStringList incomplete;
    execute(to.get(), "BEGIN");
    for (const Definition& table : definitions) {
        if (table.type != u"table")
            continue;
        execute(to.get(), table.sql);
        if (!carryRows(from.get(), to.get(), table.name))
            incomplete << table.name;
    }
    for (const Definition& index : definitions) {
        // An index whose table is lost is refused already when it is prepared.
        if (index.type == u"index" && prepare(to.get(), index.sql))
            execute(to.get(), index.sql);
    }
    execute(to.get(), "COMMIT");
    return incomplete;
}

void putInPlace(const QString& sound, const QString& damaged, std::chrono::milliseconds busyWait)
{
    const Connection from = connectTo(sound, SQLITE_OPEN_READWRITE);
    const Connection to = connectTo(damaged, SQLITE_OPEN_READWRITE);
    const auto failure = [&](int result) {
        if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
            return Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker", damaged);
        return Failure(errorNumber::writeFailed, "Kan ikke skrive den korrigerte filen", sqlite3_errstr(result));
    };
    makeAsLongAs(from.get(), QFileInfo(resolvePath(damaged)).size());
    sqlite3_busy_timeout(to.get(), static_cast<int>(busyWait.count()));
    // Else a header that counts more pages than the file has would refuse the transaction.
    for (const char* setting : {"PRAGMA writable_schema = ON", "PRAGMA synchronous = FULL"}) {
        if (const int result = sqlite3_exec(to.get(), setting, nullptr, nullptr, nullptr); result != SQLITE_OK)
            throw failure(result);
    }
    int result = SQLITE_NOMEM;
    if (const Backup backup(sqlite3_backup_init(to.get(), "main", from.get(), "main"), sqlite3_backup_finish); backup)
        result = sqlite3_backup_step(backup.get(), -1);
    if (result != SQLITE_DONE)
        throw failure(result);
}

} // namespace tambu
