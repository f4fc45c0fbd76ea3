#pragma once

#include "platform/amount.h"
#include "platform/failure.h"

#include <QDateTime>
#include <QString>

#include <concepts>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace tambu {

/// The text of a statement, with the place that runs it. Values are never part of it: they are bound to its "?".
struct Sql {
    Sql(const char* statement, Location caller = Location::here())
        : text(statement)
        , location(caller)
    {
    }

    Sql(std::string statement, Location caller = Location::here())
        : text(std::move(statement))
        , location(caller)
    {
    }

    std::string text;
    Location location;
};

using SqlValue = std::variant<std::int64_t, QString, Amount, QDate>;
using SqlValues = std::vector<SqlValue>;

/// The types that a column is read as.
template <class T>
concept Storable = std::integral<T> || std::same_as<T, QString> || std::same_as<T, Amount> || std::same_as<
    T, QDate> || std::same_as<T, QDateTime>;

/// A prepared statement, and the one place that knows how values are stored: texts without trailing blanks,
/// amounts in hundredths, logicals as 0 or 1, dates as YYYY-MM-DD or NULL.
///
/// Values are bound, and columns read, from left to right.
class Statement {
public:
    Statement(SQLite::Database& database, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(std::int64_t number);
    void bind(QStringView text);
    void bind(const char* text) { bind(QString::fromUtf8(text)); }
    void bind(Amount amount) { bind(amount.hundredths()); }
    void bind(QDate date);
    void bind(const QDateTime& moment);
    void bind(const SqlValues& values);

    /// Runs the statement up to its next row; false when there is none.
    bool step();
    /// Makes it ready to be bound and run again.
    void reset() noexcept;
    int columnCount() const;

    template <std::integral T>
    void read(T& number)
    {
        number = static_cast<T>(readNumber());
    }
    void read(QString& text);
    void read(Amount& amount) { amount = Amount::fromHundredths(readNumber()); }
    void read(QDate& date);
    void read(QDateTime& moment);

private:
    std::int64_t readNumber();
    std::string& nextText();

    std::unique_ptr<SQLite::Statement> m_statement;
    std::vector<std::string> m_texts; ///< one for each parameter, so that binding neither allocates nor copies twice
    int m_bound = 0;
    int m_read = 0;
};

} // namespace tambu
