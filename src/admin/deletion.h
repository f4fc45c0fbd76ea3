#pragma once

#include "frame/app.h"
#include "frame/choices.h"

// A settlement goes together with its invoices, their lines and its report, so that no patient's data stay behind.
// Credit links and log rows stay, and the current settlement is left as it is named.

namespace tambu {

/// Asks, and deletes those of the settlements that the edition's age rule allows. Tells the user of the others.
/// False when the user cancelled.
bool deleteSettlements(TAMBUApp& goApp, const std::vector<int>& oppgjoerids);

struct MassDeletion {
    DepartmentKey department; ///< empty for all workshops
    QString period;
    bool includesOlder = false;
    bool onlyInvalid = false;
};

/// Deletes and logs the settlements of the selection that need no longer be kept, and tells the user the outcome.
void deletePeriod(TAMBUApp& goApp, const MassDeletion& selection);

} // namespace tambu
