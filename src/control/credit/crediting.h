#pragma once

#include "database/standing_notes.h"

namespace tambu {

class TAMBUApp;

enum class CreditType {
    Manual,    ///< "MAN": the user asked for it, and is told the outcome
    Automatic, ///< "AUTO": the control met an invoice id for the second time
};

struct CreditResult {
    bool written = false; ///< there is a credit note, though its tests may have rejected it
    QString text;         ///< why there is none, or the rejection; empty when all went well
};

/// Cancels an invoice of a sent settlement with a credit note in its department's open credit settlement, or in a new
/// one. The note goes only into a settlement that is open and valid while this workstation holds its lock, and that
/// lock is kept until the workstation releases its locks. When another workstation holds it throughout the wait, a
/// manual credit note is left untested there and an automatic one is not written. Not for use inside a transaction.
/// An automatic one names the invoice under control that used the id again, until that control has finished.
CreditResult krediter(TAMBUApp& goApp, int oppgjoerid, int lopenr, CreditType type = CreditType::Manual,
                      InvoiceKey reusedBy = {});

/// What the automatic credit of the earlier invoice came to that a control which has not finished made for the invoice
/// that used its id again; nothing when it made none.
std::optional<CreditResult> automaticCreditFor(TAMBUApp& goApp, InvoiceKey earlier, InvoiceKey reusedBy);

} // namespace tambu
