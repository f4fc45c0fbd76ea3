#pragma once

#include "control/run/run_processing.h"

namespace tambu {

/// Reads and controls every settlement file that is waiting in the input directory.
void tamb4200(TAMBUApp& goApp, const RunHooks& hooks);

/// The same from the diskette drive. The files stay on the diskette, and get no receipts.
void runFromDiskette(TAMBUApp& goApp, const RunHooks& hooks);

/// Lists the files that are waiting at a local office, and reads and controls those that the user marks.
void visliste(TAMBUApp& goApp, const RunHooks& hooks);

} // namespace tambu
