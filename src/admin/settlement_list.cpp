/*
 * Reads the rows of the chooser's list and the error texts of a settlement's receipts. The
 * database narrows the rows by department, period and validity. The send state is tested
 * afterwards, row by row, in matchesSendFilter(), since it compares trimmed and padded forms of
 * the state.
 */
#include "admin/settlement_list.h"

#include "database/countries.h"
#include "frame/settlement_conditions.h"
#include "platform/text.h"

namespace tambu {
namespace {

// Starts from aksept_del1 and adds one column for each country with its own approval. Joined by "
// OR " the result tells whether some part is approved, by " AND " whether all are.
std::string approvalFlagsJoinedBy(const std::string& connective)
{
    std::string expression = "aksept_del1";
    for (const Country& country : countries) {
        if (country.hasOwnApproval())
            expression += connective + FieldInfo{"aksept_", 0, country.code}.column();
    }
    return expression;
}

} // namespace

std::vector<ListedSettlement> listSettlements(Store& db, const SettlementFilter& filter)
{
    Conditions conditions;
    addPeriods(conditions, filter.periodFrom, filter.periodTo);
    if (!filter.includesInvalid)
        conditions.add("NOT ugyldig");

    // The columns stand in the order of the fields of ListedSettlement; a change to one needs the
    // same change in the other.
    const std::string columns = "oppgjoerid, orgnummer, avdelingsnr,"
                                " (SELECT navn FROM leverandoer WHERE orgnummer = o.orgnummer), oppgjoernr,"
                                " antallregn, antallgodkjent, sumdel1 + sumdel2, sendtstatus, ugyldig, fakturanr, "
        + approvalFlagsJoinedBy(" OR ") + ", " + approvalFlagsJoinedBy(" AND ");
    auto rows = queryInSlices<ListedSettlement>(db, "SELECT " + columns + " FROM oppgjoer o",
                                                settlementRange(filter.department), conditions);
    std::erase_if(rows, [&](const auto& row) { return !matchesSendFilter(row.sendtstatus, filter.sendState); });
    std::ranges::stable_sort(rows, {}, &ListedSettlement::oppgjoerid);
    return rows;
}

bool matchesSendFilter(const QString& sendtstatus, const QString& filter)
{
    // A beginning or a whole state is compared with the state filled out to five positions, an
    // ending with the state cut after its last non-blank. So "*-" finds "AB-   ", although blanks
    // follow the minus.
    const QStringView reached = withoutTrailingBlanks(sendtstatus);
    const QString allPositions = leftAligned(sendtstatus, 5);
    if (filter.isEmpty())
        return true;
    if (filter.endsWith(u'*'))
        return allPositions.startsWith(filter.chopped(1));
    if (filter.startsWith(u'*'))
        return reached.endsWith(filter.mid(1));
    if (filter == u"NEI")
        return reached.isEmpty();
    if (filter == u"FEIL")
        return reached.endsWith(u'-');
    // Only the state is put in capitals, so the filter must come in capitals and with its trailing
    // blanks.
    return uppern(allPositions) == filter;
}

QStringList ediMessageLines(Store& db, int oppgjoerid)
{
    const auto text = db.value<QString>("SELECT edimelding FROM oppgjoer WHERE oppgjoerid = ?", oppgjoerid);
    return text.isEmpty() ? QStringList() : splitLines(text);
}

} // namespace tambu
