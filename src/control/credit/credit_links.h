#pragma once

#include "database/standing_notes.h"

// What making a credit note and controlling one have in common.

namespace tambu {

/// A credit note is known by its negative sum, so it is never left at 0.
inline constexpr Amount smallestCredit = -1_kr;

bool isSamePatient(const Regning& a, const Regning& b);

std::optional<Kredit> findLink(Store& db, InvoiceKey note);
Kredit newLink(const Regning& note, InvoiceKey credited, QDate today);

} // namespace tambu
