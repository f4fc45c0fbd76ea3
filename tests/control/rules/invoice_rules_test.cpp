/*
 * Drives the rules for invoices and their lines from tables: a case takes a valid invoice, lets a
 * function change it, runs the checks and compares the complete list of findings with the expected
 * one. The fixture owns the database and the ControlBasis with the edition, the day and the
 * department's period, and ReferenceData is built from that database after the fixture has added
 * its own rows. Findings are compared as text, R for a rejection and M for a remark, so a change
 * in wording or order fails a case too. The co-payment rates are tested apart, without a database.
 */
#include "control/rules/invoice_rules.h"

#include "control/control_desk.h"
#include "control/rules/co_payment_rates.h"
#include "control/rules/line_rules.h"

namespace tambu::test {
namespace {

// Puts the rejections before the remarks whatever order the rules found them in, so an expected
// list has to be written that way too.
QStringList textsOf(const Findings& findings)
{
    QStringList texts;
    for (const Finding& finding : findings.rejections())
        texts << "R " + finding.text;
    for (const Finding& finding : findings.remarks())
        texts << "M " + finding.text;
    return texts;
}

// An empty list means that the invoice must pass without any finding. Several cases come in pairs
// around a limit. With 14.03.2025 as the day of control, a decision of 01.09.2024 is in time and
// one of 31.08.2024 is too old, although the delivery is in July both times, so the later date
// counts. A negative refund is exempt from this. A decision of 29.02.2024 covers a delivery on
// 28.02.2025 but not one on 01.03.2025.
struct InvoiceCase {
    // A plain function pointer, so the lambdas in the table cannot capture anything; they work on
    // the argument and on constants.
    void (*change)(Regning&);
    QStringList expected;
};

// clang-format off
const InvoiceCase invoiceCases[] = {
    {[](Regning&) {}, {}},
    {[](Regning& r) { r.regnid = ""; r.leveringsdato = {}; },
     {"R Regningsnummer mangler", "R Leveringsdato mangler/ugyldig"}},
    {[](Regning& r) { r.leveringsdato = {2002, 12, 31}; }, {"R Ugyldig leveringsdato: 31.12.2002"}},
    {[](Regning& r) { r.leveringsdato = testDay; }, {}},
    {[](Regning& r) { r.leveringsdato = testDay.addDays(1); }, {"R Ugyldig leveringsdato: 15.03.2025"}},
    {[](Regning& r) { r.leveringsdato = r.bestillingsdato = {2024, 7, 1}; r.tkvedtakdato = {2024, 9, 1}; }, {}},
    {[](Regning& r) { r.leveringsdato = r.bestillingsdato = {2024, 7, 1}; r.tkvedtakdato = {2024, 8, 31}; },
     {"R Over 6 måneder gammel: 31.08.2024"}},
    {[](Regning& r) { r.leveringsdato = r.bestillingsdato = r.tkvedtakdato = {2024, 7, 1}; r.sumrefusjon = -1_kr; }, {}},
    {[](Regning& r) { r.bestillingsdato = {2025, 3, 15}; },
     {"R Leveringsdato før bestillingsdato: 15.03.2025", "R Bestillingsdato ugyldig: 15.03.2025"}},

    {[](Regning& r) { r.foedselsnr = r.fornavn = r.kjoenn = ""; r.alder = -1; },
     {"R Pasientens fødselsnummer mangler ", "R Pasientens kjønn ikke angitt",
      "R Klarer ikke å beregne alder på pasienten", "R Pas. navn må angis når ikke fullt føds.nr er gitt"}},
    {[](Regning& r) { r.foedselsnr = "01417010154"; r.etternavn = ""; }, {"R Pasientens føds.nr ugyldig: 01417010154"}},
    {[](Regning& r) { r.foedselsnr = "290200"; r.sekel = 20; }, {}},
    {[](Regning& r) { r.foedselsnr = "310270"; r.sekel = 7; },
     {"R Pasientens føds.nr ugyldig: 31027007", "R Ugyldig fødselsårhundre:  7"}},

    {[](Regning& r) { r.kommune = ""; r.arbnorge = 2; },
     {"R Bostedskommune ikke angitt", "R Arb.taker i Norge: Ugyldig kode: 2"}},
    {[](Regning& r) { r.kommune = "0000"; }, {"R Ugyldig bostedskommune: 0000"}},
    {[](Regning& r) { r.kommune = "0000"; r.konvpas = "FIN"; }, {}},
    {[](Regning& r) { r.arbnorge = 1; r.kommune = ""; r.eosdok = "A"; }, {}},
    {[](Regning& r) { r.arbnorge = 1; },
     {"R Arb.taker i Norge: Ugyldig bokommune/konv.pas", "R Manglende dokumentasjon for EØS/konvensjonspasient",
      "R Arb.tak. i Norge: Feil dokumentasjonskode: "}},
    {[](Regning& r) { r.konvpas = "NO"; }, {"R Ugyldig landkode konvensjonspasient: NO"}},
    {[](Regning& r) { r.konvpas = "F"; }, {"R Manglende dokumentasjon for EØS/konvensjonspasient"}},
    {[](Regning& r) { r.konvpas = "F"; r.eosdok = "E11"; }, {"R Ugyldig kode for dok. for EØS/konv.pasient: E11"}},
    {[](Regning& r) { r.konvpas = "F"; r.eosdok = "PASS"; }, {"R Ugyldig bruk av dokumentkode: PASS"}},
    {[](Regning& r) { r.konvpas = "U"; r.eosdok = "PASS"; }, {}},

    {[](Regning& r) { r.diagnose = r.aarsakbehov = ""; r.yrkesskade = 0; },
     {"R Diagnosekode mangler", "R Årsakskode til behov mangler", "R Verdi for yrkesskade mangler"}},
    {[](Regning& r) { r.diagnose = "S8"; r.aarsakbehov = "B"; r.yrkesskade = 3; },
     {"R Ugyldig diagnosekode: S8", "R Ugyldig årsakskode til behov: B", "R Ugyldig kode for yrkesskade: 3"}},
    {[](Regning& r) { r.diagnose = "S88.77"; }, {}},
    {[](Regning& r) { r.diagnose = "Z89"; }, {"R Ugyldig diagnosekode: Z89"}},

    {[](Regning& r) { r.opprtkdato = {1899, 12, 31}; r.fullmaktvarighet = 21; },
     {"R Opprinnelige vedtaksdato ugyldig: 31.12.1899", "R Ugyldig verdi for fullmaktens varighet: 21"}},
    {[](Regning& r) { r.typesoknad = "B"; r.opprtkdato = r.bestillingsdato = {}; r.fullmaktvarighet = 0; },
     {"R Opprinnelige vedtaksdato mangler", "R Verdi for fullmaktvarighet mangler", "R Bestillingsdato mangler"}},
    {[](Regning& r) { r.typesoknad = "P"; r.opprtkdato = {2015, 1, 6}; }, {}},
    {[](Regning& r) { r.typesoknad = "P"; r.opprtkdato = {2015, 1, 5}; }, {"R Legens fullmakt er foreldet"}},
    {[](Regning& r) { r.tkvedtakdato = {2024, 2, 29}; r.leveringsdato = {2025, 2, 28}; }, {}},
    {[](Regning& r) { r.tkvedtakdato = {2024, 2, 29}; r.leveringsdato = {2025, 3, 1}; },
     {"R HUX lokalts vedtaksdato foreldet 29.02.2024"}},
    {[](Regning& r) { r.tkvedtakdato = {2025, 3, 15}; r.tkvedtaktknr = "234"; },
     {"R HUX lokalts vedtaksdato ugyldig 15.03.2025", "R Ugyldig HUX-kontornr: 234"}},
    {[](Regning& r) { r.tkvedtakdato = {}; r.tkvedtaktknr = r.typesoknad = ""; r.legeid = r.rekvirertav = 0; },
     {"R Vedtaksdato mangler", "R HUX-kontornr for vedtak mangler", "R Rekvirerende leges ID mangler",
      "R Type søknad mangler", "R Kode for \"rekvirert av\" mangler"}},
    {[](Regning& r) {
         // The same values are missing as in the case before, which gets five rejections for them.
         // With typearbeid 2 none of them is required.
         r.tkvedtakdato = {}; r.tkvedtaktknr = r.typesoknad = ""; r.legeid = r.rekvirertav = 0; r.typearbeid = 2;
     }, {}},

    {[](Regning& r) { r.legeid = 999999; }, {"R Rekvirerende leges ID ugyldig: 999999"}},
    {[](Regning& r) { r.legeid = 9999999; }, {"M Rekvirerende leges ID ugyldig: 9999999"}},
    {[](Regning& r) { r.legeid = 99999998; }, {}},
    {[](Regning& r) { r.legeid = 100000000; }, {"M Rekvirerende leges ID ugyldig: 100000000"}},
    {[](Regning& r) { r.typesoknad = "X"; r.rekvirertav = 10; r.typearbeid = 5; r.konvelektronisk = "F"; },
     {"R Type søknad ugyldig: X", "R Kode for \"rekvirert av\" ugyldig: 10", "R Kode for type arbeid ugyldig: 5",
      "R Kode for konv./elektron. hj.midd. ugyldig: F"}},
    {[](Regning& r) { r.typearbeid = 0; r.konvelektronisk = ""; r.sumrefusjon = 0_kr; },
     {"R Kode for type arbeid mangler", "R Kode for konv./elektron. hj.midd. mangler",
      "R Sum refusjon for regningen mangler"}},
};

// The function receives the invoice as well because line rules depend on it. typearbeid has to
// agree with the first digit of the article number, and the delivery date decides which article
// record applies: 121300 is unknown in 2025 but found on 31.12.2015.
struct LineCase {
    void (*change)(Regning&, Varelinj&);
    QStringList expected; ///< without the line's prefix
};

// Adds the co-payment to the material cost as well, so that the parts of the line less the
// co-payment still equal its total. Otherwise the cases would also get the finding that the line
// deviates from its parts.
void pay(Varelinj& line, const char* code, Amount amount)
{
    line.egenbetalingtype = code;
    line.egenbetaling = amount;
    line.materialkost += amount;
}

// Replaces the 400 in material cost of a valid line by a fixed grant of 400, which leaves the
// total at 1000. It has to come after pay(), since it also clears what pay() has added to the
// material cost.
void grant(Varelinj& line)
{
    line.faststonadsbelop = 400_kr;
    line.materialkost = 0_kr;
}

// An article for which co-payment type A is expected, at a tenth of the whole price. With 1000
// refunded that is 1000 / 9 = 111,11: the table accepts 112,11 and remarks on 110,11, about 1 kr
// to either side. Exactly 4000 is accepted as the maximum, even though it is far more than a
// tenth, and 4001 is remarked on.
constexpr int activityAid = 911000;

const LineCase lineCases[] = {
    {[](Regning&, Varelinj&) {}, {}},
    {[](Regning&, Varelinj& l) { l.antall = -1; }, {"R Antall kan ikke være negativt"}},
    {[](Regning&, Varelinj& l) { l.antall = l.artikkelnr = 0; },
     {"R Antall er ikke angitt", "R Artikkelnummer mangler", "R Art.nr starter m/liketall: type arbeid ugyld: 1"}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = 121300; }, {"R Finner ikke gyldig art.nr på denne dato: 121300"}},
    {[](Regning& r, Varelinj& l) { l.artikkelnr = 121300; r.leveringsdato = {2015, 12, 31}; }, {}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = 121100; },
     {"M Finner flere artikler m/samme artikkelnr for denne dato."}},
    {[](Regning&, Varelinj& l) { l.iso9999 = 1; }, {"R ISO-9999 kode ugyldig 1"}},
    {[](Regning& r, Varelinj& l) { r.typearbeid = 2; l.artikkelnr = 221000; }, {}},
    {[](Regning& r, Varelinj&) { r.typearbeid = 3; }, {"R Art.nr starter m/oddetall: type arbeid ugyld: 3"}},
    {[](Regning& r, Varelinj&) { r.typearbeid = 4; }, {"R Type arbeid = 4 (rekvisita): ugyld art.nr: 121000"}},
    {[](Regning& r, Varelinj& l) { r.typearbeid = 4; l.artikkelnr = 122600; }, {}},
    {[](Regning& r, Varelinj& l) { r.sumrefusjon = l.sumvarelin = l.materialkost = l.timepris1 = 0_kr; l.timepris2 = 1_kr; },
     {"R Totalt beløp for varelinjen mangler", "R Timepris 1 mangler",
      "R Timepris 2 ugyldig når ant. arb.timer mangler"}},

