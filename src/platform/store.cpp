#include "platform/store.h"

#include "platform/files.h"
#include "platform/shared_files_vfs.h"
#include "platform/text.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace tambu {
namespace {

/// Searches write new statements without end; the fixed ones are far fewer than this.
constexpr std::size_t maxPreparedStatements = 400;
/// Everyone ahead in the queue gets in or gives up within one busy wait, so only a frozen process exhausts this.
constexpr int turnsToWait = 30;
/// Long beside the round trips that a transaction costs on a file server, and short for whoever waits.
constexpr std::chrono::milliseconds sliceLength(100);

Failure inUse(const QString& details, Location location)
{
    return {errorNumber::fileInUse, "Databasen er i bruk av en annen bruker", details, location};
}

Failure toFailure(const SQLite::Exception& error, const QString& details, Location location)
{
    const auto failure = [&](int number, const char* explanation) {
        return Failure(number, QString("%1 (%2)").arg(explanation, error.what()), details, location);
    };
    switch (error.getErrorCode() & 0xFF) {
    case SQLITE_BUSY:
        return inUse(details, location);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return failure(errorNumber::corrupted, "Databasefilen er ødelagt");
    case SQLITE_CANTOPEN:
        return failure(errorNumber::fileMissing, "Filen finnes ikke eller kan ikke åpnes");
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return failure(errorNumber::accessDenied, "Ingen skriverettighet til databasen");
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return failure(errorNumber::writeFailed, "Disken er full eller svarer ikke");
    default:
        return failure(error.getExtendedErrorCode(), "Feil i databasen");
    }
}

/// SQLite opens a file for reading alone, without a word, where it cannot open it for writing, and every write would
/// then fail as if the user had no right to write. So a connection that is to write is refused, with what the system
/// says of the file now; a fault that has passed is cured by opening it again.
void checkWritable(sqlite3* handle, const std::string& name, const QString& path, Location location)
{
    if (sqlite3_db_readonly(handle, name.c_str()) != 1)
        return;
    QFile file(resolvePath(path));
    errno = 0;
    const bool opens = file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    const int answer = errno;
    const QString reason = " (" + (opens ? QString("en forbigående feil") : file.errorString()) + u')';
    if (answer == EACCES || answer == EPERM || answer == EROFS)
        throw Failure(errorNumber::accessDenied, "Ingen skriverettighet til databasen" + reason, path, location);
    throw Failure(errorNumber::fileMissing, "Filen kan ikke åpnes for skriving" + reason, path, location);
}

std::string uriOf(const QString& path, Store::Access access)
{
    const char* const mode = access == Store::Access::Create ? "rwc" : access == Store::Access::ReadWrite ? "rw" : "ro";
    return "file://" + QUrl::toPercentEncoding(resolvePath(path), "/").toStdString() + "?mode=" + mode;
}

void uppernFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* const text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray upper = uppern(QString::fromUtf8(text, sqlite3_value_bytes(arguments[0]))).toUtf8();
    sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

int norskCollation(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    const auto order = compareNorwegian(QString::fromUtf8(static_cast<const char*>(a), sizeA),
                                        QString::fromUtf8(static_cast<const char*>(b), sizeB));
    return std::is_lt(order) ? -1 : std::is_gt(order) ? 1 : 0;
}

} // namespace

