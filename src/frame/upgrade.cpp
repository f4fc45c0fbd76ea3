/*
 * Upgrades the database when its stored version is lower than the program's. NyVersjn requires
 * sole use of the system, then consent, and only then starts the work, which Esc can cancel by an
 * exception thrown from the progress callback.
 */
#include "frame/upgrade.h"

#include "database/database_alone.h"
#include "database/schema.h"
#include "database/schema_history.h"
#include "frame/app.h"
#include "frame/error_handler.h"

namespace tambu {
namespace {

// Has no base class, so a handler for std::exception lets it pass on its way to NyVersjn.
struct UpgradeCancelled {};

bool userAgrees(TAMBUApp& goApp)
{
    // Consent is asked only at a workshop that has settlements stored.
    if (!goApp.isWorkshop() || !goApp.db().value<bool>("SELECT 1 FROM oppgjoer"))
        return true;
    return goApp.ui().messageBox({
        .text = "Du kjører en ny versjon for første gang, og databasen.\r"
                "må oppdateres. Det anbefales at du tar sikkerhetskopi før\r"
                "du fortsetter. Vil du fortsette?",
        .buttons = MessageBox::Buttons::YesNo,
        .secondIsDefault = true,
    });
}

void AvbrytDb(Ui& ui)
{
    ui.message("Oppdatering av databasen er avbrutt. \rDatabasen kan være ødelagt. Legg evt. tilbake sikkerhetskopi.");
}

void upgrade(TAMBUApp& goApp, int storedVersion)
{
    Ui& ui = goApp.ui();
    const WaitText wait(ui, "Vent litt, oppdatering av databaseformat pågår...");
    JusterDb(goApp.DirData, storedVersion, [&] {
        ui.keepAlive();
        if (ui.escapePressed())
            throw UpgradeCancelled();
    });
}

} // namespace

bool NyVersjn(TAMBUApp& goApp)
{
    const int storedVersion = goApp.db().value<int>("SELECT dbversjon FROM oppsett");
    if (storedVersion >= schemaVersion)
        return true;

    // Stays in scope until the function returns, and so covers both the question and the upgrade.
    const DatabaseAlone alone(goApp.locks());
    if (!alone) {
        goApp.ui().message("Du kjører en ny versjon for første gang\r"
                           "og må være alene på systemet for å få\r"
                           "oppdatert databasen. Prøv om igjen alene.");
        return false;
    }
    if (!userAgrees(goApp))
        return false;

    // Otherwise an Esc pressed earlier would cancel the upgrade at its first callback.
    goApp.ui().discardKeys();
    try {
        return attempt(goApp, [&] { upgrade(goApp, storedVersion); });
    } catch (const UpgradeCancelled&) {
        // By now the unwinding has destroyed the wait text.
        AvbrytDb(goApp.ui());
        return false;
    }
}

} // namespace tambu
