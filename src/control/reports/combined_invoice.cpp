/*
 * Builds the combined invoice of a settlement as a report, in one form without approvals and one
 * with them. Small helpers turn amounts and texts into rows, and each table function makes one
 * block from the settlement. Before the tables are made, the sums of part 1 and part 2 are
 * adjusted to the part under which each country is listed, so the tables must be given that
 * adjusted copy and not the settlement as stored. The form with approvals is the other one with a
 * table added at the end.
 */
#include "control/reports/combined_invoice.h"

#include "control/reports/settlement_heading.h"
#include "platform/text.h"

#include <optional>

namespace tambu {

namespace {

// The amounts become the last cells of the row, in the order given, so the texts before them must
// fill the columns to their left.
Report::Row amountRow(QStringList cells, std::initializer_list<Amount> amounts, bool isTotal = false)
{
    for (const Amount amount : amounts)
        cells.append(amount.groupedText());
    return {cells, isTotal};
}

/// "1234.56.78901"
QString bankAccountText(QString account)
{
    // The later position goes first, so that it does not shift the earlier one: 12345678901
    // becomes 123456.78901 and then 1234.56.78901. Anything but eleven digits is shown as it
    // stands.
    if (account.size() == 11 && isDigits(account))
        account.insert(6, u'.').insert(4, u'.');
    return account;
}

QString rangeText(const QString& first, const QString& last)
{
    // A settlement with one invoice, or one day of delivery, shows a single value. Two empty texts
    // give an empty one, without a dash.
    return first == last ? first : first + " – " + last;
}

/// Whatever should stop someone from paying on the document.
QString warningOf(const Oppgjoer& settlement)
{
    // Tested first, so a settlement that is both invalid and unchecked is called invalid. The text
    // is put straight after the title and therefore brings its own spaces and dash.
    if (settlement.ugyldig)
        return "  –  UGYLDIG OPPGJØR";
    return settlement.kontrollert ? "" : "  –  IKKE KONTROLLERT";
}

// Takes the whole combined invoice, because the names of workshop, department and office are not
// in the settlement.
Report::Fields partyFields(const CombinedInvoice& invoice)
{
    const Oppgjoer& settlement = invoice.oppgjoer;
    return {.fields = {{"Ortopedisk verksted", invoice.leverandoernavn},
                       {"Organisasjonsnr", settlement.orgnummer},
                       {"Avdeling", settlement.avdelingsnr + ' ' + invoice.avdelingsnavn},
                       {"Bankkonto", bankAccountText(settlement.bankkonto)},
                       {"Til kontor", settlement.trygdekontor + ' ' + invoice.tknavn},
                       {"Fakturanr", settlement.fakturanr},
                       {"Oppgjørsnr", settlement.oppgjoernr},
                       {"Periode", settlement.period()},
                       {"Sendt", dateText(settlement.senddato)},
                       {"Sum refusjon", "kr " + settlement.total().groupedText()}}};
}

Report::Fields countFields(const Oppgjoer& settlement)
{
    return {"Regninger",
            {{"Antall regninger", QString::number(settlement.antallregn)},
             {"Antall godkjent", QString::number(settlement.antallgodkjent)},
             {"Antall avvist", QString::number(settlement.antallavvist)},
             {"Regningsnr", rangeText(settlement.regnfra, settlement.regntil)},
             {"Levert", rangeText(dateText(settlement.regndatofra), dateText(settlement.regndatotil))}}};
}

Report::Table partTable(const Oppgjoer& settlement)
{
    const auto byPart = [](const QString& text, Amount one, Amount two, bool isTotal = false) {
        return amountRow({text}, {one, two, one + two}, isTotal);
    };
    // These rows have only two cells: the amount goes under part 1, and the columns for part 2 and
    // the total get nothing.
    const auto partOneOnly = [](const QString& text, Amount amount) {
        return Report::Row{{text, amount.groupedText()}};
    };
    const QString activityAids = "     herav aktivitetshjelpemidler";
    // The part sums include the credit notes, so the first row takes them out again. With
    // `sumdel1` at 900 and `sumkredd1` at -100, the column reads 1000, -100 and 900.
    return {{},
            {{"Refusjon"}, {"Del 1", true}, {"Del 2", true}, {"Totalt", true}},
            {byPart("Regninger", settlement.sumdel1 - settlement.sumkredd1, settlement.sumdel2 - settlement.sumkredd2),
             byPart("Kreditnotaer", settlement.sumkredd1, settlement.sumkredd2),
             byPart(activityAids, settlement.sumkredd1a, settlement.sumkredd2a),
             byPart("Sum refusjon", settlement.sumdel1, settlement.sumdel2, true),
             byPart(activityAids, settlement.sumdel1a, settlement.sumdel2a),
             partOneOnly("Egenandeler betalt", settlement.egenandelbetaltdel1),
             partOneOnly(activityAids, settlement.egenandelbetaltdel1a)}};
}

// Tells for all the tables here which part a country is listed under. The parser sets `irladel1`
// only outside the workshop edition, so a workshop is asked about separately.
bool isInPartTwo(const blmapp& goApp, const Oppgjoer& settlement, const Country& country)
{
    return country.isInPartTwo(settlement.irladel1 || goApp.isWorkshop());
}

/// A file of format 0 counts Ireland and Austria in the sum of part 1, but lists them under part 2, where the office
/// controls and approves them. Their amounts follow, or they would be shown in both.
Oppgjoer withPartsAsListed(const blmapp& goApp, Oppgjoer settlement)
{
    Amount alwaysPartTwo;
    Amount eitherPart;
    for (std::size_t i = 0; i < countries.size(); ++i) {
        if (isInPartTwo(goApp, settlement, countries[i]))
            (countries[i].part == Part::Either ? eitherPart : alwaysPartTwo) += settlement.sum[i];
    }
    // Equal sums mean that part 2 was added up without the countries that may stand in either
    // part. With 100 for the others, 50 for these and part sums of 550 and 100, the result is 500
    // and 150. Had part 2 been 150 already, nothing would move. The total stays the same in both
    // cases.
    if (settlement.sumdel2 == alwaysPartTwo) {
        settlement.sumdel1 -= eitherPart;
        settlement.sumdel2 += eitherPart;
    }
    return settlement;
}

QString countryText(const Country& country)
{
    return QString("%1 (%2)").arg(country.name, country.codeText());
}

// The bottom row adds up the rows shown and does not use the settlement's part sums. Leaving out
// countries without a sum does not change it. Norway is shown even at nought, and always in part
// 1.
Report::Table countryTable(const blmapp& goApp, const Oppgjoer& settlement)
{
    Report::Table table{{}, {{"Land"}, {"Del 1", true}, {"Del 2", true}, {"Totalt", true}}, {}};
    Amount partOne;
    Amount partTwo;
    const auto add = [&](const QString& name, Amount sum, bool inPartTwo) {
        const QString text = sum.groupedText();
        table.rows.push_back({{name, inPartTwo ? "" : text, inPartTwo ? text : "", text}});
        (inPartTwo ? partTwo : partOne) += sum;
    };
    add("Norge", settlement.sumnorge, false);
    for (std::size_t i = 0; i < countries.size(); ++i) {
        if (!settlement.sum[i].isZero())
            add(countryText(countries[i]), settlement.sum[i], isInPartTwo(goApp, settlement, countries[i]));
    }
    table.rows.push_back(amountRow({"Sum"}, {partOne, partTwo, partOne + partTwo}, true));
    return table;
}

// Filled by position in tamr4400(). Members of the same type stand next to each other, so a change
// in their order would compile and swap the amounts unnoticed.
struct BookedSums {
    PerBookingCode<Amount> whole;
    PerBookingCode<Amount> partTwo;
    Amount sumdel1;
    Amount sumdel2;
    /// An office has the whole sums from the settlement file, which need not carry every code, or any.
    bool wholeIsFromFile = false;
};

/// Shows only what the file or the invoices give. A code that the file left out has its part 2, from the invoices,
/// and no part 1; a part 1 is what the file books on the code less part 2. What the codes leave unexplained gets a row
/// of its own, so that the table always adds up to what is paid.
Report::Table bookingTable(const QString& heading, const BookedSums& sums)
{
    // Example with part sums of 500 and 100: a code with 400 in all and 60 in part 2 gives 340, 60
    // and 400. A code missing from the file with 40 in part 2 shows only that 40. This leaves 160
    // and 0, which go in the row for what is not booked, and the bottom row reads 500, 100 and
    // 600.
    Report::Table table{{}, {{heading}, {"Del 1", true}, {"Del 2", true}, {"Totalt", true}}, {}};
    Amount restOfOne = sums.sumdel1;
    Amount restOfTwo = sums.sumdel2;
    // Without a value, `one` means that part 1 is unknown, which is not the same as nought: its
    // cell and the total stay empty, so that no figure is made up.
    const auto add = [&](const QString& name, std::optional<Amount> one, Amount two) {
        if (one && (!one->isZero() || !two.isZero()))
            table.rows.push_back(amountRow({name}, {*one, two, *one + two}));
        else if (!one && !two.isZero())
            table.rows.push_back({{name, {}, two.groupedText(), {}}});
        // Subtracted whether or not a row was added. An unknown part 1 takes nothing away, so its
        // amount remains in the rest.
        restOfOne -= one.value_or(Amount());
        restOfTwo -= two;
    };
    for (std::size_t i = 0; i < bookingCodes.size(); ++i) {
        // A sum of nought is what the file has for a code without its record.
        const bool wholeIsUnknown = sums.wholeIsFromFile && sums.whole[i].isZero();
        add(QString("Konto %1 (%2)").arg(bookingCodes[i].account).arg(bookingCodes[i].codeText()),
            wholeIsUnknown ? std::nullopt : std::optional(sums.whole[i] - sums.partTwo[i]), sums.partTwo[i]);
    }
    // The rests are passed by value, so the subtraction inside `add` does not disturb the row.
    // When both are nought there is no row.
    add("Ikke fordelt på konto", restOfOne, restOfTwo);
    table.rows.push_back(amountRow({"Sum"}, {sums.sumdel1, sums.sumdel2, sums.sumdel1 + sums.sumdel2}, true));
    return table;
}

// Part 1 is approved as a whole, but part 2 country by country, so each country with a sum there
// gets a row with its own signature and date. `del2` and `sum` share the index of `countries`.
Report::Table approvalTable(const blmapp& goApp, const Oppgjoer& settlement)
{
    Report::Table table{{}, {{"Godkjenning"}, {"Status"}, {"Signatur"}, {"Dato"}, {"Beløp", true}}, {}};
    const auto add = [&](const QString& name, const Approval& approval, Amount sum) {
        const QString state = approval.aksept ? "Godkjent" : "Ikke godkjent";
        table.rows.push_back(amountRow({name, state, approval.akseptsign, dateText(approval.akseptdato)}, {sum}));
    };
    add("Del 1", settlement.del1, settlement.sumdel1);
    for (std::size_t i = 0; i < countries.size(); ++i) {
        if (isInPartTwo(goApp, settlement, countries[i]) && !settlement.sum[i].isZero())
            add("Del 2, " + countryText(countries[i]), settlement.del2[i], settlement.sum[i]);
    }
    return table;
}

} // namespace

Report tamr4400(const blmapp& goApp, const CombinedInvoice& invoice)
{
    const Oppgjoer settlement = withPartsAsListed(goApp, invoice.oppgjoer);
    // In the first booking table the codes are measured against the whole part sums, in the second
    // against the share for activity aids. Outside the workshop edition the whole sums count as
    // coming from the file, so a nought there is read as unknown.
    return {.layout = "tamr4400",
            .title = (settlement.kreditnota ? "Samleregning (kreditnota)" : "Samleregning") + warningOf(settlement),
            .subtitle = settlementSubtitle(goApp),
            .blocks = {
                partyFields(invoice), countFields(settlement), partTable(settlement), countryTable(goApp, settlement),
                bookingTable("Bokføring",
                             {settlement.faktura, settlement.faktdel2, settlement.sumdel1, settlement.sumdel2,
                              !goApp.isWorkshop()}),
                bookingTable("Herav aktivitetshjelpemidler",
                             {settlement.fakturaa, settlement.faktdel2a, settlement.sumdel1a, settlement.sumdel2a})}};
}

Report tamr4401(const blmapp& goApp, const CombinedInvoice& invoice)
{
    Report report = tamr4400(goApp, invoice);
    report.layout = "tamr4401";
    // Adjusted once more from the stored settlement, since tamr4400() keeps its copy to itself.
    // The amounts to approve therefore agree with the tables above.
    report.blocks.emplace_back(approvalTable(goApp, withPartsAsListed(goApp, invoice.oppgjoer)));
    return report;
}

} // namespace tambu
