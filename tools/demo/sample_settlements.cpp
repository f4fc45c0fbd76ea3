/*
 * Builds settlement files whose heads are summed from their own lines. sampleSettlements numbers a
 * head for each group of samples, invoiceOf turns a sample into an invoice with common defaults,
 * and addInvoice prices its articles from the product register and books them in the head. The
 * head's invoice count also decides the next invoice's id and delivery date, so deliveries are
 * added one by one, in order.
 */
#include "sample_settlements.h"

#include "control/rules/code_conversion.h"
#include "control/rules/identity_number.h"
#include "frame/system.h"

namespace tambu {

const Leverandoer sampleWorkshop{"999999999", "DEMOVERKSTEDET AS"};
const Avdeling sampleDepartment{"999999999", "00001", "HOVEDAVDELING", "99990000001", "2340", QDate(2010, 1, 1), {}};

namespace {

/// One delivery, in order until `change` has had its way with it.
struct Sample {
    QString fornavn;
    QString diagnose;
    std::vector<int> articles;
    // May stay empty; invoiceOf tests it first, because calling an empty std::function throws.
    std::function<void(Regning&)> change = {};
};

std::function<void(Regning&)> livesIn(const QString& country)
{
    // Captured by copy, since the function outlives the argument it was made from.
    return [country](Regning& invoice) {
        invoice.kommune.clear();
        invoice.konvpas = country;
        invoice.eosdok = "EHIC";
    };
}

std::vector<std::vector<Sample>> samples()
{
    const std::vector<Sample> clean = {
        {"EN", "S88", {121000, 122600}},
        {"TO", "M41", {311000}},
        {"TRE", "G80", {361000, 369000}},
        {"FIRE", "M17", {361100}},
    };
    const std::vector<Sample> withFindings = {
        {"FEM", "S68", {131000}},
        {"SEKS", "", {321000}},
        {"SJU", "M21", {361000}, [](Regning& invoice) { invoice.kommune = "9999"; }},
        {"ÅTTE", "M17", {361100}, [](Regning& invoice) { invoice.legeid = 9999999; }},
        {"NI", "M41", {311100}},
    };
    const std::vector<Sample> withPartTwo = {
        {"TI", "M21", {361000}, livesIn("E")},
        {"ELLEVE", "S88", {121200}, livesIn("PL")},
        {"TOLV", "M41", {311000}, livesIn("S")},
        {"TRETTEN", "M23", {912000}},
    };
    return {clean, withFindings, withPartTwo};
}

/// A man's number with right check digits. With 40 added to the month it is a help number, and no real person's.
QString identityNumber(int serial)
{
    // Days stay within 01 to 28, which every month has, and years within 50 to 89. Serial 10001
    // gives 06, 46 and 51; serials 840 apart share a number.
    const QString birth =
        zeroFilled(1 + serial % 28, 2) + zeroFilled(41 + serial % 12, 2) + zeroFilled(50 + serial % 40, 2);
    // Some combinations have no valid check digits, so the search moves on to the next individual
    // number. Steps of two keep it odd, as a man's must be.
    for (int individual = 101;; individual += 2) {
        for (int check = 0; check < 100; ++check) {
            if (QString number = birth + QString::number(individual) + zeroFilled(check, 2); sjekkfnr(number))
                return number;
        }
    }
}

Varelinj lineOf(const Produkt& article)
{
    constexpr Amount hourlyRate = 800_kr;
    // Whole hours that fit in half the price: 5000 kr gives 2500 / 800 = 3 hours, so 2400 kr of
    // work and 2600 of material. At 1000 kr there are none, and all is material.
    const Amount hours = Amount::fromWhole(article.pris.roundedToWhole() / 2 / hourlyRate.roundedToWhole());
    // An activity aid at 5000 kr leaves 500 to the patient and 4500 to be refunded; work and
    // material still make up the full price.
    const Amount coPayment = article.aktivhjlpm ? article.pris.scaled(1, 10) : Amount();
    return {.artikkelnr = article.artikkelnr,
            .iso9999 = article.iso9999,
            .antall = 1,
            .sumvarelin = article.pris - coPayment,
            .materialkost = article.pris - hours * hourlyRate,
            .arbeidstimer1 = hours,
            .timepris1 = hours.isZero() ? Amount() : hourlyRate,
            .egenbetalingtype = article.aktivhjlpm ? "A" : "I",
            .egenbetaling = coPayment};
}

Regning invoiceOf(const Sample& sample, int id, QDate delivered)
{
    const QDate decided = delivered.addDays(-45);
    Regning invoice{.rekvisisjonsnr = id,
                    .regnid = QString::number(id),
                    .foedselsnr = identityNumber(id),
                    .etternavn = "TESTPERSON",
                    .fornavn = sample.fornavn,
                    .kjoenn = "M",
                    .kommune = "4601",
                    .diagnose = sample.diagnose,
                    .aarsakbehov = "A",
                    .yrkesskade = 2,
                    .opprtkdato = decided,
                    .fullmaktvarighet = 10,
                    .bestillingsdato = delivered.addDays(-30),
                    .tkvedtakdato = decided,
                    .tkvedtaktknr = sampleDepartment.trygdekontor,
                    .leveringsdato = delivered,
                    .legeid = 1234567,
                    .typesoknad = "L",
                    .rekvirertav = 1,
                    .typearbeid = 1,
                    .konvelektronisk = "K"};
    // Comes last so that a sample can overwrite any default.
    if (sample.change)
        sample.change(invoice);
    return invoice;
}

/// Adds the invoice, and its amounts to the sums that the file's head claims.
void addInvoice(SettlementFile& file, Store& db, Regning regning, const std::vector<int>& articles)
{
    Oppgjoer& settlement = file.oppgjoer;
    // Without a match the refund counts as Norwegian and belongs to part 1.
    const auto country = indexOfCode(countries, regning.konvpas);
    const bool inPartTwo = country && countries[*country].isInPartTwo(settlement.irladel1);

    std::vector<Varelinj> lines;
    for (const int number : articles) {
        const auto article = findProdukt(db, number, regning.leveringsdato);
        if (!article)
            throw Failure(errorNumber::unknown, QString("Produktregisteret mangler artikkel %1").arg(number));
        Varelinj& line = lines.emplace_back(lineOf(*article));
        line.linjenr = static_cast<int>(lines.size());
        regning.sumrefusjon += line.sumvarelin;
        regning.sumegenbet += line.egenbetaling;
        // A booking code that is not in the table falls back to the first sum.
        const auto code = indexOfCode(bookingCodes, bokfkode(QString::number(article->bokfkonto)));
        settlement.faktura[code.value_or(0)] += line.sumvarelin;
    }

    // Each refund goes into the total, into one country or Norway, and into one part, so sumdel1
    // and sumdel2 together make sumrefusjon.
    settlement.sumrefusjon += regning.sumrefusjon;
    (country ? settlement.sum[*country] : settlement.sumnorge) += regning.sumrefusjon;
    (inPartTwo ? settlement.sumdel2 : settlement.sumdel1) += regning.sumrefusjon;
    if (!inPartTwo)
        settlement.egenandelbetaltdel1 += regning.sumegenbet;
    // Raised before use, so numbering starts at 1. The id must be read before regning is moved
    // from below; regntil ends up as the last one added.
    regning.lopenr = ++settlement.antallregn;
    settlement.regntil = regning.regnid;
    file.invoices.push_back({std::move(regning), std::move(lines)});
}

} // namespace

std::vector<SettlementFile> sampleSettlements(Store& db, QDate today, int firstSerial)
{
    const QDate month = firstOfMonth(today).addMonths(-1);
    // The counter grows with every settlement read, and not even a deletion sets it back.
    int serial = firstSerial + readOppsett(db).oppgjoerid;

    std::vector<SettlementFile> files;
    for (const std::vector<Sample>& deliveries : samples()) {
        SettlementFile& file =
            files.emplace_back(SettlementFile{{}, sampleWorkshop.navn, sampleDepartment.avdelingsnavn, {}});
        Oppgjoer& settlement = file.oppgjoer;
        // The suffix runs from 01 to 99 and starts over: serial 98 gives 99, serial 99 gives 01.
        settlement.oppgjoernr = periodOf(month) + zeroFilled(1 + serial % 99, 2);
        settlement.orgnummer = sampleDepartment.orgnummer;
        settlement.avdelingsnr = sampleDepartment.avdelingsnr;
        settlement.trygdekontor = sampleDepartment.trygdekontor;
        settlement.bankkonto = sampleDepartment.bankkonto;
        settlement.senddato = today;
        settlement.versjonkontroll = settlement.versjonsend = gcVersjon;

        // Ten ids are set aside for each settlement: serial 0 starts at 10001, serial 1 at 10011.
        // A group of more than ten would run into the next one's ids.
        const int firstId = 10001 + 10 * serial++;
        settlement.regnfra = settlement.fakturanr = QString::number(firstId);
        for (const Sample& sample : deliveries) {
            // addInvoice raises this count, so deliveries fall on the 3rd, 8th, 13th and so on. A
            // seventh would land in the next month.
            const int index = settlement.antallregn;
            addInvoice(file, db, invoiceOf(sample, firstId + index, month.addDays(2 + 5 * index)), sample.articles);
        }
    }
    return files;
}

} // namespace tambu
