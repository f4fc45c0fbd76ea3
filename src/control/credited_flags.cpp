/*
 * Keeps the `kreditert` flag of credited invoices in step with the settlement that holds the
 * credit notes. kredugyl() first switches that settlement's links in `kredit`, then goes through
 * them and sets or clears the flag on the invoices they point to, with a log entry for each one.
 * The two queries at the top pick the links to pass over, and they see the links as already
 * switched. invalidateRejected() puts the settlement's own mark and this follow-up into one
 * transaction.
 */
#include "control/credited_flags.h"

#include "frame/app.h"
#include "frame/logs.h"

namespace tambu {
namespace {

bool noteIsApproved(Store& db, const Kredit& link)
{
    return db.value<bool>("SELECT godkjent FROM regning WHERE oppgjoerid = ? AND lopenr = ?", link.kreditnotaoid,
                          link.kreditnotalopenr);
}

bool isStillCredited(Store& db, const Kredit& link)
{
    return db.value<bool>("SELECT 1 FROM kredit k"
                          " JOIN regning n ON n.oppgjoerid = k.kreditnotaoid AND n.lopenr = k.kreditnotalopenr"
                          " WHERE k.kreditertoid = ? AND k.kreditertlopenr = ? AND NOT k.ugyldig AND n.godkjent",
                          link.kreditertoid, link.kreditertlopenr);
}

} // namespace

void demandNewControl(Store& db, int oppgjoerid)
{
    // The last condition leaves a row alone that already awaits control.
    db.execute("UPDATE oppgjoer SET kontrollert = 0 WHERE oppgjoerid = ? AND kontrollert", oppgjoerid);
}

void kredugyl(TAMBUApp& goApp, int oppgjoerid, bool ugyldig)
{
    Store& db = goApp.db();
    db.transaction([&] {
        // Has to run before the loop: when the settlement becomes invalid, its own links then no
        // longer count in isStillCredited(), which finds only those of other notes. Without links
        // there is nothing to follow up.
        if (db.execute("UPDATE kredit SET ugyldig = ? WHERE kreditnotaoid = ?", ugyldig, oppgjoerid) == 0)
            return;
        const Oppgjoer settlement = findOppgjoer(db, oppgjoerid).value_or(Oppgjoer());
        const auto links =
            db.select<Kredit>("WHERE kreditnotaoid = ? ORDER BY kreditertoid, kreditertlopenr, rowid", oppgjoerid);
        for (const Kredit& link : links) {
            // An invoice credited from settlements 20 and 21 keeps its flag when 20 becomes
            // invalid, because the link from 21 still holds. In the other direction the link's own
            // note is asked, as an unapproved note credits nothing.
            if (ugyldig ? isStillCredited(db, link) : !noteIsApproved(db, link))
                continue;
            db.execute("UPDATE regning SET kreditert = ? WHERE oppgjoerid = ? AND lopenr = ?", !ugyldig,
                       link.kreditertoid, link.kreditertlopenr);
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
    goApp.db().execute("UPDATE oppgjoer SET ugyldig = 1, ugyldigkommentar = ?, ugyldigdato = ? WHERE oppgjoerid = ?",
                       comment, goApp.today(), oppgjoerid);
}

void invalidateRejected(TAMBUApp& goApp, int oppgjoerid)
{
    goApp.db().transaction([&] {
        markInvalid(goApp, oppgjoerid, "Automatisk v/feil i oppgjør");
        kredugyl(goApp, oppgjoerid, true);
    });
}

} // namespace tambu
