#pragma once

namespace tambu {

class TAMBUApp;

/// Enters the waiting receipts in the send state of their settlements, without a word to the user. A file is deleted
/// when it has been applied; any other stays for the next start.
void lesmeld(TAMBUApp& goApp);

} // namespace tambu
