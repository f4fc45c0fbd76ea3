#pragma once

#include "frame/blmapp.h"
#include "frame/report.h"

namespace tambu {

/// "Oppgjør 20250201 · NAME OF WORKSHOP": what tells a loose sheet from the others.
QString settlementSubtitle(const blmapp& goApp);

/// The workshop and the department of the current settlement.
Report::Fields currentWorkshopFields(const blmapp& goApp);

} // namespace tambu
