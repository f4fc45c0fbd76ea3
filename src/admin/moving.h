#pragma once

#include "frame/app.h"
#include "frame/choices.h"

namespace tambu {

/// Gives the settlement the department's keys and returns its number there: a new one when its own is taken.
/// When none is free, nothing changes and there is no result. Call it in a transaction, with the settlement locked.
std::optional<QString> moveToDepartment(TAMBUApp& goApp, const Oppgjoer& settlement, const DepartmentKey& target);

/// What is left empty stays as it is.
struct Destination {
    DepartmentKey department;
    QString trygdekontor;
};

/// Asks, moves the current settlement and tells the user the outcome. False when it is worth trying again: nothing
/// was chosen, the user cancelled, or another user has the settlement.
bool moveCurrentSettlement(TAMBUApp& goApp, const Destination& destination);

/// Where a settlement belongs, as numbers with their registered names.
struct Placement {
    QString department;
    QString office;
};

/// Empty texts when there is no such settlement.
Placement placementOf(Store& db, int oppgjoerid);

} // namespace tambu
