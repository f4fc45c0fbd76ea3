/*
 * Decides which earlier invoice a credit note credits, and what follows when another invoice uses
 * an id again. matchCreditNote narrows the candidates from m_earlier to one, tests it and takes
 * over its sum; storeCredit then writes the resulting match to the database. For a reused id,
 * checkReuse either rejects or returns true, and creditAutomatically is meant for the true case.
 * Reasons for a rejection reach the caller through Findings.
 */
#include "control/credit_matching.h"

#include "control/crediting.h"
#include "frame/app.h"
#include "frame/logs.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr int collectiveCreditArticle = 999900;

void rejectAsReused(const EarlierInvoice& earlier, Findings& findings)
{
    findings.avvisnln("Regn.nr brukt tidligere, oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
}

} // namespace

// The application, settlement and basis are kept by reference, so they must outlive this object; a
// temporary basis would leave m_basis dangling.
CreditMatching::CreditMatching(TAMBUApp& goApp, const Oppgjoer& settlement, const ControlBasis& basis)
    : m_app(goApp)
    , m_settlement(settlement)
    , m_basis(basis)
    , m_earlier(goApp.db(), settlement)
{
}

CreditMatch CreditMatching::matchCreditNote(Invoice& note, Findings& findings)
{
    const auto candidates = candidatesFor(note.regning);
    if (candidates.empty()) {
        // Tried only when there is no candidate at all, so the user is never asked about a note
        // that could belong to an invoice.
        if (acceptsAsCollective(note))
            return {.isCollective = true};
        findings.avvisnln("Finner ikke regning som skal krediteres");
        return {};
    }
    if (candidates.size() > 1) {
        findings.avvisnln("Finner flere regn. m/samme LeveringsDato og ID eller føds.nr");
        return {};
    }
    const EarlierInvoice& invoice = candidates.front();
    // mismatch reads the invoice and the links in separate queries; the snapshot lets them see the
    // same state of the database.
    if (const QString text = m_app.db().snapshot([&] { return mismatch(note.regning, invoice); }); !text.isEmpty()) {
        findings.avvisnln(text);
        return {};
    }
    // Reached only after all tests, so a rejected note keeps its own sum. An invoice of 500 makes
    // the note -500, whatever it said before.
    note.regning.sumrefusjon = -invoice.sumrefusjon;
    return {.credited = invoice.key};
}

