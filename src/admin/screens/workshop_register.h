#pragma once

#include "frame/app.h"
#include "frame/choices.h"

namespace tambu {

/// Lists every department with its workshop.
void tamb5000(TAMBUApp& goApp);

/// One department: its period of direct settlement, and moving or deleting it.
void tamb5010(TAMBUApp& goApp, const DepartmentKey& department);

} // namespace tambu
