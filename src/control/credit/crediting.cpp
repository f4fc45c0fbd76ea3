#include "control/credit/crediting.h"

#include "control/credit/credit_links.h"
#include "control/credit/credited_flags.h"
#include "control/rules/settlement_rules.h"
#include "database/send_state.h"
#include "frame/app.h"
#include "frame/counters.h"
#include "frame/logs.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Why no credit note was written.
struct Refusal {
    QString reason;
    bool fromCounter = false; ///< gets a message of its own first
};

struct WrittenNote {
    Oppgjoer settlement;
    Regning note;
    InvoiceKey credited;
    InvoiceKey reusedBy = {};
    RecordLock lock = {}; ///< on the settlement; without it the note is not tested
    QString rejection = {};
};

template <class T>
using OrRefusal = std::variant<T, Refusal>;

/// Rolls back a note for a settlement that another workstation holds, since it may be about to invalidate it.
struct SettlementIsHeld {
    int oppgjoerid;
};

/// The open credit settlement of the original's department, or else a new and empty one.
OrRefusal<Oppgjoer> creditSettlementFor(TAMBUApp& goApp, const Oppgjoer& original, const Regning& invoice)
{
    if (auto open = goApp.db().find<Oppgjoer>(
            "WHERE orgnummer = ? AND avdelingsnr = ? AND kreditnotaauto AND sendtstatus = '' AND NOT ugyldig"
            " ORDER BY rowid",
            original.orgnummer, original.avdelingsnr))
        return *std::move(open);

    Oppgjoer settlement;
    settlement.oppgjoerid = nyoppgid(goApp);
    if (settlement.oppgjoerid < 0)
        return Refusal{"Avbryter pga manglende intern oppgjørs-id", true};
    settlement.oppgjoernr = NyOppgNr(goApp, original.orgnummer, original.avdelingsnr, goApp.CurrOppgjoerNr.left(6));
    if (settlement.oppgjoernr.isEmpty())
        return Refusal{"Kreditering avbrutt pga manglende oppgjørsnr", true};
    settlement.orgnummer = original.orgnummer;
    settlement.avdelingsnr = original.avdelingsnr;
    settlement.trygdekontor = original.trygdekontor;
    settlement.bankkonto = original.bankkonto;
    settlement.regnfra = invoice.regnid;
    settlement.kreditnota = settlement.kreditnotaauto = true;
    goApp.db().insert(settlement);
    return settlement;
}

/// After a repair the settlement may have gaps, and lines whose invoice was lost.
int freeRunningNumber(Store& db, int oppgjoerid)
{
    return 1
        + db.value<int>("SELECT max(lopenr) FROM (SELECT max(lopenr) AS lopenr FROM regning WHERE oppgjoerid = ?1"
                        " UNION SELECT max(lopenr) FROM varelinj WHERE oppgjoerid = ?1)",
                        oppgjoerid);
}

WrittenNote addNote(TAMBUApp& goApp, Oppgjoer settlement, const Regning& invoice, CreditType type)
{
    Store& db = goApp.db();
    ++settlement.antallregn;
    settlement.regntil = invoice.regnid;
    settlement.logdato = settlement.senddato = goApp.today();
    settlement.logsignatur = goApp.BrukerId;
    settlement.kontrollert = false;
    db.update(settlement, "WHERE oppgjoerid = ?", settlement.oppgjoerid);

    Regning note = invoice;
    note.oppgjoerid = settlement.oppgjoerid;
    note.lopenr = freeRunningNumber(db, settlement.oppgjoerid);
    note.sumrefusjon = -invoice.sumrefusjon;
    note.kreditnota = true;
    note.kreditert = false;
    db.insert(note);

    std::vector<Varelinj> lines = linesOf(db, invoice.oppgjoerid, invoice.lopenr);
    for (Varelinj& line : lines) {
        line.oppgjoerid = note.oppgjoerid;
        line.lopenr = note.lopenr;
    }
    db.insertAll(lines);

    loggpgm(goApp,
            {
                .kategori = type == CreditType::Automatic ? "Ny autokred" : "Ny kred.regn",
                .oppgjoerid = note.oppgjoerid,
                .orgnummer = settlement.orgnummer,
                .avdelingsnr = settlement.avdelingsnr,
                .lopenr = note.lopenr,
                .regnid = note.regnid,
            });
    return {std::move(settlement), std::move(note), keyOf(invoice)};
}

