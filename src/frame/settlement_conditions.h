#pragma once

#include "frame/choices.h"
#include "platform/slices.h"

// The criteria that the searches among settlements share. What is left empty asks nothing.

namespace tambu {

/// As `oppgjoer o`: a department's by their numbers, or all as they were stored.
inline IndexRange settlementRange(const DepartmentKey& department)
{
    if (department.isEmpty())
        return {"oppgjoer", "o"};
    IndexRange range = {"oppgjoer", "o", "oppgjoernr", QString(), afterAllBeginningWith({})};
    range.leading.add("o.orgnummer = ? AND o.avdelingsnr = ?", department.orgnummer, department.avdelingsnr);
    return range;
}

/// As `regning r`: a settlement's, by their running numbers.
inline IndexRange invoiceRange(int oppgjoerid)
{
    IndexRange range = {"regning", "r", "lopenr"};
    range.leading.add("r.oppgjoerid = ?", oppgjoerid);
    return range;
}

/// Both bounds count, and are compared as texts.
inline void addPeriods(Conditions& conditions, const QString& from, const QString& to)
{
    if (!from.isEmpty())
        conditions.add("substr(oppgjoernr, 1, 6) >= ?", from);
    if (!to.isEmpty())
        conditions.add("substr(oppgjoernr, 1, 6) <= ?", to);
}

} // namespace tambu
