#pragma once

#include <QStringList>

#include <variant>
#include <vector>

namespace tambu {

struct Spreadsheet {
    /// A text stays a text, even one that looks like a number or a formula; an empty one leaves the cell empty.
    using Value = std::variant<QString, int>;

    QStringList headings;
    std::vector<std::vector<Value>> rows = {};
};

/// Writes an .xlsx file, whole or not at all.
[[nodiscard]] bool saveSpreadsheet(const QString& path, const Spreadsheet& sheet);

} // namespace tambu