Store::Store(const QString& path, Access access, std::chrono::milliseconds busyWait)
    : m_busyWait(busyWait + journalRelease)
{
    try {
        // The mode in each file's URI narrows these flags.
        const int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX;
        m_database = std::make_unique<SQLite::Database>(uriOf(path, access), flags, 0, sharedFilesVfs());
        m_database->createFunction("uppern", 1, true, nullptr, uppernFunction);
    } catch (const SQLite::Exception& error) {
        throw toFailure(error, path, Location::here());
    }
    sqlite3* const handle = m_database->getHandle();
    if (access != Access::ReadOnly)
        checkWritable(handle, "main", path, Location::here());
    sqlite3_busy_handler(handle, waitWhileBusy, this);
    sqlite3_create_collation(handle, "norsk", SQLITE_UTF8, nullptr, norskCollation);
    // Our schema has no views, so one in a file from elsewhere could only pose as a table, and run for ever.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

Store::~Store() = default;

Store::FailureHandler Store::setFailureHandler(FailureHandler handler)
{
    return std::exchange(m_failureHandler, std::move(handler));
}

void Store::attach(const QString& path, const std::string& name, Access access)
{
    withStatement("ATTACH ? AS " + name, [&](Statement& statement) {
        statement.bind(uriOf(path, access).c_str());
        statement.step();
    });
    if (access != Access::ReadOnly) {
        try {
            checkWritable(m_database->getHandle(), name, path, Location::here());
        } catch (const Failure&) {
            detach(name);
            throw;
        }
    }
}

void Store::detach(const std::string& name)
{
    m_database->tryExec("DETACH " + name);
}

void Store::executeAlone(const Sql& sql)
{
    withStatement(sql, [](Statement& statement) { statement.step(); });
}

void Store::perform(Activity activity, const std::function<void()>& work, Location caller)
{
    if (inTransaction()) {
        if (activity == Activity::Writing && m_activity != Activity::Writing)
            throw std::logic_error("A snapshot cannot write");
        // SQLite rolls back by itself after some failures; what followed would be stored piece by piece.
        if (sqlite3_get_autocommit(m_database->getHandle()) != 0)
            throw std::logic_error("The transaction went on after a failure");
        // Only what stands directly in a sliced read gives way; a snapshot inside one stays whole.
        const bool isSliced = m_activity == Activity::ReadingInSlices;
        if (isSliced)
            giveWayIfDue(caller);
        const QScopedValueRollback outer(m_activity, isSliced ? activity : m_activity);
        work();
        return;
    }
    for (;;) {
        try {
            performOnce(activity, work, caller);
            return;
        } catch (const Failure& failure) {
            if (!m_failureHandler)
                throw;
            m_failureHandler(failure);
        }
    }
}

void Store::performOnce(Activity activity, const std::function<void()>& work, Location caller)
{
    const auto end = qScopeGuard([this] {
        if (sqlite3_get_autocommit(m_database->getHandle()) == 0)
            m_database->tryExec("ROLLBACK");
        m_activity = Activity::None;
    });
    begin(caller);
    m_activity = activity;
    work();
    executeAlone({"COMMIT", caller});
}

void Store::begin(Location caller)
{
    if (m_turnstile.file && !m_turnstile.file->lock(m_turnstile.byte, m_busyWait * turnsToWait))
        throw inUse("BEGIN", caller);
    const auto passOn = qScopeGuard([this] {
        if (m_turnstile.file)
            m_turnstile.file->unlock(m_turnstile.byte);
    });

    // The first read takes the one lock that serves for writing too, and must happen inside the turnstile.
    // BEGIN IMMEDIATE would lock every attached file as well, at several questions each to a file server.
    executeAlone({"BEGIN", caller});
    executeAlone({"PRAGMA schema_version", caller});
    m_begunAt = std::chrono::steady_clock::now();
}

void Store::giveWayIfDue(Location caller)
{
    if (std::chrono::steady_clock::now() - m_begunAt < sliceLength)
        return;
    executeAlone({"COMMIT", caller});
    begin(caller);
}

void Store::run(Activity activity, const Sql& sql, const StatementUse& use)
{
    const auto work = [&] { withStatement(sql, use); };
    perform(activity, std::cref(work), sql.location);
}

int Store::change(const Sql& sql, const StatementUse& bind)
{
    int changed = 0;
    run(Activity::Writing, sql, [&](Statement& statement) {
        bind(statement);
        statement.step();
        changed = m_database->getChanges();
    });
    return changed;
}

void Store::withStatement(const Sql& sql, const StatementUse& use)
{
    if (m_statements.size() >= maxPreparedStatements)
        m_statements.clear();
    try {
        Statement& statement = m_statements.try_emplace(sql.text, *m_database, sql.text).first->second;
        const auto reset = qScopeGuard([&] { statement.reset(); });
        use(statement);
    } catch (const SQLite::Exception& error) {
        Failure failure = toFailure(error, QString::fromStdString(sql.text), sql.location);
        if (failure.number() == errorNumber::corrupted && m_damageNote)
            m_damageNote();
        throw failure;
    }
}

// SQLite's own handler backs off to a tenth of a second, which would leave the database idle between turns.
int Store::waitWhileBusy(void* store, int tries)
{
    auto& self = *static_cast<Store*>(store);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        self.m_busySince = now;
    if (now - self.m_busySince >= self.m_busyWait)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

} // namespace tambu
