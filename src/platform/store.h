#pragma once

#include "platform/lock_file.h"
#include "platform/table.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

namespace tambu {

/// An SQLite database that several workstations share.
///
/// No statement and no transaction outlives the call that started it, since an open read would block everyone.
/// Besides SQLite's own, queries can use the function `uppern` and the collation `norsk` (see text.h). Neither may
/// appear in the schema, which other tools must be able to read.
class Store {
public:
    enum class Access { ReadOnly, ReadWrite, Create };

    /// SQLite's wait for a busy database is not fair: one who writes without pause starves the others. So everyone
    /// holds this lock while waiting to begin, and whoever has just finished must queue for it like the rest.
    struct Turnstile {
        LockFile* file = nullptr;
        LockFile::Range byte;
    };

    /// Is given the failure of a transaction or of a lone statement, after the rollback. When it returns, the
    /// operation is run again; to give up, it throws.
    using FailureHandler = std::function<void(const Failure&)>;

    /// Throws Failure when the file cannot be opened. A busy database is waited for `busyWait` beyond the time that
    /// its holder may spend on the journal of a workstation that died.
    Store(const QString& path, Access access, std::chrono::milliseconds busyWait = std::chrono::seconds(4));
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void takeTurnsAt(Turnstile turnstile) { m_turnstile = turnstile; }
    /// Returns the handler that was in force. Without a handler, failures are thrown.
    FailureHandler setFailureHandler(FailureHandler handler);

    /// Is called when SQLite finds a file of the database damaged, before the failure goes on as any other does.
    void whenDamaged(std::function<void()> note) { m_damageNote = std::move(note); }

    /// The file must exist; its tables can then be named as `name.table`, or alone when the name is unique.
    void attach(const QString& path, const std::string& name, Access access);
    void detach(const std::string& name);
    /// For what SQLite does only outside a transaction, such as VACUUM. Failures are always thrown.
    void executeAlone(const Sql& sql);

    bool inTransaction() const { return m_activity != Activity::None; }

    /// Makes all the changes of `work` or none, and returns its result. Inside another transaction it is simply a
    /// part of that one. `work` may be run again after a failure, so it must start from scratch each time, and it
    /// must ask the user nothing.
    template <class Work>
    auto transaction(Work&& work, Location caller = Location::here())
    {
        return resultOf(Activity::Writing, work, caller);
    }

    /// Like a transaction, for several reads that must see one state of the database.
    template <class Work>
    auto snapshot(Work&& work, Location caller = Location::here())
    {
        return resultOf(Activity::Reading, work, caller);
    }

    /// Like a snapshot, for reading that may take long: between two statements it lets those who wait have their turn,
    /// several times a second. So each statement must be short (see slices.h), and may see what others have changed.
    template <class Work>
    auto inSlices(Work&& work, Location caller = Location::here())
    {
        return resultOf(Activity::ReadingInSlices, work, caller);
    }

    /// The rows of a query, each as a single value or as a plain struct with the columns as its members.
    template <class Result, class... Values>
    std::vector<Result> query(const Sql& sql, const Values&... values)
    {
        std::vector<Result> rows;
        run(Activity::Reading, sql, [&](Statement& statement) {
            rows.clear();
            (statement.bind(values), ...);
            while (statement.step())
                rows.push_back(readResult<Result>(statement));
        });
        return rows;
    }

    /// The first row of a query.
    template <class Result, class... Values>
    std::optional<Result> queryOne(const Sql& sql, const Values&... values)
    {
        std::optional<Result> row;
        run(Activity::Reading, sql, [&](Statement& statement) {
            (statement.bind(values), ...);
            row = statement.step() ? std::optional(readResult<Result>(statement)) : std::nullopt;
        });
        return row;
    }

    /// The first value of a query; the type's empty value when there is no row.
    template <Storable Result, class... Values>
    Result value(const Sql& sql, const Values&... values)
    {
        return queryOne<Result>(sql, values...).value_or(Result());
    }

    /// `select<Regning>("WHERE oppgjoerid = ? ORDER BY lopenr", id)`
    template <TableRow Row, class... Values>
    std::vector<Row> select(const Sql& clauses, const Values&... values)
    {
        return query<Row>({tableSql<Row>().select + clauses.text, clauses.location}, values...);
    }

    /// The first row that select() would give.
    template <TableRow Row, class... Values>
    std::optional<Row> find(const Sql& clauses, const Values&... values)
    {
        return queryOne<Row>({tableSql<Row>().select + clauses.text, clauses.location}, values...);
    }

    /// Runs a statement that changes the database, and returns the number of rows changed.
    template <class... Values>
    int execute(const Sql& sql, const Values&... values)
    {
        return change(sql, [&](Statement& statement) { (statement.bind(values), ...); });
    }

    template <TableRow Row>
    void insert(const Row& row, Location caller = Location::here())
    {
        insertAll(std::span(&row, 1), caller);
    }

    template <class Rows>
    void insertAll(const Rows& rows, Location caller = Location::here())
    {
        const TableSql& sql = tableSql<typename Rows::value_type>();
        const auto rest = std::prev(rows.end(), static_cast<std::ptrdiff_t>(rows.size() % TableSql::rowsInGroup));
        const auto work = [&] {
            if (rest != rows.begin())
                insertInGroups({sql.insertGroup, caller}, TableSql::rowsInGroup, rows.begin(), rest);
            insertInGroups({sql.insert, caller}, 1, rest, rows.end());
        };
        transaction(work, caller);
    }

    /// Writes every field, so the row must have been read in the same transaction.
    template <TableRow Row, class... Values>
    int update(const Row& row, const Sql& where, const Values&... values)
    {
        return change({tableSql<Row>().update + where.text, where.location}, [&](Statement& statement) {
            bindRow(statement, row);
            (statement.bind(values), ...);
        });
    }

private:
    enum class Activity { None, Reading, ReadingInSlices, Writing };
    using StatementUse = std::function<void(Statement&)>;

    template <class Work>
    auto resultOf(Activity activity, Work& work, Location caller)
    {
        if constexpr (std::is_void_v<decltype(work())>) {
            perform(activity, std::ref(work), caller);
        } else {
            std::optional<decltype(work())> result;
            const auto keepResult = [&] { result.emplace(work()); };
            perform(activity, keepResult, caller);
            return std::move(result).value();
        }
    }

    template <class Iterator>
    void insertInGroups(const Sql& sql, std::size_t groupSize, Iterator first, Iterator last)
    {
        withStatement(sql, [&](Statement& statement) {
            while (first != last) {
                for (std::size_t row = 0; row < groupSize; ++row)
                    bindRow(statement, *first++);
                statement.step();
                statement.reset();
            }
        });
    }

    void perform(Activity activity, const std::function<void()>& work, Location caller);
    void performOnce(Activity activity, const std::function<void()>& work, Location caller);
    void begin(Location caller);
    void giveWayIfDue(Location caller);
    void run(Activity activity, const Sql& sql, const StatementUse& use);
    int change(const Sql& sql, const StatementUse& bind);
    void withStatement(const Sql& sql, const StatementUse& use);
    static int waitWhileBusy(void* store, int tries);

    std::unique_ptr<SQLite::Database> m_database;
    std::unordered_map<std::string, Statement> m_statements;
    std::chrono::milliseconds m_busyWait;
    std::chrono::steady_clock::time_point m_busySince;
    std::chrono::steady_clock::time_point m_begunAt;
    Turnstile m_turnstile;
    FailureHandler m_failureHandler;
    std::function<void()> m_damageNote;
    Activity m_activity = Activity::None;
};

} // namespace tambu