    {[](Regning&, Varelinj& l) { pay(l, "X", 1_kr); },
     {"R Kode for egenbetaling ugyldig: X", "R Beløp for egenbetaling ugyldig"}},
    {[](Regning&, Varelinj& l) { l.antall = 2; pay(l, "V", -1450_kr); }, {}},
    {[](Regning&, Varelinj& l) { l.antall = 2; pay(l, "V", 1400_kr); },
     {"R Beløp for egenbet. er 1400,00, skal være 1450,00"}},
    {[](Regning&, Varelinj& l) { pay(l, "S", 0_kr); }, {"M Egenbetaling er 0"}},
    {[](Regning&, Varelinj& l) { pay(l, "F", 245_kr); grant(l); }, {}},
    {[](Regning&, Varelinj& l) { pay(l, "A", 111_kr); grant(l); },
     {"R Fast stønadsbeløp: egenbetalingstype A ugyldig", "M Egenbetalingstype A ugyldig for art.nr: 121000",
      "M Egenbetalingstype A ugyldig v/artikkelnr 121000"}},
    {[](Regning&, Varelinj& l) { grant(l); }, {"R Fast stønadsbeløp: egenbetalingstype I ugyldig"}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = 391000; l.iso9999 = 0; }, {}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = 391100; l.iso9999 = 0; },
     {"R Egenbetalingstype I ugyldig v/artikkelnr 391100"}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = 790200; l.iso9999 = 0; l.egenbetalingtype = ""; },
     {"R Kode for egenbetaling mangler", "M Egenbetalingstype   ugyldig v/artikkelnr 790200"}},

    {[](Regning&, Varelinj& l) { l.artikkelnr = activityAid; pay(l, "A", 11211_oere); }, {}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = activityAid; pay(l, "A", 11011_oere); },
     {"M Egenbetaling skal være 10% av totalbeløp"}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = activityAid; pay(l, "A", 4000_kr); }, {}},
    {[](Regning&, Varelinj& l) { l.artikkelnr = activityAid; pay(l, "A", 4001_kr); },
     {"M Egenbetaling ved type A kan maks være 4000,00"}},
    {[](Regning& r, Varelinj& l) { l.artikkelnr = activityAid; r.alder = 25; },
     {"M Aktivitetshjelpem. krever egenbet.type A ", "M Aktivitetshjelpemiddel: alder under 26 år"}},
    {[](Regning& r, Varelinj& l) { l.artikkelnr = 11000; r.typearbeid = 2; pay(l, "A", 111_kr); },
     {"M Aktivitetshj.m. reparasjon/justering krever egenbet.type I "}},
    {[](Regning& r, Varelinj& l) { l.artikkelnr = 11000; r.typearbeid = 2; pay(l, "D", 0_kr); grant(l); },
     {"R Fast stønadsbeløp ikke gyldig for dette art.nr",
      "M Aktivitetshj.m. krever egenbet.kode A eller I, art.nr  11000"}},

    {[](Regning&, Varelinj& l) { l.underleverandor = 1_kr; }, {}},
    {[](Regning&, Varelinj& l) { l.arbeidstimer2 = 50_oere; l.timepris2 = 201_oere; },
     {"R Totalt beløp for varelinjen avviker fra delsummer 1001,01"}},
    {[](Regning& r, Varelinj&) { r.sumrefusjon += 99_oere; }, {}},
    {[](Regning& r, Varelinj&) { r.sumrefusjon += 1_kr; }, {"R Sum refusjon for regning avviker fra varelinjer"}},
};
// clang-format on

