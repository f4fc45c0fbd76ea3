/*
 * Builds a report of two blocks: the workshop's fields, then a table of the invoices with a
 * closing sum row. The heading comes from the current settlement but the rows from the caller, so
 * both must concern the same settlement.
 */
#include "admin/reports/detail_report.h"

#include "control/reports/settlement_heading.h"
#include "platform/text.h"

namespace tambu {

Report tamr4510(const blmapp& goApp, const std::vector<Regning>& invoices)
{
    Report::Table table{
        {}, {{"Løpenr", true}, {"Fødselsnr"}, {"Navn"}, {"Regningsnr"}, {"Levert"}, {"Refusjon", true}}, {}};
    Amount sum;
    for (const Regning& invoice : invoices) {
        table.rows.push_back({{QString::number(invoice.lopenr), invoice.foedselsnr, invoice.patientName(),
                               invoice.regnid, dateText(invoice.leveringsdato), invoice.sumrefusjon.groupedText()}});
        sum += invoice.sumrefusjon;
    }
    const QString count = "Antall regninger: " + QString::number(invoices.size());
    // Six cells to match the columns: the count falls under "Navn" and the sum under "Refusjon".
    table.rows.push_back({{"", "", count, "", "Sum", sum.groupedText()}, true});

    Report report{.layout = "tamr4510",
                  .title = "Detaljliste over godkjente regninger",
                  .subtitle = settlementSubtitle(goApp),
                  .blocks = {currentWorkshopFields(goApp)}};
    // Moved in afterwards, because an initializer list would copy the table.
    report.blocks.emplace_back(std::move(table));
    return report;
}

} // namespace tambu
