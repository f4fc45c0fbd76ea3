/*
 * Turns an invoice that has already been read into a Report, without touching the database.
 * tamr3100() puts the blocks in their order on paper, and the small helpers decide how codes,
 * zeros and missing values look. The subtitle and the workshop block come from goApp and not from
 * the invoice, so the invoice must belong to the current settlement.
 */
#include "control/reports/single_invoice.h"

#include "control/reports/settlement_heading.h"
#include "control/rules/invoice_codes.h"
#include "platform/text.h"

namespace tambu {

namespace {

// Zero means not filled in for the fields that use this, so it is left blank. Where 0 is a real
// value, as for the age, the caller must not use it.
QString numberOrBlank(std::int64_t number)
{
    return number == 0 ? QString() : QString::number(number);
}

QString amountOrBlank(Amount amount)
{
    return amount.isZero() ? QString() : amount.groupedText();
}

QString yesOrNo(bool yes)
{
    return yes ? "Ja" : "Nei";
}

/// A code that means neither is shown as it is, and a missing one not at all.
QString yesOrNo(int code, int codeForNo)
{
    // With 2 as the code for no, 1 gives Ja, 2 gives Nei, 0 a blank and 3 the text "3". With 0 as
    // the code for no, a zero is shown as Nei and not as a blank.
    return code == 1 || code == codeForNo ? yesOrNo(code == 1) : numberOrBlank(code);
}

QString countryText(const QString& konvpas)
{
    // A code that isn't in the table is shown alone, without a name.
    const auto country = indexOfCode(countries, konvpas);
    return country ? konvpas + ' ' + countries[*country].name : konvpas;
}

QString workText(int typearbeid)
{
    // The third argument is the fallback: an unknown type shows its number, and an unknown 0 is
    // blank.
    return textOfCode(workTypes, QString::number(typearbeid), numberOrBlank(typearbeid));
}

Report::Fields invoiceFields(const Regning& invoice)
{
    return {"Regning",
            {{"Regningsnr", invoice.regnid},
             {"Løpenr", QString::number(invoice.lopenr)},
             {"Rekvisisjonsnr", numberOrBlank(invoice.rekvisisjonsnr)},
             {"Type arbeid", workText(invoice.typearbeid)},
             {"Bestillingsdato", dateText(invoice.bestillingsdato)},
             {"Leveringsdato", dateText(invoice.leveringsdato)},
             {"Godkjent", yesOrNo(invoice.godkjent)},
             {"Kreditert", yesOrNo(invoice.kreditert)}}};
}

Report::Fields patientFields(const Regning& invoice)
{
    // Only a negative age is left blank, because 0 is the age of an infant. For work in Norway 0
    // is the code for no.
    return {"Pasient",
            {{"Navn", invoice.patientName()},
             {"Fødselsnr", invoice.foedselsnr},
             {"Kjønn", invoice.kjoenn},
             {"Alder", invoice.alder < 0 ? QString() : QString::number(invoice.alder)},
             {"Bokommune", invoice.kommune},
             {"Konvensjonsland", countryText(invoice.konvpas)},
             {"EØS-dokumentasjon", invoice.eosdok},
             {"Arbeidstaker i Norge", yesOrNo(invoice.arbnorge, 0)}}};
}

Report::Fields decisionFields(const Regning& invoice)
{
    // For an occupational injury 2 is the code for no, so a 0 stays blank here.
    return {"Rekvisisjon og vedtak",
            {{"Diagnose", invoice.diagnose},
             {"Årsak til behov", invoice.aarsakbehov},
             {"Yrkesskade", yesOrNo(invoice.yrkesskade, 2)},
             {"Leges ID", numberOrBlank(invoice.legeid)},
             {"Rekvirert av", numberOrBlank(invoice.rekvirertav)},
             {"Type søknad", invoice.typesoknad},
             {"Vedtaksdato", dateText(invoice.tkvedtakdato)},
             {"Vedtakskontor", invoice.tkvedtaktknr},
             {"Opprinnelig vedtak", dateText(invoice.opprtkdato)},
             {"Fullmakt (år)", numberOrBlank(invoice.fullmaktvarighet)}}};
}

// The rows need seven cells in the order of the headings, the two sum rows included; their empty
// strings keep the amounts under the right columns.
Report::Table articleTable(const InvoicePrint& invoice)
{
    Report::Table table{
        "Varelinjer",
        {{"Linje"}, {"Art.nr"}, {"Artikkel"}, {"ISO 9999"}, {"Antall", true}, {"Egenbetaling", true}, {"Sum", true}},
        {}};
    // Both totals are added up from the printed lines, while the refund below is taken from the
    // invoice row, so it need not equal the line sum less the co-payments.
    Amount coPayments;
    Amount sum;
    for (const auto& [line, name] : invoice.lines) {
        table.rows.push_back(
            {{QString::number(line.linjenr), zeroFilled(line.artikkelnr, 6), name, zeroFilled(line.iso9999, 6),
              QString::number(line.antall), line.egenbetaling.groupedText(), line.sumvarelin.groupedText()}});
        coPayments += line.egenbetaling;
        sum += line.sumvarelin;
    }
    table.rows.push_back({{"", "", "Sum varelinjer", "", "", coPayments.groupedText(), sum.groupedText()}, true});
    table.rows.push_back({{"", "", "Sum refusjon", "", "", "", invoice.regning.sumrefusjon.groupedText()}, true});
    return table;
}

// Blank only when both are zero. A rate without hours, or hours without a rate, is still shown
// with its zero, so that a half-filled pair can be seen.
QString hoursText(Amount hours, Amount rate)
{
    return hours.isZero() && rate.isZero() ? QString() : hours.groupedText() + " × " + rate.groupedText();
}

// Continues the article table with eight more columns. The line number is repeated as the first
// one, so that the reader can match the rows of the two tables.
Report::Table costTable(const InvoicePrint& invoice)
{
    Report::Table table{"Spesifikasjon",
                        {{"Linje"},
                         {"Egenbet.type"},
                         {"Material", true},
                         {"Fastpris", true},
                         {"Underlev.", true},
                         {"Timer × pris 1", true},
                         {"Timer × pris 2", true},
                         {"Fast stønad", true}},
                        {}};
    for (const auto& [line, name] : invoice.lines) {
        table.rows.push_back({{QString::number(line.linjenr), line.egenbetalingtype, amountOrBlank(line.materialkost),
                               amountOrBlank(line.fastpris), amountOrBlank(line.underleverandor),
                               hoursText(line.arbeidstimer1, line.timepris1),
                               hoursText(line.arbeidstimer2, line.timepris2), amountOrBlank(line.faststonadsbelop)}});
    }
    return table;
}

} // namespace

Report tamr3100(const blmapp& goApp, const InvoicePrint& invoice)
{
    const Regning& regning = invoice.regning;
    Report report{.layout = "tamr3100",
                  .title = (regning.kreditnota ? "Kreditnota " : "Regning ") + regning.regnid,
                  .subtitle = settlementSubtitle(goApp),
                  .blocks = {currentWorkshopFields(goApp), invoiceFields(regning), patientFields(regning),
                             decisionFields(regning), articleTable(invoice)}};
    // An invoice without lines keeps its article table with the sum rows, but a cost table would
    // have nothing below its headings.
    if (!invoice.lines.empty())
        report.blocks.emplace_back(costTable(invoice));
    return report;
}

} // namespace tambu
