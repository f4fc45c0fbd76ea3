#pragma once

#include "database/settlement_rows.h"
#include "frame/blmapp.h"
#include "frame/report.h"

namespace tambu {

/// The detail list of the current settlement, in the order given.
Report tamr4510(const blmapp& goApp, const std::vector<Regning>& invoices);

} // namespace tambu
