#pragma once

#include "exchange/received_overview.h"
#include "frame/report.h"
#include "platform/spreadsheet.h"

namespace tambu {

/// The settlements received, by department and month.
Report tamr4330(const ReceivedOverview& overview);

/// The workshops that delivered none.
Report tamr4331(const ReceivedOverview& overview);

/// Both lists on one sheet.
Spreadsheet receivedSpreadsheet(const ReceivedOverview& overview);

} // namespace tambu
