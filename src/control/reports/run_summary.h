#pragma once

#include "control/run/run_row.h"
#include "frame/report.h"
#include "frame/system.h"

namespace tambu {

/// The summary of a run: a line for each file, with its messages under it.
Report tamr4200(Edition edition, const std::vector<RunRow>& uttab);

} // namespace tambu
