#pragma once

#include "database/standing_notes.h"

namespace tambu {

class TAMBUApp;

/// The settlement's totals and report no longer go with its invoices, so it cannot be sent before it is controlled
/// again.
void demandNewControl(Store& db, int oppgjoerid);

/// For a note that has just come to stand, in the caller's transaction. When its invoice has another, one of the two is
/// withdrawn: the newcomer, unless it alone has been sent.
void keepOneNote(TAMBUApp& goApp, const Kredit& link);

/// A credit note counts only while its settlement is valid. After a change of the settlement's `ugyldig`, this lets the
/// links of its credit notes and the flags of the invoices they credit follow. Joins the caller's transaction.
void kredugyl(TAMBUApp& goApp, int oppgjoerid, bool ugyldig);

/// Makes a settlement invalid as of today with the program's reason, and its credit notes with it. Joins the caller's
/// transaction.
void markInvalid(TAMBUApp& goApp, int oppgjoerid, const QString& comment);

/// The same for one that failed its tests.
void invalidateRejected(TAMBUApp& goApp, int oppgjoerid);

} // namespace tambu
