#pragma once

#include "database/settlement_rows.h"

namespace tambu {

class TAMBUApp;

/// What a receipt tells a workshop whose program is too old.
inline constexpr int oldVersionError = 71;

struct Admission {
    QString refusal = {}; ///< why the settlement was made invalid; empty when it goes on to the control
    QString note = {};    ///< a warning that does not stop it
    int receiptError = 0;
};

/// Tests a settlement that has just been read against the earlier ones of its period and, in a local office, for the
/// age of the program that controlled it. A workshop's user is asked what to do, and may invalidate either of the two.
Admission admitSettlement(TAMBUApp& goApp, const Oppgjoer& settlement);

/// What the admission came to of a settlement that it made invalid, for a run that takes over from the one that
/// admitted it; no refusal when something else made it invalid.
Admission refusalOf(const Oppgjoer& settlement);

} // namespace tambu
