/*
 * Deletes settlements in two ways. A list of ids is handled one settlement at a time: each is
 * judged, locked, read again and deleted in a transaction of its own. A period is searched by the
 * retention rule and deleted as a whole, under one lock and in one transaction. Both ways end in
 * deleteWithContents, and both look again once they hold the lock, because what was found before
 * it may have changed.
 */
#include "admin/deletion.h"

#include "frame/error_handler.h"
#include "frame/logs.h"
#include "frame/settlement_conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

// Takes the rows that hang on the settlement first and the settlement itself last. deleteExpired
// calls this inside its own transaction, so it has to work nested as well as alone.
void deleteWithContents(Store& db, int oppgjoerid)
{
    db.transaction([&] {
        for (const std::string table : {Varelinj::table, Regning::table, Oppgjrapp::table, Oppgjoer::table})
            db.execute("DELETE FROM " + table + " WHERE oppgjoerid = ?", oppgjoerid);
    });
}

/// The later of the period's first day and the day of sending. A settlement that has neither counts as old.
QDate ageDateOf(const Oppgjoer& settlement, QDate today)
{
    // QDate orders an invalid date before every valid one, so a missing date loses to the other.
    // Period 202403 sent on 10 April 2024 gives 10 April; the same period unsent gives 1 March.
    const QDate latest = std::max(parseCompactDate(settlement.period() + "01"), settlement.senddato);
    // Ten years back is past the age limit as long as MinAntMndrSlett is below 120.
    return latest.isValid() ? latest : today.addMonths(-120);
}

bool mayBeDeleted(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // Strictly older: with a limit of 6 months on 15 September 2024, a settlement dated 14 March
    // passes and one dated 15 March goes on to the edition's own rule.
    if (ageDateOf(settlement, goApp.today()) < goApp.today().addMonths(-goApp.MinAntMndrSlett))
        return true;
    if (goApp.isWorkshop())
        return settlement.ugyldig && settlement.sendtstatus.isEmpty();
    // The question comes up at the head office alone; the remaining edition gets a plain no for a
    // settlement that is too young.
    return goApp.isHeadOffice()
        && goApp.ui().messageBox({
            .text = "Oppgjør " + leftAligned(settlement.oppgjoernr, 9) + " er yngre enn "
                + rightAligned(goApp.MinAntMndrSlett, 2) + " måneder. Skal oppgjøret likevel slettes?",
            .buttons = MessageBox::Buttons::YesNo,
            .questionIcon = true,
        });
}

bool deleteIfAllowed(TAMBUApp& goApp, int oppgjoerid)
{
    // Judged as it is now: it may have been sent, or made valid again, since it was listed.
    const auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    // Already gone, so it is neither reported nor counted.
    if (!settlement)
        return false;
    const QString name = "Oppgjør " + leftAligned(settlement->oppgjoernr, 9);
    if (!mayBeDeleted(goApp, *settlement)) {
        goApp.ui().message(name + " fyller ikke vilkårene for å kunne slettes.");
        return false;
    }
    // Locked after the judging, so that the lock is not held while the user considers the
    // question. A settlement deleted in the meantime also fails the comparison below, since an
    // empty result differs from a filled one.
    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    // Whoever had it while we asked or waited may have changed what it was judged by.
    if (!lock || findOppgjoer(goApp.db(), oppgjoerid) != settlement) {
        goApp.ui().message(name + " kan ikke slettes - ikke tilgang. Opptatt av annen bruker.");
        return false;
    }
    deleteWithContents(goApp.db(), oppgjoerid);
    goApp.locks().releaseAll();
    return true;
}

bool isPeriod(const QString& text)
{
    const std::int64_t century = leadingNumber(text.left(2));
    const std::int64_t month = leadingNumber(text.right(2));
    return text.size() == 6 && (century == 19 || century == 20) && month >= 1 && month <= 12;
}