// A credit note that has been linked keeps its invoice, though the id may have been used again since.
std::span<const EarlierInvoice> CreditMatching::candidatesFor(const Regning& note) const
{
    const auto all = m_earlier.candidatesFor(note);
    const bool mayBeLinked = (m_settlement.kontrollert || m_settlement.kreditnotaauto) && !note.samlekred;
    if (all.size() <= 1 || !mayBeLinked)
        return all;
    const auto links =
        m_app.db().select<Kredit>("WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
    // Without exactly one link there is nothing to choose by; the full list goes back, and
    // matchCreditNote rejects it for having several candidates.
    if (links.size() != 1)
        return all;
    const auto linked = std::ranges::find(all, creditedBy(links.front()), &EarlierInvoice::key);
    // The span points at the one element inside the existing list and copies nothing, so it lives
    // no longer than that list. A linked invoice that is not among the candidates leaves the
    // choice open.
    return linked == all.end() ? all : std::span(&*linked, 1);
}

bool CreditMatching::acceptsAsCollective(const Invoice& note) const
{
    // The line is found by its number, not by its place in the vector.
    const auto first = std::ranges::find(note.lines, 1, &Varelinj::linjenr);
    if (first == note.lines.end() || first->artikkelnr != collectiveCreditArticle)
        return false;
    // A local office accepts without a question; elsewhere the answer to blm0050 decides.
    return m_app.isLocalOffice()
        || m_app.ui().blm0050({"Oppgjøret inneholder en kreditnota som ikke gjelder",
                               "en konkret tidligere regning, dvs. samlekreditnota."});
}

/// Why the note cannot credit its one candidate; empty when it can.
QString CreditMatching::mismatch(const Regning& note, const EarlierInvoice& candidate) const
{
    if (m_basis.isWorkshop() && !candidate.isSent) {
        return m_basis.wording("Kreditert regn.: oppgjøret ikke sendt BLM/trygdekontoret",
                               "Kreditert regn.: oppgjøret ikke sendt HUX");
    }
    const Regning invoice = findRegning(m_app.db(), candidate.key.oppgjoerid, candidate.key.lopenr).value_or(Regning());
    if (invoice.konvpas != note.konvpas) {
        return "Konvensjonsland kreditnota: " + trimBlanks(note.konvpas)
            + ", kreditert: " + leftAligned(invoice.konvpas, 3);
    }
    if (!isSamePatient(invoice, note))
        return "Føds.nr/navn ikke lik regning som skal krediteres";

    // The query skips this settlement, whose stored links may stem from an earlier control.
    // m_creditedHere answers for it instead, which catches two notes for the same invoice within
    // one settlement.
    auto creditedIn = creditingSettlement(m_app.db(), candidate.key, m_settlement.oppgjoerid);
    if (!creditedIn && m_creditedHere.contains(candidate.key))
        creditedIn = m_settlement.oppgjoernr;
    return creditedIn ? "Regn.  er kreditert tidligere i oppgjør " + leftAligned(*creditedIn, 9) : QString();
}

bool CreditMatching::checkReuse(const EarlierUse& use, Findings& findings) const
{
    if (use.count == 0)
        return false;
    const EarlierInvoice& earlier = use.latest;
    // The order decides which reason is given. With automatic crediting on in a workshop, two
    // earlier uses are rejected as ambiguous, one use in this same settlement is rejected too, and
    // one use in another settlement returns true.
    if (!m_basis.isWorkshop() || !m_app.AutoKred)
        rejectAsReused(earlier, findings);
    else if (use.count > 1)
        findings.avvisnln("Regn.nr brukt tidl. på flere regn., oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
    else if (earlier.key.oppgjoerid == m_settlement.oppgjoerid)
        findings.avvisnln("Autokredit. ikke mulig mot samme oppgjør", earlier.sumrefusjon);
    else
        return true;
    return false;
}

void CreditMatching::creditAutomatically(const EarlierInvoice& earlier, Findings& findings)
{
    // krediter must not run inside a transaction, so this method must not be called in one either.
    CreditResult result = krediter(m_app, earlier.key.oppgjoerid, earlier.key.lopenr, CreditType::Automatic);
    // A note can be written and still be rejected by its tests; the text is then not empty, and
    // the case is handled below like a credit that was never made.
    if (result.written && result.text.isEmpty()) {
        findings.avviksln("Tidligere regn. kreditert, oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
        return;
    }
    findings.avviksln("Klarte ikke kreditere tidl. regn., oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
    // A finding has one line in the report, also when the reason has several.
    findings.avviksln("Årsak: " + result.text.remove("\r\n"));
    rejectAsReused(earlier, findings);
}

void storeCredit(TAMBUApp& goApp, const Regning& note, const CreditMatch& match)
{
    Store& db = goApp.db();
    // A collective credit has the key 0/0: there is no invoice to mark, but its link is still
    // stored below.
    if (!match.isCollective)
        markCredited(db, match.credited);

    Kredit link = newLink(note, match.credited, goApp.today());
    const auto stored = findLink(db, keyOf(note));
    if (!stored) {
        db.insert(link);
        return;
    }
    // Logged before the update, which overwrites the only key of the former invoice held in the
    // link.
    if (creditedBy(*stored) != match.credited) {
        loggpgm(goApp,
                {
                    .kategori = "Krediteringsrep",
                    .kommentar = "Tidligere mot Oid: " + rightAligned(stored->kreditertoid, 7)
                        + " Løpenr: " + rightAligned(stored->kreditertlopenr, 6),
                    .oppgjoerid = note.oppgjoerid,
                    .orgnummer = goApp.CurrOrgNummer,
                    .avdelingsnr = goApp.CurrAvdelingsNr,
                    .lopenr = note.lopenr,
                });
    }
    // newLink does not set ugyldig, so the stored value is carried over; otherwise renewing the
    // link would lose the mark that kredugyl made.
    link.ugyldig = stored->ugyldig;
    db.update(link, "WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
}

} // namespace tambu
