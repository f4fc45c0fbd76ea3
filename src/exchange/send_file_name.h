#pragma once

#include "control/file/send_file.h"

#include <optional>

namespace tambu {

/// Chooses a name in the output directory for the current settlement's send file, and keeps other workstations from
/// it by making the unfinished file, empty. Nothing when the directory is closed to the user, who then gave up.
std::optional<SendPaths> reserveSendFileName(TAMBUApp& goApp);

/// Frees a name under which nothing was written.
void releaseSendFileName(const SendPaths& paths);

} // namespace tambu
