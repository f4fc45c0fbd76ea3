/*
 * Keeps credit links, approvals of notes and the flags of credited invoices in step when a
 * settlement turns invalid or valid again. kredugyl changes the links first and then renews the
 * flag of each invoice they point to. On the way back to valid, an invoice may have gained another
 * note, so keepOneNote picks the one that stands and withdraws the rest. Settlements touched by
 * that contest lose their kontrollert mark.
 */
#include "control/credit/credited_flags.h"

#include "frame/app.h"
#include "frame/logs.h"

namespace tambu {
namespace {

bool noteIsApproved(Store& db, const Kredit& link)
{
    return db.value<bool>("SELECT godkjent FROM regning WHERE oppgjoerid = ? AND lopenr = ?", link.kreditnotaoid,
                          link.kreditnotalopenr);
}

/// Gives the note the verdict that its next control will give.
void withdraw(TAMBUApp& goApp, InvoiceKey note)
{
    // An office rejects nothing, and links a note that it cannot match to no invoice.
    goApp.db().execute(goApp.isWorkshop() ? "UPDATE regning SET godkjent = 0 WHERE oppgjoerid = ? AND lopenr = ?"
                                          : "UPDATE kredit SET kreditertoid = 0, kreditertlopenr = 0"
                                            " WHERE kreditnotaoid = ? AND kreditnotalopenr = ?",
                       note.oppgjoerid, note.lopenr);
    demandNewControl(goApp.db(), note.oppgjoerid);
}

/// A note that is valid again may find that its invoice has got another in the meantime.
void revive(TAMBUApp& goApp, const Kredit& link)
{
    const auto notes = standingNotes(goApp.db(), creditedBy(link));
    if (notes.size() <= 1)
        return;
    // Every unsent note in the contest gets its settlement controlled again, the kept one
    // included; withdraw alone would reach only the losers.
    for (const StandingNote& note : notes) {
        if (!note.isSent)
            demandNewControl(goApp.db(), note.key.oppgjoerid);
    }
    keepOneNote(goApp, link);
}

} // namespace

void demandNewControl(Store& db, int oppgjoerid)
{
    db.execute("UPDATE oppgjoer SET kontrollert = 0 WHERE oppgjoerid = ? AND kontrollert", oppgjoerid);
}

void keepOneNote(TAMBUApp& goApp, const Kredit& link)
{
    const auto notes = standingNotes(goApp.db(), creditedBy(link));
    // The pairs compare isSent first, then whether the note is another than the newcomer. With
    // both unsent, the newcomer's (false, false) loses to (false, true); a sent newcomer's (true,
    // false) beats an unsent (false, true); with both sent, the older note stays.
    const auto kept = std::ranges::max_element(
        notes, {}, [&](const StandingNote& note) { return std::pair(note.isSent, note.key != noteOf(link)); });
    // With no notes, kept is the end iterator, but then this loop never runs and nothing
    // dereferences it.
    for (const StandingNote& note : notes) {
        if (note.key != kept->key)
            withdraw(goApp, note.key);
    }
}

void kredugyl(TAMBUApp& goApp, int oppgjoerid, bool ugyldig)
{
    Store& db = goApp.db();
    db.transaction([&] {
        if (db.execute("UPDATE kredit SET ugyldig = ? WHERE kreditnotaoid = ?", ugyldig, oppgjoerid) == 0)
            return;
        const Oppgjoer settlement = findOppgjoer(db, oppgjoerid).value_or(Oppgjoer());
        const auto links =
            db.select<Kredit>("WHERE kreditnotaoid = ? ORDER BY kreditertoid, kreditertlopenr, rowid", oppgjoerid);
        for (const Kredit& link : links) {
            if (!ugyldig) {
                // An unapproved note credits nothing, so making its link valid again must not
                // touch the invoice's flag.
                if (!noteIsApproved(db, link))
                    continue;
                revive(goApp, link);
            }
            // The call stands first so that the flag is renewed in both directions; only the log
            // line below can be skipped.
            if (renewCreditedFlag(db, creditedBy(link)) && ugyldig)
                continue;
            loggpgm(goApp,
                    {
                        .kategori = ugyldig ? "Kred. opphevet" : "Kred. resatt",
                        .kommentar = ugyldig ? "Ved ugyldiggjøring av oppgjør" : "Ved gyldiggjøring av oppgjør",
                        .oppgjoerid = link.kreditertoid,
                        .orgnummer = settlement.orgnummer,
                        .avdelingsnr = settlement.avdelingsnr,
                        .lopenr = link.kreditertlopenr,
                    });
        }
    });
}

void markInvalid(TAMBUApp& goApp, int oppgjoerid, const QString& comment)
{
    Store& db = goApp.db();
    db.transaction([&] {
        db.execute("UPDATE oppgjoer SET ugyldig = 1, ugyldigkommentar = ?, ugyldigdato = ? WHERE oppgjoerid = ?",
                   comment, goApp.today(), oppgjoerid);
        // Run in the same transaction, so that no settlement is stored as invalid while its credit
        // notes still count.
        kredugyl(goApp, oppgjoerid, true);
    });
}

void invalidateRejected(TAMBUApp& goApp, int oppgjoerid)
{
    markInvalid(goApp, oppgjoerid, "Automatisk v/feil i oppgjør");
}

} // namespace tambu
