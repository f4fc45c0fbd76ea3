#pragma once

#include "frame/app.h"

namespace tambu {

/// Lets the user make a settlement current, and act on those marked. The chosen row stays locked after the screen has
/// closed.
void tamb4000(TAMBUApp& goApp);

} // namespace tambu
