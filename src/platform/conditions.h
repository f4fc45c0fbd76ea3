#pragma once

#include "platform/statement.h"

#include <QStringList>

namespace tambu {

/// The WHERE clause of a search, put together from the criteria that the user filled in.
/// The texts of the conditions are the program's own; what the user typed goes in as values only.
class Conditions {
public:
    template <class... Values>
    void add(const std::string& condition, const Values&... values)
    {
        m_text += (m_text.empty() ? "WHERE (" : " AND (") + condition + ')';
        (m_values.emplace_back(values), ...);
    }

    /// Every character of the prefix is matched as itself, and an index on the column is used.
    void beginsWith(const std::string& column, const QString& prefix) { beginsWithAny(column, {prefix}); }

    /// Without any prefix, nothing matches.
    void beginsWithAny(const std::string& column, const QStringList& prefixes)
    {
        std::string ranges;
        for (const QString& prefix : prefixes) {
            ranges += (ranges.empty() ? "" : " OR ") + column + " >= ? AND " + column + " < ? || char(0x10FFFF)";
            m_values.insert(m_values.end(), 2, prefix);
        }
        add(ranges.empty() ? "0" : ranges);
    }

    bool isEmpty() const { return m_text.empty(); }
    /// "WHERE ... ", or a blank when there is no condition.
    std::string where() const { return m_text + ' '; }
    const SqlValues& values() const { return m_values; }

private:
    std::string m_text;
    SqlValues m_values;
};

} // namespace tambu