// Uses fixed ages and the sending date alone, unlike mayBeDeleted, which goes by MinAntMndrSlett
// and the period too. A NULL senddato never satisfies the comparison, so such a row can be
// selected by backupok but not by age.
void addRetentionRule(Conditions& conditions, const TAMBUApp& goApp)
{
    if (goApp.isWorkshop())
        conditions.add("senddato < ? AND substr(sendtstatus, 4, 2) <> 'XX'", goApp.today().addMonths(-12));
    else
        conditions.add("senddato < ? OR backupok", goApp.today().addMonths(goApp.isLocalOffice() ? -120 : -36));
}

// Carries the keys along because the log entry is written after the row is deleted.
struct Expired {
    int oppgjoerid;
    QString orgnummer;
    QString avdelingsnr;
};

std::vector<Expired> findExpired(TAMBUApp& goApp, const MassDeletion& selection)
{
    Conditions conditions;
    // An empty first period leaves the range open downwards; otherwise both ends are the same
    // period.
    addPeriods(conditions, selection.includesOlder ? QString() : selection.period, selection.period);
    addRetentionRule(conditions, goApp);
    if (selection.onlyInvalid)
        conditions.add("ugyldig");
    auto expired = queryInSlices<Expired>(goApp.db(), "SELECT oppgjoerid, orgnummer, avdelingsnr FROM oppgjoer o",
                                          settlementRange(selection.department), conditions);
    std::ranges::stable_sort(expired, {}, &Expired::oppgjoerid);
    return expired;
}

/// The number deleted; nothing when another user holds a settlement.
std::optional<std::size_t> deleteExpired(TAMBUApp& goApp, const MassDeletion& selection)
{
    // Spares the lock on all settlements when there is nothing to delete.
    if (findExpired(goApp, selection).empty())
        return 0;
    const RecordLock lock = goApp.locks().lockAllSettlements();
    if (!lock)
        return std::nullopt;
    return goApp.db().transaction([&] {
        // Searched again under the lock; the first result served only to tell whether there was
        // work.
        const std::vector<Expired> expired = findExpired(goApp, selection);
        for (const Expired& settlement : expired) {
            deleteWithContents(goApp.db(), settlement.oppgjoerid);
            loggpgm(
                goApp,
                {"Slettet oppgjør", "Slettet", settlement.oppgjoerid, settlement.orgnummer, settlement.avdelingsnr});
            goApp.ui().keepAlive();
        }
        return expired.size();
    });
}

} // namespace

bool deleteSettlements(TAMBUApp& goApp, const std::vector<int>& oppgjoerids)
{
    if (!goApp.ui().confirm("Vil du slette " + QString::number(oppgjoerids.size()) + " oppgjør ?"))
        return false;
    int deleted = 0;
    // Those already deleted stay deleted if a later one fails, as no transaction spans the list.
    for (const int oppgjoerid : oppgjoerids)
        attempt(goApp, [&] { deleted += deleteIfAllowed(goApp, oppgjoerid) ? 1 : 0; });
    if (deleted > 0)
        goApp.ui().message(QString::number(deleted) + " oppgjør slettet");
    return true;
}

void deletePeriod(TAMBUApp& goApp, const MassDeletion& selection)
{
    Ui& ui = goApp.ui();
    if (!isPeriod(selection.period)) {
        ui.message("Periode er ugyldig.", " Feil i input");
        return;
    }
    if (goApp.isWorkshop()
        && !ui.confirm("Bekreft at du tatt varig backup (tape/CD-ROM el.) av data du vil slette.", " Advarsel ! "))
        return;

    const auto deleted = deleteExpired(goApp, selection);
    if (!deleted)
        ui.message("Kunne ikke fjerne oppgjør da andre bruker databasen", " Advarsel ");
    else if (*deleted == 0)
        ui.message("Ingen oppgjør for oppgitt periode funnet som kunne slettes jfr \"Sletteregler\".");
    else
        ui.message(QString::number(*deleted) + " oppgjør for oppgitt periode fjernet.");
}

} // namespace tambu