class InvoiceRules : public testing::Test {
protected:
    // Adds the rows that two cases of the tables need. Z891 shows that diagnosis Z89 is refused
    // even when a registered code begins with it, and the extra record for 121100 makes that
    // article ambiguous on the delivery date.
    InvoiceRules()
    {
        desk.db().insert(Icd10{"Z891"});
        desk.db().insert(Produkt{.artikkelnr = 121100, .gyldigfra = {2025, 1, 1}});
    }

    // Runs the two checks on the invoice itself and leaves the lines out; those are covered by
    // checkLines() in a test of their own.
    QStringList check(const Regning& invoice, const ReferenceData& reference) const
    {
        // The edition is taken from basis, so a test that replaces basis changes the severity of
        // the findings along with the rules.
        Findings findings(basis.edition);
        checkIdAndDelivery(invoice, basis, findings);
        checkContents(invoice, basis, reference, findings);
        return textsOf(findings);
    }

    ControlDesk desk;
    // Tests may overwrite this freely, because googletest builds a new fixture for each test.
    ControlBasis basis = {Edition::Workshop, testDay};
};

// The severity can depend on the value and not just on the field: a legeid of 999999 is rejected,
// 9999999 is merely remarked on, and 99999998 passes.
TEST_F(InvoiceRules, EachFaultOfAnInvoiceHasItsFinding)
{
    const ReferenceData reference(desk.db());
    for (const InvoiceCase& test : invoiceCases) {
        // A new valid invoice per case, so that a change cannot leak into the next one.
        Regning invoice = validInvoice();
        test.change(invoice);
        // The subtraction gives the case's index from zero. It works because test is a reference
        // into the array; a copy would have an unrelated address.
        EXPECT_EQ(check(invoice, reference), test.expected) << "case " << &test - invoiceCases;
    }
}

