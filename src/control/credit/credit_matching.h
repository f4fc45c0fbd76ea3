#pragma once

#include "control/file/invoice.h"
#include "control/rules/control_basis.h"
#include "control/rules/earlier_invoices.h"
#include "control/rules/findings.h"

#include <set>

namespace tambu {

class TAMBUApp;

/// What a credit note credits. Neither member is set when it matches nothing.
struct CreditMatch {
    InvoiceKey credited = {};
    bool isCollective = false; ///< accepted as a credit for no invoice in particular
};

/// Ties the invoices of the settlement under control to earlier ones: a credit note to the invoice that it credits,
/// any other invoice to those that have used its id.
class CreditMatching {
public:
    CreditMatching(TAMBUApp& goApp, const Oppgjoer& settlement, const ControlBasis& basis);

    EarlierUse use(const Regning& invoice) { return m_earlier.use(invoice); }

    /// A credit note that matches takes over the invoice's sum. May ask for the day's code.
    CreditMatch matchCreditNote(Invoice& note, Findings& findings);
    /// No later credit note of this settlement can then credit the same invoice, and a later invoice may take its id.
    void noteApproved(const Regning& note, const CreditMatch& match);
    /// Once they are stored: false when one has been withdrawn for another workstation's.
    bool approvedNotesStand() const;

    /// True when the earlier invoice is to be credited automatically, in place of a rejection.
    bool checkReuse(const EarlierUse& use, Findings& findings) const;
    void creditAutomatically(const EarlierInvoice& earlier, const Regning& invoice, Findings& findings);

private:
    std::span<const EarlierInvoice> candidatesFor(const Regning& note) const;
    bool acceptsAsCollective(const Invoice& note) const;
    QString mismatch(const Regning& note, const EarlierInvoice& candidate) const;
    std::optional<QString> creditingSettlement(InvoiceKey invoice, InvoiceKey note) const;

    TAMBUApp& m_app;
    const Oppgjoer& m_settlement;
    const ControlBasis& m_basis;
    EarlierInvoices m_earlier;
    std::set<InvoiceKey> m_creditedHere;
};

/// Marks the invoice that an approved credit note credits, and makes or renews the link between the two. A credit that
/// did not stand before the control is the control's own until its last commit.
void storeCredit(TAMBUApp& goApp, const Regning& note, const CreditMatch& match, bool stood);

/// Lets go of the invoice that a note credited until it was stored as rejected. The link stays.
void releaseCredit(Store& db, InvoiceKey note);

} // namespace tambu
