/*
 * Builds a table's SQL texts from its columns: the definition, select, insert of one row, insert
 * of a group, and update. One helper makes each list from the same columns in the same order, so
 * the markers line up with the values that bindRow() binds field by field.
 */
#include "platform/table.h"

#include <QByteArray>

namespace tambu {
namespace {

template <class Format>
std::string listOf(const std::vector<ColumnDefinition>& columns, Format format)
{
    std::string list;
    // The comma goes before each column but the first, so columns a and b give "a, b".
    for (const ColumnDefinition& column : columns)
        list += (list.empty() ? "" : ", ") + format(column);
    return list;
}

} // namespace

std::string FieldInfo::column() const
{
    return QByteArray::fromStdString(name + std::string(suffix)).toLower().toStdString();
}

TableSql::TableSql(std::string table, std::vector<ColumnDefinition> definitions)
    : name(std::move(table))
    , columns(std::move(definitions))
{
    columnList = listOf(columns, [](const auto& c) { return c.name; });
    const auto markers = listOf(columns, [](const auto&) { return std::string("?"); });
    create = "CREATE TABLE " + name + " (" + listOf(columns, [](const auto& c) { return c.name + ' ' + c.type; }) + ')';
    select = "SELECT " + columnList + " FROM " + name + ' ';
    insert = "INSERT INTO " + name + " (" + columnList + ") VALUES (" + markers + ')';
    // A failure undoes the whole transaction, so SQLite is spared a second journal for undoing this one statement.
    insertGroup = "INSERT OR FAIL INTO " + name + " (" + columnList + ") VALUES ";
    // With two columns this appends "(?, ?)" twenty times, so 40 values must be bound before the
    // statement is stepped.
    for (std::size_t row = 0; row < rowsInGroup; ++row)
        insertGroup += (row == 0 ? "(" : ", (") + markers + ')';
    update = "UPDATE " + name + " SET " + listOf(columns, [](const auto& c) { return c.name + " = ?"; }) + ' ';
}

} // namespace tambu
