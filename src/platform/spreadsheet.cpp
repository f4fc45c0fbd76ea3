/*
 * Writes a table of texts and whole numbers as an .xlsx workbook with one sheet. The workbook is
 * built in a temporary file, which is copied to the wanted path only once each cell has been
 * written and the workbook closed without an error.
 */
#include "platform/spreadsheet.h"

#include "platform/files.h"

#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace tambu {
namespace {

bool fill(lxw_workbook* workbook, const Spreadsheet& sheet)
{
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    if (!worksheet || !bold)
        return false;
    format_set_bold(bold);
    worksheet_freeze_panes(worksheet, 1, 0);

    bool complete = true;
    lxw_row_t row = 0;
    std::vector<qsizetype> widths;
    const auto addRow = [&](const std::vector<Spreadsheet::Value>& values, lxw_format* format) {
        widths.resize(std::max(widths.size(), values.size()));
        for (lxw_col_t column = 0; column < static_cast<lxw_col_t>(values.size()); ++column) {
            const QString* text = std::get_if<QString>(&values[column]);
            const lxw_error error = text
                ? worksheet_write_string(worksheet, row, column, text->toUtf8().constData(), format)
                : worksheet_write_number(worksheet, row, column, std::get<int>(values[column]), format);
            // A failed cell does not stop the others, but the flag stays false and the file is
            // then not copied.
            complete = complete && error == LXW_NO_ERROR;
            // Only texts count, so a column of numbers gets the width of its heading. A longest
            // text of 9 characters gives 1.2 * (9 + 1) = 12.
            widths[column] = std::max(widths[column], text ? text->size() : 0);
        }
        ++row;
    };
    addRow({sheet.headings.begin(), sheet.headings.end()}, bold);
    for (const auto& values : sheet.rows)
        addRow(values, nullptr);

    // Widths are counted in digits, and capitals are wider than those.
    for (lxw_col_t column = 0; column < static_cast<lxw_col_t>(widths.size()); ++column)
        worksheet_set_column(worksheet, column, column, 1.2 * static_cast<double>(widths[column] + 1), nullptr);
    return complete;
}

} // namespace

bool saveSpreadsheet(const QString& path, const Spreadsheet& sheet)
{
    QTemporaryFile draft;
    if (!draft.open())
        return false;
    lxw_workbook* workbook = workbook_new(QFile::encodeName(draft.fileName()).constData());
    if (!workbook)
        return false;
    const bool filled = fill(workbook, sheet);
    // workbook_close() comes first because it writes the file and frees the workbook, which is
    // needed even when fill() has failed.
    return workbook_close(workbook) == LXW_NO_ERROR && filled && copyFile(draft.fileName(), path);
}

} // namespace tambu
