#pragma once

#include "frame/report.h"

namespace tambu {

class TAMBUApp;

/// Shows the pages of a report one at a time, until the user closes the window.
void showPreview(TAMBUApp& goApp, const Report& report);

} // namespace tambu
