#pragma once

#include "frame/app.h"

namespace tambu {

/// Asks for a department and a period, and opens the approval screen on the settlements that nobody has dealt with.
void tamb4320(TAMBUApp& goApp);

} // namespace tambu
