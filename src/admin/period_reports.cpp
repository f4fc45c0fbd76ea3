/*
 * Checks a typed period and makes the control report of every matching settlement in a department.
 * reportOnPeriod takes the period as it is, so reportPeriodFault has to be run first. Each
 * settlement is made current in turn, because tamb4110 is given no id.
 */
#include "admin/period_reports.h"

#include "frame/error_handler.h"
#include "platform/text.h"

namespace tambu {

QString reportPeriodFault(const QString& typed, QDate today)
{
    const QString period = trimBlanks(typed);
    if (period.isEmpty())
        return "Ingen periode valgt";
    if (period.size() != 6)
        return "Feil format på periode. Formatet er ååååmm.";
    // The length is known to be six here, so year and month do not overlap: "202413" gives 2024
    // and 13, and falls on the month.
    if (const auto year = leadingNumber(period.left(4)); year < 2000 || year > today.year())
        return "Årstall i perioden er ugyldig. Kan ikke være før 2000 og frem i tid";
    if (const auto month = leadingNumber(period.right(2)); month < 1 || month > 12)
        return "Måned i periode er ugyldig. Må være mellom 1 og 12.";
    return {};
}

void reportOnPeriod(TAMBUApp& goApp, const DepartmentKey& department, const QString& period, Output output,
                    const PrintHooks& hooks)
{
    const auto ids = goApp.db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ? "
                                           "AND kontrollert AND NOT ugyldig AND substr(oppgjoernr, 1, 6) = ? "
                                           "ORDER BY oppgjoernr",
                                           department.orgnummer, department.avdelingsnr, period);
    if (ids.empty() || department.isEmpty()) {
        goApp.ui().okmeld("Ingen aktuelle oppgjør funnet");
        return;
    }

    const int previous = goApp.CurrOppgjoerId;
    for (const int id : ids) {
        // One attempt for each settlement, so that a failing report does not take the remaining
        // ones with it.
        attempt(goApp, [&] {
            goApp.SettCurr(id);
            tamb4110(goApp, hooks, output);
        });
    }
    goApp.SettCurr(previous);
}

} // namespace tambu
