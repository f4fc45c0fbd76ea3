#pragma once

#include "frame/app.h"

namespace tambu {

/// Shows the error texts that the receipts have brought for a settlement.
void tamb4010(TAMBUApp& goApp, std::optional<int> oppgjoerid = {});

} // namespace tambu
