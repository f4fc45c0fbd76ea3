#pragma once

#include "control/credit/credit_matching.h"
#include "control/rules/control_report.h"

#include <QElapsedTimer>

namespace tambu {

/// What a control has found so far.
struct ControlState {
    SettlementTotals totals;
    InvoiceCounts counts = {};
    ControlReport report = {};
};

/// Controls the invoices of one settlement, one at a time.
///
/// The invoices are judged outside any transaction, so the user can be asked and the other workstations get on with
/// their work. What changes is collected and committed about ten times a second.
class InvoiceControl {
public:
    InvoiceControl(TAMBUApp& goApp, const Oppgjoer& settlement, const ControlBasis& basis,
                   const ReferenceData& reference, ControlState& state);

    void regnktrl(Invoice invoice);

    /// Writes what is still waiting, in the caller's transaction. A new verdict or sum makes the settlement
    /// uncontrolled.
    void write() const;
    /// The same, in a transaction of its own, after which nothing is waiting.
    void commit();
    /// After the last write: whether the stored verdicts are still those that were counted.
    bool verdictsStand() const { return m_matching.approvedNotesStand(); }

private:
    struct Credit {
        Regning note;
        CreditMatch match;
        bool stood; ///< the note was approved before the control, and may have credited the same invoice then
    };

    /// Invoices with consecutive running numbers.
    struct Stretch {
        int first;
        int last;
    };

    void conclude(const Regning& stored, Regning judged, const CreditMatch& match, Findings& findings);
    void noteChange(const Regning& stored, Regning judged);

    TAMBUApp& m_app;
    const int m_oppgjoerid;
    const ControlBasis& m_basis;
    const ReferenceData& m_reference;
    ControlState& m_state;
    CreditMatching m_matching;

    std::vector<Stretch> m_approved;
    std::vector<Regning> m_changedInvoices;
    std::vector<Varelinj> m_changedLines;
    std::vector<Credit> m_credits;
    std::vector<InvoiceKey> m_fallenNotes; ///< approved before, and now rejected
    QElapsedTimer m_sinceCommit;
};

} // namespace tambu
