#pragma once

#include "platform/statement.h"
#include "platform/text.h"

namespace tambu {

/// A text that sorts after every one with this beginning, and before all other later ones.
inline QString afterAllBeginningWith(const QString& prefix)
{
    return withoutTrailingBlanks(prefix).toString() + QString::fromUcs4(U"\U0010FFFF");
}

/// The WHERE clause of a search, put together from the criteria that the user filled in.
/// The texts of the conditions are the program's own; what the user typed goes in as values only.
class Conditions {
public:
    template <class... Values>
    void add(const std::string& condition, const Values&... values)
    {
        m_text += (isEmpty() ? "(" : " AND (") + condition + ')';
        (m_values.emplace_back(values), ...);
    }

    /// These and the others.
    Conditions with(const Conditions& others) const
    {
        Conditions all = *this;
        all.m_text += (isEmpty() || others.isEmpty() ? "" : " AND ") + others.m_text;
        all.m_values.insert(all.m_values.end(), others.m_values.begin(), others.m_values.end());
        return all;
    }

    /// Every character of the prefix is matched as itself, and an index on the column is used.
    void beginsWith(const std::string& column, const QString& prefix)
    {
        add(column + " >= ? AND " + column + " < ?", prefix, afterAllBeginningWith(prefix));
    }

    bool isEmpty() const { return m_text.empty(); }
    /// "WHERE ... ", or a blank when there is no condition.
    std::string where() const { return isEmpty() ? " " : "WHERE " + m_text + ' '; }
    const SqlValues& values() const { return m_values; }

private:
    std::string m_text;
    SqlValues m_values;
};

} // namespace tambu
