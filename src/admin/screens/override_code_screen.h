#pragma once

#include "frame/app.h"

namespace tambu {

/// Shows the override code of any day, for a local office to read out to a workshop.
void tamb8600(TAMBUApp& goApp);

} // namespace tambu
