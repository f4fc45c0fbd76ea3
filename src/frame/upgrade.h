#pragma once

namespace tambu {

class TAMBUApp;

/// Brings an older database up to this program's schema, all the way or not at all. False when it is still the old
/// one; the user then knows why.
bool NyVersjn(TAMBUApp& goApp);

} // namespace tambu
