#pragma once

#include "frame/app.h"

namespace tambu {

/// Moves the current settlement to another department or, at the workshop, to another office.
void tamb4700(TAMBUApp& goApp);

} // namespace tambu
