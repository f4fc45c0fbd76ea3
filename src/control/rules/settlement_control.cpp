/*
 * Controls a whole settlement and stores the outcome. `tamb4250` takes the lock, reads the
 * settlement and its department, and hands them to a `SettlementControl`. That checks the
 * settlement's own fields first; only if they hold does it go through the invoices in batches and
 * then compare the totals. Counts, totals and report lines gather in one `ControlState`, which is
 * written in a single transaction at the end. `rejectionOf` repeats just the first step, to
 * recover the text for a settlement that is already invalid.
 */
#include "control/rules/settlement_control.h"

#include "control/credit/credited_flags.h"
#include "control/rules/invoice_control.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "frame/logs.h"
#include "platform/text.h"

namespace tambu {
namespace {

// Also tells `controlInvoices` when to stop: a batch smaller than this is the last one.
constexpr int invoicesAtOnce = 100;
constexpr int daysOfWarning = 7;
// The place of the count among the status window's lines, counted from 0.
constexpr int countLine = 1;

/// A local office is asked from when a new department may settle directly.
void offerDepartmentScreen(TAMBUApp& goApp, const ControlHooks& hooks)
{
    if (!goApp.isLocalOffice())
        return;
    // Asks only about a department that is registered but has no from-date yet.
    const DepartmentKey key = {goApp.CurrOrgNummer, goApp.CurrAvdelingsNr};
    const auto department = findAvdeling(goApp.db(), key.orgnummer, key.avdelingsnr);
    if (!department || department->fradato.isValid())
        return;
    const bool wantsTo = goApp.ui().confirm("Det er mottatt oppgjør fra en avdeling uten at fra-dato\n"
                                            "for oppgjørsrett er registrert (ny avdeling?). Vil du\n"
                                            "registrere fra-dato for oppgjørsrett for avdelingen nå?");
    if (wantsTo && hooks.tamb5010)
        hooks.tamb5010(key);
}

/// The next invoices with their lines; so few that each batch fits in the memory that the last one gave back.
std::vector<Invoice> invoicesAfter(Store& db, int oppgjoerid, int lopenr, int highestLopenr)
{
    // Invoices and lines come from one snapshot, so no invoice is paired with lines from another
    // state of the database.
    return db.snapshot([&] {
        std::vector<Invoice> invoices;
        auto rows =
            db.select<Regning>("WHERE oppgjoerid = ? AND lopenr > ? AND lopenr <= ? ORDER BY lopenr, rowid LIMIT ?",
                               oppgjoerid, lopenr, highestLopenr, invoicesAtOnce);
        if (rows.empty())
            return invoices;
        // Stops at the last invoice actually read, since the limit may have cut the batch short of
        // `highestLopenr`.
        const auto lines =
            db.select<Varelinj>("WHERE oppgjoerid = ? AND lopenr > ? AND lopenr <= ? ORDER BY lopenr, linjenr, rowid",
                                oppgjoerid, lopenr, rows.back().lopenr);
        invoices.reserve(rows.size());
        for (Regning& row : rows) {
            // The binary search requires `lines` sorted by `lopenr`, which the query's ordering
            // provides. The search comes before `row` is moved from.
            const auto own = std::equal_range(lines.begin(), lines.end(), Varelinj{.lopenr = row.lopenr},
                                              [](const Varelinj& a, const Varelinj& b) { return a.lopenr < b.lopenr; });
            invoices.push_back({std::move(row), {own.first, own.second}});
        }
        return invoices;
    });
}

QString closingText(const InvoiceCounts& counts, bool isRejected)
{
    // A rejected settlement can have no rejected invoices when it states that it contains none; it
    // must not be reported as approved.
    if (counts.antavvist == 0)
        return isRejected ? invalidatedText : "Alle regningene ble godkjent";
    return counts.antavvist == 1 ? "1 regning ble avvist" : QString::number(counts.antavvist) + " regninger ble avvist";
}

/// One control of the current settlement, whose row lock the caller holds.
class SettlementControl {
public:
    SettlementControl(TAMBUApp& goApp, Oppgjoer settlement, const Avdeling& department)
        : m_app(goApp)
        , m_settlement(std::move(settlement))
        , m_basis{goApp.gcVariant, goApp.today(), goApp.Foreldede, department.fradato, department.tildato}
        , m_reference(goApp.db())
        , m_state{SettlementTotals(goApp.isWorkshop() || m_settlement.irladel1)}
    {
    }

