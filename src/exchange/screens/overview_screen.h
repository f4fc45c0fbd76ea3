#pragma once

#include "frame/app.h"

namespace tambu {

/// Prints, previews or saves the overview of the settlements that an office has received.
void tamb4330(TAMBUApp& goApp);

} // namespace tambu
