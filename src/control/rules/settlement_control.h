#pragma once

#include "database/settlement_rows.h"
#include "frame/choices.h"

#include <functional>

namespace tambu {

class TAMBUApp;

struct ControlHooks {
    /// Lets a local office register from when a new department may settle directly. Unset where there are no screens.
    std::function<void(const DepartmentKey&)> tamb5010;
};

enum class ControlMode {
    Interactive,
    Automatic, ///< one of many in a run, which reports the outcome itself
};

struct ControlResult {
    bool aborted = false;  ///< by Esc: the invoices reached are judged, but report and totals are as they were
    QString rejectionText; ///< why a workshop's settlement was rejected as a whole, and is now invalid
};

/// Why a control that has been committed rejected the settlement as a whole, which made it invalid; empty when it did
/// not.
QString rejectionOf(TAMBUApp& goApp, const Oppgjoer& settlement);

/// Makes the settlement current, controls it and each of its invoices, and stores the report and the totals.
/// One that is stopped after it has changed a verdict or a sum leaves the settlement uncontrolled.
ControlResult tamb4250(TAMBUApp& goApp, int oppgjoerid, ControlMode mode = ControlMode::Interactive,
                       const ControlHooks& hooks = {});

} // namespace tambu
