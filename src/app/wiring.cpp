/*
 * Connects the menus and the start to procedures in several folders. The hooks made here are
 * handed to the automatic run and the control, which call back through them, and the small
 * procedures below supply the current settlement as argument.
 */
#include "app/wiring.h"

#include "admin/screens/report_screen.h"
#include "admin/screens/workshop_register.h"
#include "control/reports/prints.h"
#include "control/rules/settlement_control.h"
#include "exchange/office_receipt.h"
#include "exchange/receipt_reader.h"
#include "exchange/receipt_upload.h"
#include "exchange/screens/approval_screen.h"
#include "exchange/screens/file_choice.h"
#include "exchange/send_file_name.h"
#include "frame/office_info.h"
#include "platform/files.h"

namespace tambu {
namespace {

// The hook holds a reference to goApp, so it must not outlive it.
ControlHooks controlHooks(TAMBUApp& goApp)
{
    return {.tamb5010 = [&goApp](const DepartmentKey& department) { tamb5010(goApp, department); }};
}

} // namespace

RunHooks runHooks(TAMBUApp& goApp)
{
    return {
        .control = controlHooks(goApp),
        .respons = respons,
        .ftpsend = [](TAMBUApp& app) { ftpsend(app); },
        .tamb4220 = tamb4220,
    };
}

void runStepsBeforeMenu(TAMBUApp& goApp)
{
    if (goApp.isWorkshop()) {
        removeForsakenSendFileNames(goApp);
        lesmeld(goApp);
    } else {
        adoptOfficeName(goApp);
    }
}

// Sends at once what already lies in DirUtOk when a local office starts; with an empty folder, or
// in another edition, nothing happens.
void runStepsAfterMenu(TAMBUApp& goApp)
{
    if (goApp.isLocalOffice() && !listFiles(goApp.DirUtOk).empty())
        ftpsend(goApp);
}

// Expects a current settlement, which the menu condition sees to.
void controlCurrentSettlement(TAMBUApp& goApp)
{
    tamb4250(goApp, goApp.CurrOppgjoerId, ControlMode::Interactive, controlHooks(goApp));
}

void approveCurrentSettlement(TAMBUApp& goApp)
{
    tamb4310(goApp, {goApp.CurrOppgjoerId});
}

void showControlReport(TAMBUApp& goApp)
{
    tamb4110(goApp, {tamb4130});
}

void openForOutdatedInvoices(TAMBUApp& goApp)
{
    Ui& ui = goApp.ui();
    // Declining leaves everything as it was.
    if (!ui.blm0050({"Du kan normalt ikke sende oppgjør", "som inneholder regninger som er eldre enn 6 måneder."}))
        return;
    ui.okmeld("OBS: du har nå åpnet for kontroll og innsending av regninger",
              "som er eldre enn 6 måneder. Slike oppgjør kan bare sendes inn", "hvis det er avklart med HUX");
    ui.okmeld("OBS: når du er ferdig å kontrollere og sende oppgjør der",
              "HUX har akseptert at det sendes foreldede regninger,",
              "avslutt TAMBU og start på nytt for normal kontroll.");
    // Nothing here sets the flag back, which is why the user is told to restart for normal
    // control.
    goApp.Foreldede = true;
    ui.showBannerWarning("OBS: du har åpnet for kontroll og sending av foreldede regninger.");
}

} // namespace tambu
