#pragma once

#include "frame/app.h"

namespace tambu {

/// Carries the waiting receipts to the agency's FTP server, and gives up on a server that is silent for `patience`.
/// It reports to the event log alone, and a receipt that did not get across waits for the next upload.
void ftpsend(TAMBUApp& goApp, std::chrono::milliseconds patience = std::chrono::seconds(20));

} // namespace tambu