OrRefusal<WrittenNote> writeNote(TAMBUApp& goApp, InvoiceKey credited, CreditType type)
{
    const auto original = findOppgjoer(goApp.db(), credited.oppgjoerid);
    if (!original)
        return Refusal{"Finner ikke oppgjøret som skal krediteres"};
    const auto invoice = findRegning(goApp.db(), credited.oppgjoerid, credited.lopenr);
    if (!invoice)
        return Refusal{"Feil i database: finner ikke regn. som skal krediteres"};
    if (!isDone(*original, sendPosition::sendt))
        return Refusal{"Oppgj. m/kreditert regn. må være sendt " + goApp.gcHuxTekst};

    const OrRefusal<Oppgjoer> settlement = creditSettlementFor(goApp, *original, *invoice);
    if (const auto* const refusal = std::get_if<Refusal>(&settlement))
        return *refusal;
    return addNote(goApp, std::get<Oppgjoer>(settlement), *invoice, type);
}

/// Gives the note the sum of the invoice that it matches, or returns why it matches none.
QString matchNote(Store& db, Regning& note, const WrittenNote& written, const ControlBasis& basis)
{
    const InvoiceKey credited = written.credited;
    const auto original =
        db.find<Oppgjoer>("WHERE oppgjoerid = ? AND orgnummer = ? AND avdelingsnr = ? AND NOT ugyldig",
                          credited.oppgjoerid, written.settlement.orgnummer, written.settlement.avdelingsnr);
    const auto found = db.select<Regning>(
        "WHERE regnid = ? AND leveringsdato IS ? AND oppgjoerid = ? AND godkjent AND NOT kreditnota LIMIT 2",
        note.regnid, note.leveringsdato, credited.oppgjoerid);
    // A rejected invoice was never claimed, though its neighbour with the same id may have been.
    if (!original || found.empty() || (found.size() == 1 && keyOf(found.front()) != credited))
        return "Finner ikke regning som skal krediteres";
    if (found.size() > 1)
        return "Feil i databasen v/søk etter kreditert regning";
    if (!isDone(*original, sendPosition::sendt)) {
        return basis.wording("Kred.regning: oppgjøret ikke sendt BLM/trygdekontoret",
                             "Kred.regning: oppgjøret ikke sendt HUX");
    }
    const Regning& invoice = found.front();
    if (invoice.konvpas != note.konvpas) {
        return "Konvensjonsland kreditregn: " + trimBlanks(note.konvpas)
            + ", kreditert: " + leftAligned(invoice.konvpas, 3);
    }
    if (!isSamePatient(invoice, note))
        return "Føds.nr/navn ikke lik regning som skal krediteres";
    if (const auto others = standingNotes(db, credited); !others.empty())
        return "Regn. er kreditert tidl. i oppgjør " + others.front().oppgjoernr;
    note.sumrefusjon = -invoice.sumrefusjon;
    return {};
}

/// Approves or rejects the note and links it to its invoice. Returns the rejection.
QString kredktrl(Store& db, const WrittenNote& written, const ControlBasis& basis)
{
    Regning note = written.note;
    QString rejection = matchNote(db, note, written, basis);
    if (note.sumrefusjon.isZero())
        note.sumrefusjon = smallestCredit;
    db.execute("UPDATE regning SET sumrefusjon = ?, godkjent = ? WHERE oppgjoerid = ? AND lopenr = ?", note.sumrefusjon,
               rejection.isEmpty(), note.oppgjoerid, note.lopenr);
    Kredit link = newLink(note, written.credited, basis.today);
    link.foroppgjoer = written.reusedBy.oppgjoerid;
    link.forlopenr = written.reusedBy.lopenr;
    db.insert(link);
    if (rejection.isEmpty())
        renewCreditedFlag(db, written.credited);
    return rejection;
}

/// Tests the credit settlement and then the note. Returns the rejection.
QString tamb4255(TAMBUApp& goApp, const WrittenNote& written)
{
    const ControlBasis basis = {goApp.gcVariant, goApp.today()};
    const SettlementFindings findings = checkCreditSettlement(written.settlement, basis);
    if (findings.rejections.isEmpty())
        return kredktrl(goApp.db(), written, basis);
    invalidateRejected(goApp, written.settlement.oppgjoerid);
    return findings.rejectionText();
}

