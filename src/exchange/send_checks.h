#pragma once

#include "frame/app.h"

namespace tambu {

/// Whether the settlement, which is the current one, may be sent now. The user is told why not, and is asked where
/// it is theirs to decide.
bool mayBeSent(TAMBUApp& goApp, const Oppgjoer& settlement);

/// Tells the user something about the current settlement, ending with its number.
void tellOfSettlement(TAMBUApp& goApp, const QString& text);

} // namespace tambu