    ControlResult run(ControlMode mode)
    {
        // These findings decide the course: a single rejection means that no invoice is looked at.
        const SettlementFindings findings =
            checkSettlement(m_settlement, m_reference.hasOffice(m_settlement.trygdekontor), m_basis);
        m_state.report.add(findings);
        const bool isRejected = !findings.rejections.isEmpty();
        if (isRejected) {
            // All the invoices fall with the settlement: if it states 12, then 12 count as
            // controlled and 12 as rejected.
            m_state.counts.antregn = m_state.counts.antavvist = m_settlement.antallregn;
        } else if (controlInvoices()) {
            // The totals are complete only after the last invoice, so this check cannot come
            // earlier.
            m_state.report.add(checkTotals());
        } else {
            // Returns before `store`, so neither the report nor the settlement's row is written.
            m_app.ui().okmeld("Oppgjørskontrollen er avbrutt");
            return {.aborted = true};
        }

        // The text takes in the final counts and totals, so it is made after all findings have
        // been added.
        const QString report = m_state.report.text(m_app, m_state.counts, m_state.totals);
        // The last invoice changes, the credits, the settlement's row and the report are stored
        // together or not at all.
        const bool isControlled = m_app.db().transaction([&] { return store(isRejected, report); });
        if (isRejected)
            m_app.VisCurr();
        if (mode == ControlMode::Interactive) {
            m_app.ui().okmeld("Oppgjørskontrollen er ferdig", closingText(m_state.counts, isRejected));
            if (!isControlled && !isRejected)
                m_app.ui().okmeld(heldByAnother, controlItLater);
        }
        return {.rejectionText = findings.rejectionText()};
    }

private:
    /// False when the user pressed Esc.
    bool controlInvoices()
    {
        Ui& ui = m_app.ui();
        ui.escapePressed(); // one that was pressed before the control was not meant for it
        const QString label = "Regning som kontrolleres:";
        const QString total = " av totalt " + QString::number(m_settlement.antallregn) + u'.';
        const auto countText = [&](int count) { return label + rightAligned(count, 6) + total; };
        StatusWindow status(ui,
                            {"Kontrollkjøring av oppgjør " + leftAligned(m_settlement.oppgjoernr, 9) + " pågår.",
                             countText(0), "Trykk Esc hvis du ønsker å avbryte kontrollkjøring."});

        // The invoices that credit notes may match are read once, so a note that arrives later would be rejected.
        const int highestLopenr =
            m_app.db().value<int>("SELECT max(lopenr) FROM regning WHERE oppgjoerid = ?", m_settlement.oppgjoerid);
        // Kept in the member rather than locally, because `store` later writes its remaining
        // changes and asks whether its verdicts stand.
        InvoiceControl& control = m_invoices.emplace(m_app, m_settlement, m_basis, m_reference, m_state);
        // Lower than any ordinary number, so the first batch also takes invoices numbered 0 or
        // below.
        int lastLopenr = std::numeric_limits<int>::min();
        for (bool more = true; more;) {
            std::vector<Invoice> invoices =
                invoicesAfter(m_app.db(), m_settlement.oppgjoerid, lastLopenr, highestLopenr);
            // With 250 invoices the batches are 100, 100 and 50, and the last ends the loop. With
            // 200, a third and empty batch ends it.
            more = invoices.size() == invoicesAtOnce;
            for (Invoice& invoice : invoices) {
                // Must be read before the invoice is moved into `regnktrl`.
                lastLopenr = invoice.regning.lopenr;
                if (const int count = m_state.counts.antregn + 1; isWorthShowing(count))
                    status.setLine(countLine, countText(count));
                control.regnktrl(std::move(invoice));
                // Asked after each invoice, so a control is never broken off in the middle of one.
                // Esc during the very last invoice still aborts.
                if (ui.escapePressed()) {
                    control.commit();
                    return false;
                }
            }
        }
        return true;
    }

    SettlementFindings checkTotals() const
    {
        SettlementFindings findings;
        const Amount computed = m_state.totals.row().total();
        // Compared exactly, without the krone of slack that an invoice has.
        if (!m_basis.isWorkshop() && m_settlement.total() != computed) {
            findings.avvikkomm("Mottatt sum refusjon for oppgjøret, kr " + m_settlement.total().text()
                               + " avviker fra beregnet sum, kr " + computed.text());
        }
        const QDate deadline = m_state.totals.sistedato();
        // With 7 days left there is no warning, with 6 there is. A deadline that has passed gives
        // a negative number and warns too.
        if (m_basis.isWorkshop() && deadline.isValid() && m_basis.today.daysTo(deadline) < daysOfWarning) {
            findings.avvikkomm("Det er under en uke igjen til siste frist for sending av oppgjøret: "
                               + dateText(deadline));
        }
        return findings;
    }

