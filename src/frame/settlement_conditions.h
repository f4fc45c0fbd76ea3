#pragma once

#include "frame/choices.h"
#include "platform/conditions.h"

// The criteria that the searches among settlements share. What is left empty asks nothing.

namespace tambu {

inline void addDepartment(Conditions& conditions, const DepartmentKey& department)
{
    if (!department.isEmpty())
        conditions.add("orgnummer = ? AND avdelingsnr = ?", department.orgnummer, department.avdelingsnr);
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
