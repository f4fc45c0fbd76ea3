#pragma once

#include "platform/table.h"

#include <QStringList>

// The reference tables as CSV: UTF-8, RFC 4180, the first line the fields' names. Nothing here touches a file.

namespace tambu {

/// What is wrong with a CSV text, in words for the user.
class CsvError : public std::runtime_error {
public:
    CsvError(int line, const QString& reason)
        : std::runtime_error(reason.toStdString())
        , m_line(line)
    {
    }

    int line() const { return m_line; }

private:
    int m_line;
};

struct CsvRecord {
    int line = 0; ///< on which it begins, counted from 1
    QStringList cells;
};

/// The records of the text, without its empty lines. Throws CsvError.
std::vector<CsvRecord> parseCsv(QByteArrayView bytes);

namespace detail {

// Each takes a cell that is not empty, and returns what is wrong with it, or an empty text.
QString readCell(const QString& cell, int width, QString& text);
QString readCell(const QString& cell, int width, int& number);
QString readCell(const QString& cell, int width, std::int64_t& number);
QString readCell(const QString& cell, int width, bool& logical);
QString readCell(const QString& cell, int width, Amount& amount);
QString readCell(const QString& cell, int width, QDate& date);

/// For each of the table's fields, its place among the cells, or -1. Throws CsvError unless the first record names
/// fields of the table, its key among them, and is followed by others that are as long.
std::vector<qsizetype> placesOfFields(const TableSql& table, const std::vector<CsvRecord>& records);

} // namespace detail

/// The columns may come in any order, and a field without a column stays empty. The table's first field is its key,
/// which every row must have. Throws CsvError.
template <TableRow Row>
std::vector<Row> rowsFromCsv(QByteArrayView bytes)
{
    const std::vector<CsvRecord> records = parseCsv(bytes);
    const std::vector<qsizetype> places = detail::placesOfFields(tableSql<Row>(), records);
    std::vector<Row> rows;
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        auto place = places.begin();
        forEachField(rows.emplace_back(), [&](const FieldInfo& field, auto& value) {
            const bool isKey = place == places.begin();
            const auto noValue = value;
            const QString cell = record->cells.value(*place++);
            QString fault = cell.isEmpty() ? QString() : detail::readCell(cell, field.width, value);
            if (fault.isEmpty() && isKey && value == noValue)
                fault = "mangler verdi";
            if (!fault.isEmpty())
                throw CsvError(record->line, QString::fromStdString(field.column()) + u' ' + fault);
        });
    }
    return rows;
}

} // namespace tambu
