#pragma once

#include "platform/statement.h"

#include <string>
#include <string_view>

// A table is declared once, as a struct that names the table and lists its fields:
//
//     struct Kommune {
//         static constexpr auto table = "kommune";
//         QString kommunenr;
//
//         static void fields(auto& row, auto&& field) { field({"kommunenr", 4}, row.kommunenr); }
//     };
//
// Its definition, its statements and the binding and reading of its rows all follow from that list.

namespace tambu {

struct FieldInfo {
    const char* name;
    int width = 0;                ///< of a text: a longer one is cut when the row is stored; 0 for any length
    std::string_view suffix = {}; ///< for the fields that repeat by country or by booking code

    std::string column() const;
};

/// Lets `fields` write its FieldInfo in braces, which a generic lambda alone could not take.
template <class Function>
struct FieldVisitor {
    Function& function;

    template <class Value>
    void operator()(const FieldInfo& info, Value& value) const
    {
        function(info, value);
    }
};

template <class Row>
concept TableRow = requires
{
    Row::table;
};

/// Calls `function(info, value)` for each field of the row, in the table's order.
template <class Row, class Function>
void forEachField(Row& row, Function function)
{
    std::remove_const_t<Row>::fields(row, FieldVisitor<Function>{function});
}

/// Type and default of a column that holds this kind of value.
template <Storable T>
constexpr const char* columnType()
{
    if constexpr (std::same_as<T, QString>)
        return "TEXT NOT NULL DEFAULT ''";
    else if constexpr (std::same_as<T, QDate> || std::same_as<T, QDateTime>)
        return "TEXT";
    else
        return "INTEGER NOT NULL DEFAULT 0";
}

struct ColumnDefinition {
    std::string name;
    std::string type;
};

/// The statements of one table, worked out once.
struct TableSql {
    static constexpr std::size_t rowsInGroup = 20;

    TableSql(std::string table, std::vector<ColumnDefinition> definitions);

    std::string name;
    std::vector<ColumnDefinition> columns;
    std::string columnList; ///< the names, with commas between
    std::string create;
    std::string select; ///< wants a WHERE or an ORDER BY, or nothing, after it
    std::string insert;
    std::string insertGroup; ///< takes `rowsInGroup` rows at once, which is much quicker than one by one
    std::string update;      ///< sets every column; wants a WHERE after it
};

template <TableRow Row>
const TableSql& tableSql()
{
    static const TableSql sql = [] {
        std::vector<ColumnDefinition> columns;
        Row row;
        forEachField(row, [&]<class T>(const FieldInfo& info, T&) {
            columns.push_back({info.column(), columnType<T>()});
        });
        return TableSql(Row::table, std::move(columns));
    }();
    return sql;
}

template <TableRow Row>
void bindRow(Statement& statement, const Row& row)
{
    forEachField(row, [&]<class T>(const FieldInfo& info, const T& value) {
        if constexpr (std::same_as<T, QString>)
            statement.bind(info.width > 0 ? QStringView(value).left(info.width) : QStringView(value));
        else
            statement.bind(value);
    });
}

namespace detail {

/// Turns into whichever type the next member of a result struct has.
struct NextColumn {
    Statement& statement;

    template <Storable T>
    operator T() const
    {
        T value{};
        statement.read(value);
        return value;
    }
};

template <class Result, class... Columns>
Result readMembers(Statement& statement, Columns... columns)
{
    if constexpr (requires { Result{columns..., NextColumn{statement}}; }) {
        return readMembers<Result>(statement, columns..., NextColumn{statement});
    } else {
        if (statement.columnCount() != sizeof...(Columns))
            throw std::logic_error("The query and its result differ in their number of columns");
        return Result{columns...};
    }
}

} // namespace detail

/// The row at which the statement stands: as a single value, as a table's row, or as any plain struct whose
/// members are the query's columns in order.
template <class Result>
Result readResult(Statement& statement)
{
    if constexpr (Storable<Result>) {
        Result value{};
        statement.read(value);
        return value;
    } else if constexpr (TableRow<Result>) {
        Result row;
        forEachField(row, [&](const FieldInfo&, auto& value) { statement.read(value); });
        return row;
    } else {
        return detail::readMembers<Result>(statement);
    }
}

} // namespace tambu
