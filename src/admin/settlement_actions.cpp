#include "admin/settlement_actions.h"

#include "admin/refusals.h"
#include "control/credit/credited_flags.h"

#include <QScopeGuard>

namespace tambu {
namespace {

bool confirmsValidityChange(Ui& ui, bool ugyldig)
{
    const auto ask = [&](const QString& text) {
        return ui.messageBox(
            {.text = text, .buttons = MessageBox::Buttons::OkCancel, .questionIcon = true, .secondIsDefault = true});
    };
    if (ugyldig)
        return ask(" Bekreft at oppgjør skal merkes som ugyldig");
    return ask(" Bekreft at oppgjør skal merkes som gyldig igjen")
        && ask(" Er du helt sikker på at oppgjør som er ugyldig skal merkes som GYLDIG igjen ?");
}

/// A control that rejects a settlement as a whole empties its totals, and leaves the invoices' earlier verdicts.
bool hasUncountedInvoices(Store& db, int oppgjoerid)
{
    return db.value<bool>("SELECT 1 FROM oppgjoer JOIN regning USING (oppgjoerid)"
                          " WHERE oppgjoerid = ? AND antallavvist = antallregn AND godkjent",
                          oppgjoerid);
}

/// Returns the refusal, or an empty text.
QString storeValidity(TAMBUApp& goApp, int oppgjoerid, bool ugyldig)
{
    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    if (!lock)
        return refusal::settlementInUse;
    return goApp.db().transaction([&]() -> QString {
        if (goApp.db().execute("UPDATE oppgjoer SET ugyldig = ? WHERE oppgjoerid = ?", ugyldig, oppgjoerid) == 0)
            return refusal::settlementGone;
        kredugyl(goApp, oppgjoerid, ugyldig);
        if (!ugyldig && hasUncountedInvoices(goApp.db(), oppgjoerid))
            demandNewControl(goApp.db(), oppgjoerid);
        return {};
    });
}

} // namespace

bool chooseSettlement(TAMBUApp& goApp, int oppgjoerid)
{
    goApp.locks().releaseAll();
    // The status strip names the settlement that is being waited for, until it is refused.
    goApp.SettCurr(oppgjoerid);
    auto noneCurrent = qScopeGuard([&] { goApp.SettCurr(0); });
    RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    if (!lock) {
        goApp.ui().message("OBS: Oppgjøret er opptatt av annen bruker. Prøv igjen senere");
        return false;
    }
    // Read under the lock, since whoever had the settlement may have moved or deleted it.
    const auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    if (!settlement) {
        goApp.ui().message("Oppgjøret finnes ikke lenger.");
        return false;
    }
    noneCurrent.dismiss();
    goApp.SettCurr(oppgjoerid);
    lock.keep();
    if (settlement->ugyldig)
        goApp.ui().message("OBS: Du valgte et ugyldiggjort oppgjør!");
    return true;
}

void handToApproval(TAMBUApp& goApp, const std::vector<int>& oppgjoerids, const std::function<void()>& approve)
{
    const auto release = qScopeGuard([&] { goApp.locks().releaseAll(); });
    // Kept rather than scoped, so that the approval screen can let go of them early.
    const auto hold = [&](int oppgjoerid) {
        RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
        lock.keep();
        return lock && findOppgjoer(goApp.db(), oppgjoerid);
    };
    if (std::ranges::all_of(oppgjoerids, hold))
        approve();
    else
        goApp.ui().message(refusal::settlementInUse);
}

bool changeValidity(TAMBUApp& goApp, int oppgjoerid, bool ugyldig)
{
    if (goApp.BareLese) {
        goApp.ui().message("Du har ikke tilgang til å ugyldiggjøre oppgjør.");
        return false;
    }
    if (!confirmsValidityChange(goApp.ui(), ugyldig))
        return false;
    const QString refused = storeValidity(goApp, oppgjoerid, ugyldig);
    if (!refused.isEmpty())
        goApp.ui().message(refused);
    return refused.isEmpty();
}

} // namespace tambu
