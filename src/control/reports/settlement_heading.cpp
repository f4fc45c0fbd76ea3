/*
 * Builds heading parts from the Curr members of goApp, so they describe whichever settlement is
 * current at the call, and the caller must have set it.
 */
#include "control/reports/settlement_heading.h"

namespace tambu {

QString settlementSubtitle(const blmapp& goApp)
{
    return "Oppgjør " + goApp.CurrOppgjoerNr + "  ·  " + goApp.CurrLeverandoerNavn;
}

Report::Fields currentWorkshopFields(const blmapp& goApp)
{
    return {.fields = {{"Ortopedisk verksted", goApp.CurrLeverandoerNavn},
                       {"Avdeling", goApp.CurrAvdelingsNavn},
                       {"Organisasjonsnr", goApp.CurrOrgNummer},
                       {"Avdelingsnr", goApp.CurrAvdelingsNr}}};
}

} // namespace tambu
