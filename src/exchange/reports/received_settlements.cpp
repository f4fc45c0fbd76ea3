/*
 * Turns a finished ReceivedOverview into two report tables and one spreadsheet, without reading
 * the database. All three take their columns from the months in the overview, and depend on each
 * counted row holding one number for each of those months, in the same order. The first report
 * carries the counts with totals, the second lists the workshops without deliveries, and the sheet
 * puts both groups under common headings.
 */
#include "exchange/reports/received_settlements.h"

#include "platform/text.h"

#include <numeric>

namespace tambu {
namespace {

QString subtitleOf(const OverviewRequest& request)
{
    const QString type = request.oppgjvalg == SettlementType::Normal ? "bare normaloppgjør"
        : request.oppgjvalg == SettlementType::Credit                ? "bare kredittoppgjør"
                                                                     : "normale oppgjør og kredittoppgjør";
    QString subtitle = "Oppgjørsperiode " + request.fraoppgj + " – " + request.tiloppgj + ", " + type;
    if (!request.department.isEmpty())
        subtitle += ", bare avdeling " + request.department.orgnummer + '/' + request.department.avdelingsnr;
    return subtitle;
}

// Appends the counts and then their sum to the leading cells. Counts of 2, 0 and 3 add the cells
// 2, 0, 3 and 5, which fits one column a month plus "Sum".
Report::Row countRow(QStringList cells, const std::vector<int>& counts, bool isTotal = false)
{
    for (const int count : counts)
        cells << QString::number(count);
    cells << QString::number(std::accumulate(counts.begin(), counts.end(), 0));
    return {cells, isTotal};
}

/// "Okt2025"
QString columnName(QDate month)
{
    static const QStringList names = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun",
                                      "Jul", "Aug", "Sep", "Okt", "Nov", "Des"};
    // QDate numbers the months from 1 and the list from 0, so October, month 10, takes the name at
    // index 9.
    return names[month.month() - 1] + QString::number(month.year());
}

} // namespace

Report tamr4330(const ReceivedOverview& overview)
{
    Report::Table table{{}, {{"Org.nr/avd."}, {"Ortopedisk verksted"}}, {}};
    for (const QDate month : overview.oppgjper)
        table.columns.push_back({periodOf(month), true});
    table.columns.push_back({"Sum", true});

    // One running total for each month, starting at zero.
    std::vector<int> totals(overview.oppgjper.size());
    for (const OverviewRow& row : overview.tmpcurs) {
        table.rows.push_back(countRow({row.leverandor(), row.leverandornavn()}, row.ant));
        // Adds the row to the totals in place. It walks the length of the totals, so a row with
        // fewer counts than there are months would be read past its end.
        std::transform(totals.begin(), totals.end(), row.ant.begin(), totals.begin(), std::plus());
    }
    // Passes through countRow() like the others, so its last cell is the sum over all departments
    // and months.
    table.rows.push_back(countRow({"Sum", ""}, totals, true));

    Report report{.layout = "tamr4330",
                  .title = "Oversikt mottatte oppgjør",
                  .subtitle = subtitleOf(overview.request),
                  .landscape = true,
                  .blocks = {table,
                             Report::Fields{{},
                                            {{"Verksteder med oppgjør", QString::number(overview.antsh)},
                                             {"Avdelinger med oppgjør", QString::number(overview.antpk)}}}}};
    // Periods have the form YYYYMM, so comparing them as text follows the calendar. For 202410 to
    // 202512 the last month counted is 202509, and the note is added; for 202501 to 202512 it is
    // not. The list of months must not be empty.
    if (periodOf(overview.oppgjper.back()) < overview.request.tiloppgj)
        report.blocks.emplace_back(Report::Paragraph{"Bare de tolv første månedene i perioden er talt opp."});
    return report;
}

Report tamr4331(const ReceivedOverview& overview)
{
    Report::Table table{{}, {{"Org.nr/avd."}, {"Ortopedisk verksted"}}, {}};
    for (const OverviewRow& row : overview.tmpcurs5)
        table.rows.push_back({{row.leverandor(), row.leverandornavn()}});
    // The number of rows is the number of workshops, because tmpcurs5 holds one department of
    // each.
    table.rows.push_back({{"Antall verksteder", QString::number(overview.tmpcurs5.size())}, true});
    return {.layout = "tamr4331",
            .title = "Verksteder uten mottatte oppgjør",
            .subtitle = subtitleOf(overview.request),
            .blocks = {table}};
}

Spreadsheet receivedSpreadsheet(const ReceivedOverview& overview)
{
    Spreadsheet sheet{{"orgnummer", "avdelingsnr"}};
    for (const QDate month : overview.oppgjper)
        sheet.headings << columnName(month);
    sheet.headings << "navn"
                   << "avdelingsnavn";

    for (const OverviewRow& row : overview.tmpcurs) {
        auto& cells = sheet.rows.emplace_back();
        cells = {row.orgnummer, row.avdelingsnr};
        cells.insert(cells.end(), row.ant.begin(), row.ant.end());
        cells.insert(cells.end(), {row.navn, row.avdelingsnavn});
    }
    for (const OverviewRow& row : overview.tmpcurs5) {
        // Blank cells stand in for the department number and the months, so that the name lands
        // under "navn". With twelve months the row starts with fourteen cells, the first gets the
        // orgnummer, and the name becomes the fifteenth.
        auto& cells = sheet.rows.emplace_back(2 + overview.oppgjper.size());
        cells.front() = row.orgnummer;
        cells.emplace_back(row.navn);
    }
    return sheet;
}

} // namespace tambu
