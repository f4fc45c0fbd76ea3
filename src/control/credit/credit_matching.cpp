/*
 * Finds the invoice that a credit note is for, and handles invoice numbers that have been used
 * before. During a control, matchCreditNote() judges a note and noteApproved() records the
 * outcome, which must happen before the next note is judged, because m_creditedHere is how a later
 * note learns that its invoice is taken. A reused number goes through checkReuse() and, when that
 * returns true, may go on to creditAutomatically(). storeCredit() and releaseCredit() then bring
 * the link rows and the credited flags in the database into line.
 */
#include "control/credit/credit_matching.h"

#include "control/credit/credited_flags.h"
#include "control/credit/crediting.h"
#include "frame/app.h"
#include "frame/logs.h"
#include "platform/text.h"

namespace tambu {
namespace {

// A note whose line number 1 has this article is taken as a collective credit, with no single
// invoice behind it.
constexpr int collectiveCreditArticle = 999900;

void rejectAsReused(const EarlierInvoice& earlier, Findings& findings)
{
    findings.avvisnln("Regn.nr brukt tidligere, oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
}

void logNewLink(TAMBUApp& goApp, const Kredit& old)
{
    loggpgm(goApp,
            {
                .kategori = "Krediteringsrep",
                .kommentar = "Tidligere mot Oid: " + rightAligned(old.kreditertoid, 7)
                    + " Løpenr: " + rightAligned(old.kreditertlopenr, 6),
                .oppgjoerid = old.kreditnotaoid,
                .orgnummer = goApp.CurrOrgNummer,
                .avdelingsnr = goApp.CurrAvdelingsNr,
                .lopenr = old.kreditnotalopenr,
            });
}

} // namespace

CreditMatching::CreditMatching(TAMBUApp& goApp, const Oppgjoer& settlement, const ControlBasis& basis)
    : m_app(goApp)
    , m_settlement(settlement)
    , m_basis(basis)
    , m_earlier(goApp.db(), settlement)
{
}

// Exactly one candidate must remain. With none, the note can still pass as collective; with
// several it is rejected rather than tied to a guess. An empty result means that a finding has
// been made.
CreditMatch CreditMatching::matchCreditNote(Invoice& note, Findings& findings)
{
    const auto candidates = candidatesFor(note.regning);
    if (candidates.empty()) {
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
    // The snapshot lets the invoice and its standing notes be read as of the same moment, though
    // other workstations go on writing.
    if (const QString text = m_app.db().snapshot([&] { return mismatch(note.regning, invoice); }); !text.isEmpty()) {
        findings.avvisnln(text);
        return {};
    }
    // The note takes its sum from the invoice, whatever it said before: an invoice of 1200 makes
    // the note -1200, and newLink() turns that into 1200 again.
    note.regning.sumrefusjon = -invoice.sumrefusjon;
    return {.credited = invoice.key};
}

void CreditMatching::noteApproved(const Regning& note, const CreditMatch& match)
{
    // A collective note has no invoice to cancel.
    if (match.credited == InvoiceKey())
        return;
    m_creditedHere.insert(match.credited);
    m_earlier.cancel(note, match.credited);
}

// Reads the standing notes anew, since another workstation may have credited the same invoice
// after the note was judged. The first standing note must belong to this settlement; with nothing
// credited here the answer is true.
bool CreditMatching::approvedNotesStand() const
{
    return std::ranges::all_of(m_creditedHere, [&](InvoiceKey invoice) {
        const auto notes = standingNotes(m_app.db(), invoice);
        return !notes.empty() && notes.front().key.oppgjoerid == m_settlement.oppgjoerid;
    });
}

// A credit note that has been linked keeps its invoice, though the id may have been used again since.
std::span<const EarlierInvoice> CreditMatching::candidatesFor(const Regning& note) const
{
    const auto all = m_earlier.candidatesFor(note);
    if (all.size() <= 1 || note.samlekred)
        return all;
    const auto links =
        m_app.db().select<Kredit>("WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
    // Only a single link settles the choice; with none or several the candidates stay as they
    // were.
    if (links.size() != 1)
        return all;
    const auto linked = std::ranges::find(all, creditedBy(links.front()), &EarlierInvoice::key);
    // The one-element span points into the same storage as the full list, so it is valid just as
    // long.
    return linked == all.end() ? all : std::span(&*linked, 1);
}

bool CreditMatching::acceptsAsCollective(const Invoice& note) const
{
    // Looks for line number 1 and not for the first element, so the order of the lines does not
    // matter.
    const auto first = std::ranges::find(note.lines, 1, &Varelinj::linjenr);
    if (first == note.lines.end() || first->artikkelnr != collectiveCreditArticle)
        return false;
    // The local office accepts without a question; elsewhere the user has to confirm.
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
    // An invoice that can no longer be found is compared as an empty one.
    const Regning invoice = findRegning(m_app.db(), candidate.key.oppgjoerid, candidate.key.lopenr).value_or(Regning());
    if (invoice.konvpas != note.konvpas) {
        return "Konvensjonsland kreditnota: " + trimBlanks(note.konvpas)
            + ", kreditert: " + leftAligned(invoice.konvpas, 3);
    }
    if (!isSamePatient(invoice, note))
        return "Føds.nr/navn ikke lik regning som skal krediteres";

    const auto creditedIn = creditingSettlement(candidate.key, keyOf(note));
    return creditedIn ? "Regn.  er kreditert tidligere i oppgjør " + leftAligned(*creditedIn, 9) : QString();
}

/// The number of the settlement in which another note stands for the invoice.
std::optional<QString> CreditMatching::creditingSettlement(InvoiceKey invoice, InvoiceKey note) const
{
    for (const StandingNote& other : standingNotes(m_app.db(), invoice)) {
        // This control has judged the settlement's earlier notes anew, and may not have stored its verdicts yet.
        if (other.key.oppgjoerid != note.oppgjoerid || other.key.lopenr > note.lopenr)
            return other.oppgjoernr;
    }
    // Makes up for the notes passed over above: those this control has approved have their
    // invoices in the set.
    return m_creditedHere.contains(invoice) ? std::optional(m_settlement.oppgjoernr) : std::nullopt;
}

// True means that the earlier invoice may be credited automatically: a workshop with AutoKred on,
// one earlier use, and that in another settlement. False comes either without a finding, when the
// number is new, or with a rejection.
bool CreditMatching::checkReuse(const EarlierUse& use, Findings& findings) const
{
    if (use.count == 0)
        return false;
    const EarlierInvoice& earlier = use.latest;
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

void CreditMatching::creditAutomatically(const EarlierInvoice& earlier, const Regning& invoice, Findings& findings)
{
    // A control that takes over from one that died finds the credit that the other made, and makes no second.
    std::optional<CreditResult> made = automaticCreditFor(m_app, earlier.key, keyOf(invoice));
    CreditResult result = made
        ? *std::move(made)
        : krediter(m_app, earlier.key.oppgjoerid, earlier.key.lopenr, CreditType::Automatic, keyOf(invoice));
    // A credit counts as made only when it was written and no text came with it. Otherwise the
    // reason is reported and the invoice is rejected as reused, just as without automatic
    // crediting.
    if (result.written && result.text.isEmpty()) {
        findings.avviksln("Tidligere regn. kreditert, oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
        return;
    }
    findings.avviksln("Klarte ikke kreditere tidl. regn., oppgj: " + earlier.oppgjoernr, earlier.sumrefusjon);
    // A finding has one line in the report, also when the reason has several.
    findings.avviksln("Årsak: " + result.text.remove("\r\n"));
    rejectAsReused(earlier, findings);
}

// Writes the link of an approved note, at most one row per note. The link starts out marked with
// the note itself in foroppgjoer and forlopenr; a stored link to the same invoice keeps its own
// marks if the note stood before or the mark is not 0.
void storeCredit(TAMBUApp& goApp, const Regning& note, const CreditMatch& match, bool stood)
{
    Store& db = goApp.db();
    Kredit link = newLink(note, match.credited, goApp.today());
    link.foroppgjoer = note.oppgjoerid;
    link.forlopenr = note.lopenr;
    if (const auto stored = findLink(db, keyOf(note))) {
        // The update writes the new link over the row, so what must survive is copied from the
        // stored one first.
        link.ugyldig = stored->ugyldig;
        // One that a control has not yet finished with stays that control's.
        if (creditedBy(*stored) == match.credited && (stood || stored->foroppgjoer != 0)) {
            link.foroppgjoer = stored->foroppgjoer;
            link.forlopenr = stored->forlopenr;
        }
        db.update(link, "WHERE kreditnotaoid = ? AND kreditnotalopenr = ?", note.oppgjoerid, note.lopenr);
        // A note that has moved from one invoice to another affects two flags: the old invoice's
        // is renewed here, the new one's at the end.
        if (creditedBy(*stored) != match.credited) {
            logNewLink(goApp, *stored);
            renewCreditedFlag(db, creditedBy(*stored));
        }
    } else {
        db.insert(link);
    }
    // Another workstation may have credited the invoice since the note was judged.
    keepOneNote(goApp, link);
    renewCreditedFlag(db, match.credited);
}

// Leaves the link row in place and renews only the flag of its invoice. A note without a link,
// such as a collective one, changes nothing.
void releaseCredit(Store& db, InvoiceKey note)
{
    if (const auto link = findLink(db, note))
        renewCreditedFlag(db, creditedBy(*link));
}

} // namespace tambu
