/*
 * Stores approvals of settlements and finds those that still lack one. recordPartOne and
 * recordCountry build a stamp of answer, user and day, and hand changeApprovals a function that
 * sets it in the freshly read row. A false or empty result from them means that nothing was
 * stored. The searches only read; approvalSearchError checks the input that
 * settlementsAwaitingApproval then uses unchecked.
 */
#include "exchange/approvals.h"

#include "frame/error_handler.h"
#include "platform/conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Changes the row as it is stored now, so that what another workstation has approved meanwhile survives.
bool changeApprovals(TAMBUApp& goApp, int oppgjoerid, const std::function<void(Oppgjoer&)>& change)
{
    if (goApp.BareLese)
        return false;
    bool stored = false;
    changeSettlement(goApp, oppgjoerid, [&] {
        auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
        stored = settlement.has_value();
        if (!stored)
            return;
        change(*settlement);
        goApp.db().update(*settlement, "WHERE oppgjoerid = ?", oppgjoerid);
    });
    return stored;
}

bool followsPartOne(const Oppgjoer& settlement, std::size_t country)
{
    // True for a country with nothing of its own to approve: it is either outside part 2 for this
    // irladel1, or its sum is zero. One with an amount keeps its own answer.
    return countries[country].hasOwnApproval()
        && (!countries[country].isInPartTwo(settlement.irladel1) || settlement.sum[country].isZero());
}

} // namespace

std::optional<SettlementToApprove> findSettlementToApprove(Store& db, int oppgjoerid)
{
    // The lookups share one snapshot, so the names belong to the same state of the database as the
    // settlement.
    return db.snapshot([&]() -> std::optional<SettlementToApprove> {
        const auto row = findOppgjoer(db, oppgjoerid);
        if (!row)
            return std::nullopt;
        SettlementToApprove found{*row, row->trygdekontor, row->orgnummer + '/' + trimBlanks(row->avdelingsnr)};
        if (const auto office = findTrkontor(db, row->trygdekontor))
            found.office += ' ' + office->tknavn;
        if (const auto workshop = findLeverandoer(db, row->orgnummer))
            found.workshop += ' ' + trimBlanks(workshop->navn);
        if (const auto department = findAvdeling(db, row->orgnummer, row->avdelingsnr)) {
            found.workshop += ' ' + trimBlanks(department->avdelingsnavn);
            found.settlesDirectly = department->fradato.isValid();
        }
        return found;
    });
}

bool recordPartOne(TAMBUApp& goApp, int oppgjoerid, bool approved)
{
    const Approval stamp{approved, goApp.BrukerId, goApp.today()};
    return changeApprovals(goApp, oppgjoerid, [&](Oppgjoer& settlement) {
        settlement.del1 = stamp;
        for (std::size_t country = 0; country < countries.size(); ++country) {
            // A country that already has this answer keeps its earlier user and day. Withdrawing
            // part 1 thus puts no stamp on a country that was not approved.
            if (followsPartOne(settlement, country) && settlement.del2[country].aksept != approved)
                settlement.del2[country] = stamp;
        }
    });
}

std::optional<Approval> recordCountry(TAMBUApp& goApp, int oppgjoerid, std::size_t country, bool approved)
{
    const Approval stamp{approved, goApp.BrukerId, goApp.today()};
    if (!changeApprovals(goApp, oppgjoerid, [&](Oppgjoer& settlement) { settlement.del2.at(country) = stamp; }))
        return std::nullopt;
    return stamp;
}

QString approvalSearchError(const DepartmentKey& department, const QString& period, QDate today)
{
    if (period.isEmpty())
        return "Ingen periode valgt";
    if (department.orgnummer.isEmpty())
        return "Ortopedisk verksted er ikke valgt";
    // Exactly six characters make left(4) and right(2) the year and the month without overlap:
    // 202413 gives 2024 and 13, and fails on the month.
    if (period.size() != 6)
        return "Feil format på periode. Formatet er ååååmm.";
    if (const auto year = leadingNumber(period.left(4)); year < 2000 || year > today.year())
        return "Årstall i perioden er ugyldig. Kan ikke være før 2000 eller frem i tid";
    if (const auto month = leadingNumber(period.right(2)); month < 1 || month > 12)
        return "Måned i periode er ugyldig. Må være mellom 01 og 12.";
    return {};
}

std::vector<int> settlementsAwaitingApproval(Store& db, const DepartmentKey& department, const QString& period)
{
    Conditions conditions;
    conditions.add("orgnummer = ? AND avdelingsnr = ?", department.orgnummer, department.avdelingsnr);
    // Settlement numbers begin with the period, so 202403 finds 20240301.
    conditions.beginsWith("oppgjoernr", period);
    // A withdrawal also sets the date, so only a missing date tells a settlement not yet answered
    // from a withdrawn one.
    conditions.add("NOT ugyldig AND NOT aksept_del1 AND akseptdato_del1 IS NULL");
    return db.query<int>("SELECT oppgjoerid FROM oppgjoer " + conditions.where() + "ORDER BY oppgjoerid",
                         conditions.values());
}

} // namespace tambu