// The last cases of the table fix two tolerances. A line may differ from its parts by exactly 1
// kr, while 0,50 hours at 2,01 makes 1,005, rounded to 1,01, and the resulting 1001,01 is
// rejected. The invoice's sum against its lines is held more strictly: 0,99 passes and 1 kr is
// rejected.
TEST_F(InvoiceRules, EachFaultOfALineHasItsFinding)
{
    const ReferenceData reference(desk.db());
    for (const LineCase& test : lineCases) {
        Invoice invoice = invoiceOf();
        // Both arguments belong to the same invoice, so a case can change the invoice's sum and
        // its line together and keep them in agreement. For type V the co-payment must be the rate
        // times the quantity, 2 * 725 = 1450; the sign does not matter, as -1450 passes too.
        test.change(invoice.regning, invoice.lines[0]);
        Findings findings(Edition::Workshop);
        checkLines(invoice, basis, reference, findings);
        // The prefix with the line number is taken off here so that the table can leave it out.
        // Findings about the invoice's sum come without the prefix and pass through unchanged.
        EXPECT_EQ(textsOf(findings).replaceInStrings("Vareln 1  ", ""), test.expected) << "case " << &test - lineCases;
    }
}

TEST_F(InvoiceRules, TheDeliveryMustLieInTheDepartmentsRightToSettle)
{
    const ReferenceData reference(desk.db());
    // Both limits are set to the day of delivery itself, which shows that the first and the last
    // day are included.
    basis.ldokfra = basis.ldoktil = validInvoice().leveringsdato;
    EXPECT_EQ(check(validInvoice(), reference), QStringList());
    basis.ldoktil = {2025, 2, 9};
    EXPECT_EQ(check(validInvoice(), reference),
              QStringList("R Regn. er datert etter at oppgjørsretten er opphørt 09.02.2025"));
    // ldoktil is still 09.02.2025, so the delivery on 10.02.2025 now breaks both limits. Just the
    // one about the start is reported.
    basis.ldokfra = {2025, 2, 11};
    EXPECT_EQ(check(validInvoice(), reference), QStringList("R Regn. er datert før oppgjørsretten startet 11.02.2025"));
}

