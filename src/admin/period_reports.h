#pragma once

#include "control/reports/prints.h"
#include "frame/choices.h"

namespace tambu {

/// What is wrong with a period YYYYMM as the user typed it; empty when nothing is.
QString reportPeriodFault(const QString& typed, QDate today);

/// Shows or prints the control report of each controlled, valid settlement of the department and the period.
/// The current settlement is the same afterwards.
void reportOnPeriod(TAMBUApp& goApp, const DepartmentKey& department, const QString& period, Output output,
                    const PrintHooks& hooks);

} // namespace tambu
