#pragma once

#include <QString>

namespace tambu {

class Store;
class TAMBUApp;

/// The settlement's totals and report no longer go with its invoices, so it cannot be sent before it is controlled
/// again.
void demandNewControl(Store& db, int oppgjoerid);

/// A credit note counts only while its settlement is valid. After a change of the settlement's `ugyldig`, this lets the
/// links of its credit notes and the flags of the invoices they credit follow. Joins the caller's transaction.
void kredugyl(TAMBUApp& goApp, int oppgjoerid, bool ugyldig);

/// Makes a settlement invalid as of today, with the program's reason. Its credit notes are left as they are.
void markInvalid(TAMBUApp& goApp, int oppgjoerid, const QString& comment);

/// Makes a settlement that failed its tests invalid, and its credit notes with it. Joins the caller's transaction.
void invalidateRejected(TAMBUApp& goApp, int oppgjoerid);

} // namespace tambu
