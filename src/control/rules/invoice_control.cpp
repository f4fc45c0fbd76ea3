/*
 * Judges each invoice by the rules and queues what has to be stored. regnktrl lets the rules fill
 * one set of findings, conclude turns them into verdict, counts and report, and noteChange sorts
 * changed rows into lists. commit empties the lists in a transaction once a slice of time has
 * passed, so whoever drives the control must end with write or commit, or the last changes are
 * lost.
 */
#include "control/rules/invoice_control.h"

#include "control/credit/credited_flags.h"
#include "control/rules/invoice_rules.h"
#include "frame/app.h"

namespace tambu {

// The app, basis, reference data and state are kept by reference and must outlive this object.
InvoiceControl::InvoiceControl(TAMBUApp& goApp, const Oppgjoer& settlement, const ControlBasis& basis,
                               const ReferenceData& reference, ControlState& state)
    : m_app(goApp)
    , m_oppgjoerid(settlement.oppgjoerid)
    , m_basis(basis)
    , m_reference(reference)
    , m_state(state)
    , m_matching(goApp, settlement, basis)
{
    m_sinceCommit.start();
}

void InvoiceControl::regnktrl(Invoice invoice)
{
    // Copied before the rules run, as conclude compares the judged invoice with it and an office
    // goes back to it.
    const Regning stored = invoice.regning;
    Regning& judged = invoice.regning;
    m_app.CurrLoepeNr = stored.lopenr;
    Findings findings(m_basis.edition);

    checkIdAndDelivery(judged, m_basis, findings);
    // A negative sum makes a credit note even without the flag, and the choice between the two
    // matchings below depends on it.
    judged.kreditnota = stored.kreditnota || stored.sumrefusjon.isNegative();
    const EarlierUse earlierUse = m_matching.use(stored);
    const CreditMatch match = judged.kreditnota ? m_matching.matchCreditNote(invoice, findings) : CreditMatch();
    const bool replacesEarlier = !judged.kreditnota && m_matching.checkReuse(earlierUse, findings);
    checkContents(judged, m_basis, m_reference, findings);
    const CheckedLines lines = checkLines(invoice, m_basis, m_reference, findings);
    if (replacesEarlier) {
        commit(); // crediting goes by the stored links
        m_matching.creditAutomatically(earlierUse.latest, stored, findings);
    }

    // Asked only now, since the steps above, crediting included, write to the same findings.
    if (findings.isApproved())
        m_state.totals.add(judged, lines.sums);
    m_changedLines.insert(m_changedLines.end(), lines.reclassified.begin(), lines.reclassified.end());
    conclude(stored, std::move(judged), match, findings);
    if (m_sinceCommit.elapsed() >= m_app.environment().controlSlice.count())
        commit();
}

/// Counts and reports the invoice, and notes what is to be written.
void InvoiceControl::conclude(const Regning& stored, Regning judged, const CreditMatch& match, Findings& findings)
{
    // A credit note that comes to zero is stored with smallestCredit, as done below, so zero
    // against that sum is no difference to remark on.
    const bool standsForZero = judged.sumrefusjon.isZero() && stored.sumrefusjon == smallestCredit;
    if (!m_basis.isWorkshop() && judged.sumrefusjon != stored.sumrefusjon && !standsForZero)
        findings.avviksln("Tidl. beregnet sum: " + stored.sumrefusjon.text(), judged.sumrefusjon);
    if (judged.kreditnota && judged.sumrefusjon.isZero())
        judged.sumrefusjon = smallestCredit;
    // Queued before an office puts the stored row back, so the credit carries the judged note.
    if (judged.kreditnota && findings.isApproved()) {
        m_matching.noteApproved(judged, match);
        m_credits.push_back({judged, match, stored.godkjent});
    } else if (judged.kreditnota && stored.godkjent) {
        m_fallenNotes.push_back(keyOf(stored));
    }

    if (m_basis.isWorkshop()) {
        judged.godkjent = findings.isApproved();
        judged.samlekred = match.isCollective;
    } else {
        // An office keeps the invoice as it was received.
        judged = stored;
        // An office can set this flag but not clear it.
        judged.samlekred = stored.samlekred || match.isCollective;
    }

    m_state.report.add(judged, findings);
    ++m_state.counts.antregn;
    // Goes by the verdict in the row, which at an office is the one received.
    m_state.counts.antavvist += judged.godkjent ? 0 : 1;
    m_state.counts.antavvik += findings.remarks().empty() ? 0 : 1;
    noteChange(stored, std::move(judged));
}

/// Nearly every invoice is only approved, and a stretch of those is written far quicker with one statement.
void InvoiceControl::noteChange(const Regning& stored, Regning judged)
{
    if (judged == stored)
        return;
    const bool isOnlyApproved = judged.godkjent && judged.samlekred == stored.samlekred
        && judged.kreditnota == stored.kreditnota && judged.sumrefusjon == stored.sumrefusjon;
    // Running numbers 4, 5, 6 and 8 give the stretches 4 to 6 and 8 to 8; a gap must break one, or
    // the BETWEEN in write would approve number 7 as well.
    if (!isOnlyApproved)
        m_changedInvoices.push_back(std::move(judged));
    else if (!m_approved.empty() && m_approved.back().last + 1 == judged.lopenr)
        m_approved.back().last = judged.lopenr;
    else
        m_approved.push_back({judged.lopenr, judged.lopenr});
}

void InvoiceControl::write() const
{
    Store& db = m_app.db();
    // Reclassified lines alone do not ask for a new control.
    if (m_basis.isWorkshop() && !(m_approved.empty() && m_changedInvoices.empty()))
        demandNewControl(db, m_oppgjoerid);
    for (const Varelinj& line : m_changedLines) {
        db.execute("UPDATE varelinj SET iso9999 = ? WHERE oppgjoerid = ? AND lopenr = ? AND linjenr = ?", line.iso9999,
                   line.oppgjoerid, line.lopenr, line.linjenr);
    }
    // "OR FAIL" saves a second journal, for undoing the one statement; a failure undoes the whole transaction.
    for (const Stretch& stretch : m_approved) {
        db.execute("UPDATE OR FAIL regning SET godkjent = 1 WHERE oppgjoerid = ? AND lopenr BETWEEN ? AND ?",
                   m_oppgjoerid, stretch.first, stretch.last);
    }
    for (const Regning& row : m_changedInvoices) {
        db.execute("UPDATE regning SET godkjent = ?, samlekred = ?, kreditnota = ?, sumrefusjon = ?"
                   " WHERE oppgjoerid = ? AND lopenr = ?",
                   row.godkjent, row.samlekred, row.kreditnota, row.sumrefusjon, row.oppgjoerid, row.lopenr);
    }
    // Fallen notes come before the new credits, since both lists can concern the same invoice in
    // one batch.
    for (const InvoiceKey note : m_fallenNotes)
        releaseCredit(db, note);
    for (const Credit& credit : m_credits)
        storeCredit(m_app, credit.note, credit.match, credit.stood);
}

void InvoiceControl::commit()
{
    if (!m_changedLines.empty() || !m_approved.empty() || !m_changedInvoices.empty() || !m_credits.empty()
        || !m_fallenNotes.empty())
        m_app.db().transaction([&] { write(); });
    // Not reached when the transaction throws, so the lists then keep what is unwritten.
    m_changedLines.clear();
    m_approved.clear();
    m_changedInvoices.clear();
    m_credits.clear();
    m_fallenNotes.clear();
    m_sinceCommit.restart();
}

} // namespace tambu
