#pragma once

namespace tambu {

class TAMBUApp;

/// Merges the workshops and settlements of another database into this one, all or nothing. The settlements get new
/// ids, and new numbers where theirs are taken. The other database is only read.
void fusjon(TAMBUApp& goApp);

} // namespace tambu