TEST_F(InvoiceRules, AnOldInvoiceIsJudgedByTheCodesAndWordsOfItsTime)
{
    const ReferenceData reference(desk.db());
    Regning invoice = validInvoice();
    // The four dates move together; leaving one in 2025 would bring in findings about the order of
    // the dates.
    invoice.leveringsdato = invoice.bestillingsdato = invoice.tkvedtakdato = invoice.opprtkdato = {2006, 9, 1};
    invoice.konvelektronisk = "L";
    // Lifts the six-month limit, which an invoice from 2006 would otherwise break when controlled
    // in 2025.
    basis.foreldede = true;
    EXPECT_EQ(check(invoice, reference), QStringList());

    invoice.tkvedtaktknr = "9999";
    // Assigning a whole new basis also puts foreldede back to its default. The override is no
    // longer needed, since the control now takes place in the month of delivery. The head office
    // gets a remark where a workshop would get a rejection, and the text uses the older name for
    // the office.
    basis = {Edition::HeadOffice, {2006, 9, 30}};
    EXPECT_EQ(check(invoice, reference), QStringList("M Ugyldig trygdekontornr: 9999"));
}

// Adds up the rates of the four codes so that one number per band reveals a change in any of them,
// short of changes that cancel out.
TEST(CoPaymentRates, ChangeOnTheFirstDayOfEachBand)
{
    // The rows must stay in order of date, because the sum of one row is what the next expects on
    // the day before its own. The band from 01.07.2023 starts in the middle of a year.
    const std::pair<QDate, int> sumsOfAllFour[] = {
        {{2011, 1, 1}, 1585}, {{2012, 1, 1}, 1620}, {{2013, 1, 1}, 1655}, {{2014, 1, 1}, 1685},
        {{2016, 1, 1}, 1725}, {{2018, 1, 1}, 1735}, {{2019, 1, 1}, 1745}, {{2023, 1, 1}, 1790},
        {{2023, 7, 1}, 1830}, {{2024, 1, 1}, 1900}, {{2026, 1, 1}, 1941},
    };
    const auto sumOn = [](QDate day) {
        Amount sum;
        for (const QStringView code : {u"V", u"F", u"P", u"B"})
            sum += coPaymentRate(code, day).value();
        return sum;
    };
    // The sum before the first band, which also applies to an invalid date. So 31.12.2010 gives
    // 1550 and 01.01.2011 gives 1585.
    Amount before = 1550_kr;
    EXPECT_EQ(sumOn(QDate()), before);
    for (const auto& [first, sum] : sumsOfAllFour) {
        EXPECT_EQ(sumOn(first.addDays(-1)), before);
        before = Amount::fromWhole(sum);
        EXPECT_EQ(sumOn(first), before);
    }
}

} // namespace
} // namespace tambu::test
