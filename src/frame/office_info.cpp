/*
 * Keeps the office's own number, name and telephone in the settings row, and changes that row only
 * through changeSettings(), under its lock.
 */
#include "frame/office_info.h"

#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/text.h"

namespace tambu {

QString saveOfficeInfo(TAMBUApp& goApp, const OfficeInfo& info)
{
    // The first check that fails decides the message, and nothing is stored.
    if (info.tknr.isEmpty())
        return "Kontornummer ikke utfylt";
    if (!findTrkontor(goApp.db(), info.tknr))
        return "Ugyldig kontornummer";
    if (info.tknavn.isEmpty())
        return "Navn ikke utfylt";
    if (info.tktelefon.isEmpty())
        return "Telefonnummer ikke utfylt";
    if (!isDigits(info.tktelefon))
        return "Ugyldig telefonnummer";

    changeSettings(goApp, [&] {
        goApp.db().execute("UPDATE oppsett SET tknr = ?, tknavn = ?, tktelefon = ?", info.tknr, info.tknavn,
                           info.tktelefon);
    });
    return {};
}

void adoptOfficeName(TAMBUApp& goApp)
{
    const Oppsett settings = readOppsett(goApp.db());
    if (!goApp.glHuxStartet || settings.huxinit)
        return;
    // The name and huxinit are set in one statement, so the name is adopted once. If the number is
    // not in the table, huxinit stays unset and the next call tries again.
    if (const auto office = findTrkontor(goApp.db(), settings.tknr))
        changeSettings(goApp,
                       [&] { goApp.db().execute("UPDATE oppsett SET tknavn = ?, huxinit = 1", office->tknavn); });
}

} // namespace tambu