/// Writes and tests the note in one commit, under the lock of its settlement. Without that lock the note is written
/// only into `untestedIn`, a settlement that the caller has waited for in vain.
OrRefusal<WrittenNote> writeAndTest(TAMBUApp& goApp, InvoiceKey credited, CreditType type, InvoiceKey reusedBy,
                                    int untestedIn)
{
    return goApp.db().transaction([&] {
        OrRefusal<WrittenNote> outcome = writeNote(goApp, credited, type);
        if (auto* const written = std::get_if<WrittenNote>(&outcome)) {
            written->reusedBy = reusedBy;
            const int oppgjoerid = written->settlement.oppgjoerid;
            written->lock = goApp.locks().lockSettlementIfFree(oppgjoerid);
            if (written->lock)
                written->rejection = tamb4255(goApp, *written);
            else if (oppgjoerid != untestedIn)
                throw SettlementIsHeld{oppgjoerid};
        }
        return outcome;
    });
}

/// Whoever holds the open credit settlement may be invalidating it, and lets go of it a moment later. So the note waits
/// for the lock, and the settlement is chosen again under it. An automatic credit, which is never left untested, is not
/// made when the wait is in vain.
OrRefusal<WrittenNote> credit(TAMBUApp& goApp, InvoiceKey credited, CreditType type, InvoiceKey reusedBy)
{
    int untestedIn = 0;
    for (RecordLock awaited;;) {
        try {
            return writeAndTest(goApp, credited, type, reusedBy, untestedIn);
        } catch (const SettlementIsHeld& held) {
            awaited = goApp.locks().lockSettlement(held.oppgjoerid);
            if (awaited)
                continue;
            if (type == CreditType::Automatic)
                return Refusal{heldByAnother};
            untestedIn = held.oppgjoerid;
        }
    }
}

void tell(TAMBUApp& goApp, const Refusal& refusal)
{
    if (refusal.fromCounter)
        goApp.ui().okmeld(refusal.reason);
    goApp.ui().okmeld("Kreditering kan ikke gjennomføres.", refusal.reason);
}

void tell(TAMBUApp& goApp, const WrittenNote& written)
{
    const QString& number = written.settlement.oppgjoernr;
    if (!written.lock) {
        goApp.ui().okmeld(heldByAnother, controlItLater, "Oppgjørsnummeret er " + number);
    } else if (!written.rejection.isEmpty()) {
        goApp.ui().okmeld("Krediteringen ble avvist. Velg oppgjøret, kjør",
                          "kontroll og hent oppgjørsrapp. for å\tfinne", "årsaken. Oppgjørsnummeret er " + number);
    } else {
        goApp.ui().okmeld("Regningen er kreditert. Krediteringen ligger i", "oppgjørsnr " + number + ". Kjør kontroll",
                          "på dette oppgjøret før det sendes " + goApp.gcHuxTekst);
    }
}

/// Why the credit note was rejected, to be told with the number of its settlement.
QString rejectionText(const Oppgjoer& settlement, const QString& rejection)
{
    return "Kreditering avvist, se oppgjør " + settlement.oppgjoernr + "  " + rejection;
}

} // namespace

CreditResult krediter(TAMBUApp& goApp, int oppgjoerid, int lopenr, CreditType type, InvoiceKey reusedBy)
{
    const InvoiceKey credited = {oppgjoerid, lopenr};
    OrRefusal<WrittenNote> outcome = credit(goApp, credited, type, reusedBy);
    if (type == CreditType::Manual)
        std::visit([&](const auto& what) { tell(goApp, what); }, outcome);
    if (const auto* const refusal = std::get_if<Refusal>(&outcome))
        return {false, refusal->reason};

    auto& written = std::get<WrittenNote>(outcome);
    if (written.lock)
        written.lock.keep();
    if (written.rejection.isEmpty())
        return {true, {}};
    return {true, rejectionText(written.settlement, written.rejection)};
}

std::optional<CreditResult> automaticCreditFor(TAMBUApp& goApp, InvoiceKey earlier, InvoiceKey reusedBy)
{
    Store& db = goApp.db();
    const auto link =
        db.find<Kredit>("WHERE kreditertoid = ? AND kreditertlopenr = ? AND foroppgjoer = ? AND forlopenr = ?",
                        earlier.oppgjoerid, earlier.lopenr, reusedBy.oppgjoerid, reusedBy.lopenr);
    const auto settlement = link ? findOppgjoer(db, link->kreditnotaoid) : std::nullopt;
    const auto note = settlement ? findRegning(db, link->kreditnotaoid, link->kreditnotalopenr) : std::nullopt;
    if (!note)
        return std::nullopt;
    if (note->godkjent)
        return CreditResult{true, {}};
    // The note is judged again as it was, since a rejection is stored in no report.
    Regning judged = *note;
    const QString rejection = matchNote(db, judged, {*settlement, *note, earlier}, {goApp.gcVariant, goApp.today()});
    return CreditResult{true, rejectionText(*settlement, rejection)};
}

} // namespace tambu
