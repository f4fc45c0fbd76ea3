/*
 * Moves a settlement to another department, another office or both, and reads where one belongs at
 * present. moveCurrentSettlement asks, takes the record lock and runs storeMove in a transaction;
 * storeMove checks the target and leaves the change of keys to moveToDepartment. Success and
 * refusal both come back as a text for the user. placementOf stands apart: it takes no lock and
 * does its reading in one snapshot.
 */
#include "admin/moving.h"

#include "admin/refusals.h"
#include "frame/counters.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Returns what to tell the user.
QString storeMove(TAMBUApp& goApp, int oppgjoerid, const Destination& destination)
{
    // Read again inside the transaction, since the settlement may have been deleted after the
    // screen was opened.
    const auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    if (!settlement)
        return refusal::settlementGone;

    QString outcome = "Oppgjøret er oppdatert.";
    const DepartmentKey& target = destination.department;
    // The settlement's own department counts as no move, so its number is not tried again and the
    // office can still change.
    if (!target.isEmpty() && target != DepartmentKey{settlement->orgnummer, settlement->avdelingsnr}) {
        if (!findAvdeling(goApp.db(), target.orgnummer, target.avdelingsnr))
            return refusal::departmentGone;
        const auto number = moveToDepartment(goApp, *settlement, target);
        // Both department refusals return before either UPDATE has run, so the office is left
        // unchanged as well.
        if (!number)
            return refusal::noFreeNumber;
        if (*number != settlement->oppgjoernr) {
            outcome += "\rOBS: Oppgjørsnummeret var opptatt og er derfor\rendret fra "
                + leftAligned(settlement->oppgjoernr, 9) + " til " + *number;
        }
    }
    if (!destination.trygdekontor.isEmpty())
        goApp.db().execute("UPDATE oppgjoer SET trygdekontor = ? WHERE oppgjoerid = ?", destination.trygdekontor,
                           oppgjoerid);
    return outcome;
}

} // namespace

std::optional<QString> moveToDepartment(TAMBUApp& goApp, const Oppgjoer& settlement, const DepartmentKey& target)
{
    const QString number = keptOrNewNumber(goApp, target.orgnummer, target.avdelingsnr, settlement.oppgjoernr);
    if (number.isEmpty())
        return std::nullopt;
    goApp.db().execute("UPDATE oppgjoer SET orgnummer = ?, avdelingsnr = ?, oppgjoernr = ? WHERE oppgjoerid = ?",
                       target.orgnummer, target.avdelingsnr, number, settlement.oppgjoerid);
    return number;
}

bool moveCurrentSettlement(TAMBUApp& goApp, const Destination& destination)
{
    Ui& ui = goApp.ui();
    if (destination.department.isEmpty() && destination.trygdekontor.isEmpty())
        return false;
    if (!ui.confirm("Bekreft at du vil endre Ortopedisk verksted og/eller HUX konotornr", "  Advarsel "))
        return false;

    // Taken once, so that the lock, the change and the reselection all concern the same
    // settlement.
    const int oppgjoerid = goApp.CurrOppgjoerId;
    // Lives to the end of the function and so outlasts the transaction.
    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    if (!lock) {
        ui.message(refusal::settlementInUse);
        return false;
    }
    ui.message(goApp.db().transaction([&] { return storeMove(goApp, oppgjoerid, destination); }));
    // Runs after a refusal from storeMove too. The result is then also true, so the move screen
    // closes.
    goApp.SettCurr(oppgjoerid);
    return true;
}

Placement placementOf(Store& db, int oppgjoerid)
{
    return db.snapshot([&]() -> Placement {
        const auto settlement = findOppgjoer(db, oppgjoerid);
        if (!settlement)
            return {};
        const auto workshop = findLeverandoer(db, settlement->orgnummer);
        // The name needs both the workshop and the department row. If either is missing, the
        // numbers are given without a name.
        const bool isRegistered = workshop && findAvdeling(db, settlement->orgnummer, settlement->avdelingsnr);
        const DepartmentChoice department = {settlement->orgnummer, settlement->avdelingsnr,
                                             isRegistered ? workshop->navn : QString()};
        const auto office = findTrkontor(db, settlement->trygdekontor);
        return {trimBlanks(department.text()), settlement->trygdekontor + (office ? u' ' + office->tknavn : QString())};
    });
}

} // namespace tambu
