#pragma once

#include "frame/app.h"

namespace tambu {

/// Deletes the settlements of a period that need no longer be kept.
void tamb4900(TAMBUApp& goApp);

} // namespace tambu
