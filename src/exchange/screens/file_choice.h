#pragma once

#include "control/run/waiting_files.h"

namespace tambu {

/// Lets the user mark the files to read, and returns them; none when the screen was left in any other way.
std::vector<WaitingFile> tamb4220(TAMBUApp& goApp, const std::vector<WaitingFile>& inntab2);

} // namespace tambu
