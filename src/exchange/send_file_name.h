#pragma once

#include "control/file/send_file.h"
#include "platform/file_claim.h"

#include <optional>

namespace tambu {

/// A name in the output directory for a send file, kept from other workstations by the unfinished file, empty, which
/// this one holds until the file has been handed over or the name freed.
struct ReservedSendFile {
    SendPaths paths;
    std::optional<FileClaim> claim; ///< nothing where no file could be made: the writer then reports the failure
};

/// Chooses a name in the output directory for the current settlement's send file. An empty unfinished file that nobody
/// holds was left by a workstation that died, and its name is free. Nothing when the directory is closed to the user,
/// who then gave up.
std::optional<ReservedSendFile> reserveSendFileName(TAMBUApp& goApp);

/// Frees a name under which nothing was written.
void releaseSendFileName(const ReservedSendFile& reserved);

/// Clears what workstations that died left of their sendings in the output directory: a send file whose sending is
/// recorded gets its finished name, and every other unfinished one, empty or not, is removed with its name.
void removeForsakenSendFileNames(const TAMBUApp& goApp);

} // namespace tambu
