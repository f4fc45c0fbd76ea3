#pragma once

#include "admin/settlement_list.h"
#include "frame/report.h"
#include "frame/system.h"

namespace tambu {

/// The chooser's list, a line for each row. `listugyl` says whether invalid settlements were let into it.
Report tamr4000(Edition edition, const std::vector<ListedSettlement>& rows, bool listugyl);

} // namespace tambu