    /// False when the settlement needs yet another control.
    bool store(bool isRejected, const QString& report) const
    {
        Store& db = m_app.db();
        const int id = m_settlement.oppgjoerid;
        // Empty when the settlement was rejected, since no invoice was then controlled.
        if (m_invoices)
            m_invoices->write();
        // What this control has credited is history to the next one.
        db.execute("UPDATE kredit SET foroppgjoer = 0, forlopenr = 0 WHERE foroppgjoer = ?", id);
        // The lock does not keep another workstation from adding a credit note or withdrawing one.
        Oppgjoer row = findOppgjoer(db, id).value();
        // The row is read afresh to compare with the one the control began with. If 40 invoices
        // have become 41, the settlement stays uncontrolled and keeps 41; otherwise it gets the
        // number that was counted.
        const bool hasGrown = row.antallregn > m_settlement.antallregn;
        row.kontrollert = !hasGrown && (!m_invoices || m_invoices->verdictsStand());
        if (!hasGrown)
            row.antallregn = m_state.counts.antregn;
        // Only the control's own results are set, on the fresh row, so that other fields changed
        // meanwhile keep their new values.
        fillIn(row);
        db.update(row, "WHERE oppgjoerid = ?", id);
        storeReport(db, id, report);
        if (isRejected)
            invalidateRejected(m_app, id);
        return row.kontrollert;
    }

    void fillIn(Oppgjoer& row) const
    {
        row.antallavvist = m_state.counts.antavvist;
        row.antallgodkjent = m_state.counts.antregnok();
        row.merknad = m_state.counts.antavvik > 0;
        m_state.totals.storeDetails(row);
        if (m_basis.isWorkshop()) {
            m_state.totals.storeClaim(row);
            row.versjonkontroll = gcVersjon;
            row.irladel1 = readOppsett(m_app.db()).ediformatnr > 0;
        }
    }

    TAMBUApp& m_app;
    // `m_state` reads this field when it is initialised, so it must stay declared before it.
    const Oppgjoer m_settlement;
    const ControlBasis m_basis;
    const ReferenceData m_reference;
    ControlState m_state;
    std::optional<InvoiceControl> m_invoices; ///< its last changes are committed with the report
};

} // namespace

// The text is worked out anew from today's department and reference data, not read from a stored
// report. It is empty unless this is a workshop and the settlement is invalid.
QString rejectionOf(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    if (!goApp.isWorkshop() || !settlement.ugyldig)
        return {};
    const Avdeling department =
        findAvdeling(goApp.db(), settlement.orgnummer, settlement.avdelingsnr).value_or(Avdeling());
    const ControlBasis basis = {goApp.gcVariant, goApp.today(), goApp.Foreldede, department.fradato,
                                department.tildato};
    const bool officeIsKnown = ReferenceData(goApp.db()).hasOffice(settlement.trygdekontor);
    return checkSettlement(settlement, officeIsKnown, basis).rejectionText();
}

ControlResult tamb4250(TAMBUApp& goApp, int oppgjoerid, ControlMode mode, const ControlHooks& hooks)
{
    loggbruk(goApp, "PTAMBU4250");
    goApp.SettCurr(oppgjoerid);
    // No current settlement after the call means that there is nothing to control.
    if (goApp.CurrOppgjoerId == 0) {
        goApp.ui().okmeld("Du må først velge oppgjør som skal kontrolleres");
        return {};
    }
    // Comes before the department is read below, so a from-date entered now already counts in this
    // control.
    offerDepartmentScreen(goApp, hooks);
    // Held throughout: two controls at once would mix their verdicts, and a sending would take half of them.
    const RecordLock lock = holdSettlement(goApp, oppgjoerid);
    // Read only once the lock is held, so that it shows what the previous holder left behind.
    auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    if (!settlement)
        return {};
    if (settlement->ugyldig) {
        if (mode == ControlMode::Interactive)
            goApp.ui().okmeld("Oppgjøret er ugyldiggjort, og kan derfor ikke kontrollkjøres!");
        return {};
    }
    // The department screen, or whoever had the lock, may have given it other keys.
    goApp.SettCurr(oppgjoerid);
    // An unknown department gives empty dates, and the control goes on with those.
    const Avdeling department =
        findAvdeling(goApp.db(), goApp.CurrOrgNummer, goApp.CurrAvdelingsNr).value_or(Avdeling());
    // `lock` is a local of this function and so is not released until `run` has returned.
    return SettlementControl(goApp, *std::move(settlement), department).run(mode);
}

} // namespace tambu
