#pragma once

#include "frame/app.h"

// What the chooser does with settlements, short of deleting them. Each talks to the user itself.

namespace tambu {

/// Makes the settlement current and keeps its row locked, by which the others see that it is in use.
/// When one of them has it or has deleted it, no settlement is current afterwards, and the result is false.
bool chooseSettlement(TAMBUApp& goApp, int oppgjoerid);

/// Runs `approve` with all the settlements locked, or not at all. No lock is held afterwards.
void handToApproval(TAMBUApp& goApp, const std::vector<int>& oppgjoerids, const std::function<void()>& approve);

/// Invalidates the settlement or makes it valid again, once the user has confirmed it. True when that was stored.
bool changeValidity(TAMBUApp& goApp, int oppgjoerid, bool ugyldig);

} // namespace tambu
