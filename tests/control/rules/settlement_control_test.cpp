/*
 * Runs the control of a whole settlement, from the rules for its header to the stored report, sums
 * and marks. A test typically puts invoices into a ControlDesk's database with add(), controls the
 * settlement by its id and reads the rows back. control() hands back the findings, while
 * tamb4250() is called directly where messages, mode or hooks matter. The state lives in the
 * database, so a second run starts from what the first one left. The desk's clock, answers and
 * progress callback let a test choose the day, reply to questions or press Esc at a given invoice.
 */
#include "control/control_desk.h"
#include "control/rules/settlement_rules.h"
#include "frame/error_handler.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// An invoice with exactly one fault, which a workshop's control rejects.
Invoice withoutDiagnosis(int lopenr)
{
    Invoice invoice = invoiceOf(lopenr);
    invoice.regning.diagnose = "";
    return invoice;
}

// The document code goes with the country, since a convention patient without one is rejected. A
// negative sum makes a credit note.
Invoice fromCountry(int lopenr, const QString& konvpas, Amount sum)
{
    Invoice invoice = invoiceOf(lopenr, sum);
    invoice.regning.konvpas = konvpas;
    invoice.regning.eosdok = "EHIC";
    return invoice;
}

// The fixed price is the refund plus the co-payment, so the line agrees with its parts: 900
// refunded and 100 paid give a price of 1000. iso9999 is left at its default.
Varelinj lineOf(int artikkelnr, Amount sum, const QString& code, Amount paid)
{
    return {.artikkelnr = artikkelnr,
            .antall = 1,
            .sumvarelin = sum,
            .fastpris = sum + paid,
            .egenbetalingtype = code,
            .egenbetaling = paid};
}

TEST(SettlementRules, AWorkshopIsRejectedWhereAnOfficeGetsARemark)
{
    struct Case {
        // A pointer to member lets one table spoil different text fields of the settlement.
        QString Oppgjoer::*field;
        QString value;
        QString workshop;
        QString office;
    };
    const QString rejected = "R Oppgjøret avvises pga ";
    // With March 2025 as the month of control, the periods 202409 to 202503 mark the ends of what
    // a workshop may send. An office accepts 202408 as well and remarks from 202407 backwards,
    // while a period in the future, 202504, is caught by both.
    const Case cases[] = {
        {&Oppgjoer::orgnummer, "799999999", rejected + "ugyldig organisasjonsnummer.", ""},
        {&Oppgjoer::oppgjoernr, "20240901", "", ""},
        {&Oppgjoer::oppgjoernr, "20250301", "", ""},
        {&Oppgjoer::oppgjoernr, "20240801", rejected + "ugyldig oppgjørsperiode: 202408", ""},
        {&Oppgjoer::oppgjoernr, "20240701", rejected + "ugyldig oppgjørsperiode: 202407",
         "M Ugyldig oppgjørsperiode: 202407"},
        {&Oppgjoer::oppgjoernr, "20250401", rejected + "ugyldig oppgjørsperiode: 202504",
         "M Ugyldig oppgjørsperiode: 202504"},
        {&Oppgjoer::oppgjoernr, "20250001", rejected + "ugyldig måned i oppgjørsperiode: 0",
         "M Ugyldig måned i oppgjørsperiode: 0"},
        {&Oppgjoer::trygdekontor, "", rejected + "manglende HUX-kontornr     ", "M Manglende HUX-kontornr     "},
        {&Oppgjoer::trygdekontor, "9999", rejected + "ugyldig HUX-kontornr: 9999", "M Ugyldig HUX-kontornr 9999"},
        {&Oppgjoer::trygdekontor, "0401",
         "M Beklager, HUX-nummer 0401 er ikke gyldig lenger. Du må benytte nytt HUX-nr fra 01.12.2004",
         "M HUX-nummer 0401 er ikke gyldig lenger etter 01.12.2004"},
        {&Oppgjoer::trygdekontor, "2400", "M Ugyldig HUX-kontor: 2400", "M Ugyldig HUX-kontor: 2400"},
        {&Oppgjoer::bankkonto, "9999000000", rejected + "manglende bankkontonr (11 siffer) 9999000000 ",
         "M Bankkontonr mangler 9999000000 "},
    };
    for (const Case& test : cases) {
        Oppgjoer settlement = validSettlement();
        settlement.*test.field = test.value;
        const auto found = [&](Edition edition) {
            // The second argument says whether the office number is known; 9999 is the one value
            // in the table for which it is not.
            const auto findings = checkSettlement(settlement, test.value != "9999", {edition, testDay});
            // A rejection hides the remarks, and the first rejection is enough. That matters for
            // month 0, where the period could be faulted for more than one reason. Remarks are
            // joined, so an unexpected second one would fail the comparison.
            if (!findings.rejections.isEmpty())
                return "R " + findings.rejections.first();
            return findings.remarks.isEmpty() ? QString() : "M " + findings.remarks.join(u'|');
        };
        EXPECT_EQ(found(Edition::Workshop), test.workshop);
        EXPECT_EQ(found(Edition::LocalOffice), test.office);
    }
}

TEST(SettlementControl, TheReportHoldsItsColumns)
{
    ControlDesk desk;
    // Its two lines deviate in different ways. Without material cost the first has parts of 600
    // against a total of 1000; the second claims a million against parts of 1000. The surname of
    // 25 characters fills the name column, so the first name is cut away after the comma.
    Invoice huge = invoiceOf(2);
    huge.regning.etternavn = "TESTPERSON MED LANGT NAVN";
    huge.lines = {validLine(), validLine()};
    huge.lines[0].materialkost = 0_kr;
    huge.lines[1].sumvarelin = 1'000'000_kr;
    // Large enough to need two thousands separators in the total, and given a remark so that it is
    // listed in the second section while still being approved.
    Invoice remarked = invoiceOf(3, 1'234'567_kr);
    remarked.regning.legeid = 9999999;
    const int id = desk.add({invoiceOf(1), huge, remarked});

    tamb4250(desk.goApp, id);

    const QString rule(86, u'-');
    const QString columns = "Fødselsnr   Navn                       Lever.dato     Beløp Løpenr Regn.nr   Tekst";
    const QString second = "01417010153 TESTPERSON MED LANGT NAVN,10.02.2025 ";
    // The approved sum is 1.000 + 1.234.567 = 1.235.567, without the rejected invoice. A row shows
    // the amount of the line it concerns, or 0,00 for a finding about the invoice as a whole, and
    // 1.000.000,00 is too wide for its column and becomes asterisks. The deadline is the last day
    // of the sixth month after the oldest approved invoice, so February gives 31.08.2025.
    const QStringList expected = {
        "KONTROLL AV OPPGJØR FRA ORTOPEDISK VERKSTED ",
        "                          Saksbehandler: TST1234  Produsert: 14.03.2025   Tid: 10:30",
        "",
        "Ortopedisk verksted    999999999  TESTVERKSTED",
        "Avdeling                   00001  TESTAVDELING",
        "Oppgjørsperiode        20250201 ",
        "",
        "Antall regninger       3",
        "Antall regn. godkjent      2",
        "Antall regn. avvist        1",
        "",
        "Sum refusjon              1.235.567,00",
        "",
        "Eldste godkjente regning i oppgjøret er fra 10.02.2025. Siste frist for innsending av oppgjør til HUX: "
            + QString("31.08.2025"),
        "",
        rule,
        "RAPPORT - AVVISTE REGNINGER                       Antall Regninger: 1",
        "",
        columns,
        "",
        second + "  1.000,00     2 1002       Vareln 1  Totalt beløp for varelinjen avviker fra delsummer 600,00",
        second + "**********     2 1002       Vareln 2  Totalt beløp for varelinjen avviker fra delsummer 1000,00",
        second + "      0,00     2 1002       Sum refusjon for regning avviker fra varelinjer",
        rule,
        "RAPPORT - REGNINGER MED MERKNAD                   Antall Regninger: 1",
        "",
        columns,
        "",
        "01417010153 TESTPERSON, EN            10.02.2025       0,00     3 1003       "
            + QString("Rekvirerende leges ID ugyldig: 9999999"),
        "",
    };
    // Splitting on the line end leaves an empty last element, which proves that the report ends
    // with a line end.
    EXPECT_EQ(desk.report(id).split(u'\n'), expected);
    EXPECT_THAT(desk.ui.shown, ElementsAre("Oppgjørskontrollen er ferdig 1 regning ble avvist"));
    EXPECT_FALSE(desk.invoice(id, 2).godkjent);
    EXPECT_TRUE(desk.settlement(id).merknad);
}

TEST(SettlementControl, ASecondControlReplacesTheFirst)
{
    ControlDesk desk;
    const int id = desk.add({withoutDiagnosis(1)});
    desk.control(id);
    // Marks the first report as printed and repairs the invoice, so that both the mark and the
    // verdict have to be set anew by the second control.
    desk.db().execute("UPDATE oppgjrapp SET utskrevet = 1");
    desk.db().execute("UPDATE regning SET diagnose = 'S88'");

    tamb4250(desk.goApp, id);

    EXPECT_THAT(desk.ui.shown, ElementsAre("Oppgjørskontrollen er ferdig Alle regningene ble godkjent"));
    // antlinjer, checked below, is 18 while the text has 20 line ends; the two heading lines are
    // not counted.
    EXPECT_EQ(desk.report(id).count(u'\n'), 20);
    EXPECT_EQ(desk.count("oppgjrapp"), 1);
    // count() puts its argument after FROM, so a condition can follow the table name.
    EXPECT_EQ(desk.count("oppgjrapp WHERE NOT utskrevet AND antlinjer = 18"), 1);
    EXPECT_TRUE(desk.invoice(id).godkjent);
    EXPECT_EQ(desk.settlement(id).antallgodkjent, 1);
}

TEST(SettlementControl, TotalsAreSplitByPartCountryAndBookingCode)
{
    ControlDesk desk;
    Invoice resident = invoiceOf(1);
    // The lines make 600 + 399,50 = 999,50 against an invoice sum of 1000. The 0,50 is within the
    // tolerance and has to turn up in the booking sums.
    resident.lines = {lineOf(121000, 600_kr, "I", 0_kr), lineOf(590100, 39950_oere, "V", 725_kr)};
    resident.regning.leveringsdato = {2025, 1, 20};
    resident.regning.tkvedtakdato = {2025, 2, 1};
    Invoice irish = fromCountry(2, "IRL", 900_kr);
    irish.lines = {lineOf(911000, 900_kr, "A", 100_kr)};
    Invoice french = fromCountry(3, "F", 1800_kr);
    french.lines = {lineOf(912000, 1800_kr, "A", 200_kr)};
    Invoice frenchNote = fromCountry(4, "F", -450_kr);
    frenchNote.lines = {lineOf(912000, 450_kr, "A", 50_kr)};
    // The sent counterpart of the credit note, a copy with the sign turned. The note's own line
    // keeps its positive 450; it is the invoice that makes it count as negative.
    Invoice credited = frenchNote;
    credited.regning.kreditnota = false;
    credited.regning.sumrefusjon = 450_kr;
    desk.addSent({credited});
    const int id = desk.add({resident, irish, french, frenchNote, withoutDiagnosis(5)});

    EXPECT_THAT(desk.control(id), ElementsAre("R Diagnosekode mangler"));

    // The fifth invoice is rejected and left out. The rest gives 1000 + 900 + 1800 - 450 = 3250.
    // For a workshop Ireland belongs to part one, 1000 + 900 = 1900, and part two is 1800 - 450 =
    // 1350. The sums ending in a take the lines with articles 911000 and 912000, and the
    // co-payments of part one are 725 + 100 = 825.
    const Oppgjoer row = desk.settlement(id);
    EXPECT_THAT((std::array{row.sumrefusjon, row.sumnorge, row.sumdel1, row.sumdel2, row.sumdel1a, row.sumdel2a}),
                ElementsAre(3250_kr, 1000_kr, 1900_kr, 1350_kr, 900_kr, 1350_kr));
    EXPECT_THAT(
        (std::array{row.egenandelbetaltdel1, row.egenandelbetaltdel1a, row.sumkredd1, row.sumkredd2, row.sumkredd2a}),
        ElementsAre(825_kr, 100_kr, 0_kr, -450_kr, -450_kr));
    EXPECT_EQ(row.sum[*indexOfCode(countries, u"IRL")], 900_kr);
    EXPECT_EQ(row.sum[*indexOfCode(countries, u"F")], 1350_kr);
    // The first code gets 600 + 900 and also the 0,50 by which the resident's invoice exceeds its
    // lines, 1500,50 in all, so that the codes still add up to 3250.
    EXPECT_EQ(row.faktura, (PerBookingCode<Amount>{150050_oere, 39950_oere, 1350_kr}));
    EXPECT_EQ(row.fakturaa, (PerBookingCode<Amount>{900_kr, 0_kr, 1350_kr}));
    EXPECT_EQ(row.faktdel2, (PerBookingCode<Amount>{0_kr, 0_kr, 1350_kr}));
    EXPECT_EQ(row.faktdel2a, row.faktdel2);
    // fristutfra takes the later of delivery and decision for an invoice and then the earliest of
    // these. The resident's invoice gives 01.02.2025, not its delivery date of 20.01.2025.
    EXPECT_THAT((std::array{row.regndatofra, row.regndatotil, row.fristutfra}),
                ElementsAre(QDate(2025, 1, 20), QDate(2025, 2, 10), QDate(2025, 2, 1)));
    EXPECT_TRUE(row.irladel1);
    // lineOf() sets no iso9999, so the control itself has filled in the code on the stored line.
    EXPECT_EQ(linesOf(desk.db(), id, 1).at(1).iso9999, 63307);
}

TEST(SettlementControl, AnOfficeRejectsNothingAndKeepsTheSumsItReceived)
{
    ControlDesk desk(Edition::HeadOffice);
    Invoice invoice = fromCountry(1, "IRL", 1000_kr);
    invoice.lines[0].iso9999 = 0;
    // Moves the 400 from material cost to the subcontractor field in one step. The line's total
    // stays the same, so the field being in use is what gets remarked on.
    invoice.lines[0].underleverandor = std::exchange(invoice.lines[0].materialkost, 0_kr);
    Oppgjoer received = validSettlement();
    received.sumdel1 = 1200_kr;
    const int id = desk.add({invoice}, received);

    EXPECT_THAT(desk.control(id),
                ElementsAre("M Vareln 1  Beløp fra underleverandør: ikke lenger i bruk. = 400,00",
                            "M Vareln 1  ISO-9999 kode mangler",
                            "M Mottatt sum refusjon for oppgjøret, kr 1200,00 avviker fra beregnet sum, kr 1000,00"));
    EXPECT_TRUE(desk.invoice(id).godkjent);
    // The received 1200 is kept although the control arrives at 1000; the difference just leads to
    // a remark. The booking share of part two is calculated all the same, and here Ireland belongs
    // to part two.
    EXPECT_EQ(desk.settlement(id).sumdel1, 1200_kr);
    EXPECT_EQ(desk.settlement(id).faktdel2[0], 1000_kr);
}

TEST(SettlementControl, TheDeadlineIsRemarkedInItsLastWeek)
{
    ControlDesk desk;
    const int id = desk.add({invoiceOf()});
    // The deadline is 31.08.2025. On the 24th exactly seven days are left and nothing is said; on
    // the 25th six are left.
    desk.now.setDate({2025, 8, 24});
    EXPECT_THAT(desk.control(id), IsEmpty());
    desk.now.setDate({2025, 8, 25});
    EXPECT_THAT(desk.control(id),
                ElementsAre("M Det er under en uke igjen til siste frist for sending av oppgjøret: 31.08.2025"));
    // The remark concerns the settlement, so no invoice is listed with a remark and merknad stays
    // off.
    EXPECT_THAT(desk.report(id), HasText("Antall Regninger: 0\n"));
    EXPECT_FALSE(desk.settlement(id).merknad);
}

TEST(SettlementControl, ASettlementRejectedAsAWholeIsInvalidAndNeverCalledApproved)
{
    ControlDesk desk;
    // Month 13 breaks two rules at once, the one for the period and the one for the month, and
    // both texts must reach the caller.
    const int id = desk.add({invoiceOf(1), invoiceOf(2)}, settlementOf("20251301"));
    EXPECT_EQ(tamb4250(desk.goApp, id).rejectionText,
              "Oppgjøret avvises pga ugyldig oppgjørsperiode: 202513\r\n  Oppgjøret er derfor ugyldiggjort.\r\n  "
              "Oppgjøret avvises pga ugyldig måned i oppgjørsperiode: 13\r\n  Oppgjøret er derfor ugyldiggjort.");
    const Oppgjoer row = desk.settlement(id);
    EXPECT_TRUE(row.ugyldig && row.kontrollert);
    EXPECT_EQ(row.ugyldigkommentar, "Automatisk v/feil i oppgjør");
    // The invoices are rejected along with the settlement, so nothing is left to sum.
    EXPECT_EQ(row.sumdel1, 0_kr);

    tamb4250(desk.goApp, id);
    // With no invoices there are none to reject either, and a message built on that count alone
    // would say that all were approved. The message must instead say that the settlement is
    // invalid.
    const int empty = desk.add({}, settlementOf("20250401"));
    tamb4250(desk.goApp, empty);
    tamb4250(desk.goApp, 0);

    EXPECT_THAT(desk.report(empty), HasText("Tekst\n\nOppgjøret avvises pga ugyldig oppgjørsperiode: 202504\n"));
    EXPECT_THAT(desk.ui.shown,
                ElementsAre("Oppgjørskontrollen er ferdig 2 regninger ble avvist",
                            "Oppgjøret er ugyldiggjort, og kan derfor ikke kontrollkjøres!",
                            "Oppgjørskontrollen er ferdig Oppgjøret er derfor ugyldiggjort.",
                            "Du må først velge oppgjør som skal kontrolleres"));
}

TEST(SettlementControl, EscKeepsTheInvoicesReachedAndNothingElse)
{
    ControlDesk desk;
    const int id = desk.add({withoutDiagnosis(1), withoutDiagnosis(2), withoutDiagnosis(3)});
    // Read before the control so that the whole row can be compared afterwards.
    const Oppgjoer before = desk.settlement(id);
    // The or-assignment keeps Esc pressed once invoice 2 has been reached, even though later
    // progress texts do not match.
    desk.ui.onProgress = [&](const QString& text) { desk.ui.escape |= text.contains("     2 av totalt 3."); };

    EXPECT_TRUE(tamb4250(desk.goApp, id, ControlMode::Automatic).aborted);

    EXPECT_THAT(desk.ui.shown, ElementsAre("Oppgjørskontrollen er avbrutt"));
    // Invoices 1 and 2 keep their verdicts, as the one in progress is finished before the control
    // stops. Invoice 3 has the same fault but is not reached.
    EXPECT_EQ(desk.count("regning WHERE NOT godkjent"), 2);
    EXPECT_EQ(desk.count("oppgjrapp"), 0);
    EXPECT_TRUE(desk.settlement(id) == before);
}

TEST(SettlementControl, AStoppedControlLeavesTheLastOneStandingUntilAVerdictChanges)
{
    ControlDesk desk;
    const int id = desk.add({invoiceOf(1), invoiceOf(2)});
    // A complete first control sets kontrollert, which the two interrupted ones below put to the
    // test.
    desk.control(id);
    desk.ui.onProgress = [&](const QString& text) { desk.ui.escape |= text.contains("     1 av totalt 2."); };

    desk.control(id);
    EXPECT_TRUE(desk.settlement(id).kontrollert);

    // Now invoice 1 goes from approved to rejected before the stop. The sums and the report of the
    // earlier control no longer fit the verdicts, so kontrollert must go.
    desk.db().execute("UPDATE regning SET diagnose = ''");
    desk.control(id);
    EXPECT_FALSE(desk.settlement(id).kontrollert);
}

TEST(SettlementControl, NothingIsJudgedInASettlementThatAnotherWorkstationHolds)
{
    ControlDesk desk;
    const int id = desk.add({withoutDiagnosis(1), invoiceOf(2)});
    Workstation other(desk, Edition::Workshop);
    // The returned lock is a temporary, so keep() has to make it last beyond this statement.
    other.goApp.locks().lockSettlement(id).keep();
    // Esc after the first invoice would leave its verdict behind, as shown above. Invoice 1 lacks
    // a diagnosis, so a control that judged before taking the lock would be seen in its godkjent.
    desk.ui.onProgress = [&](const QString& text) { desk.ui.escape |= text.contains("     1 av totalt 2."); };
    desk.ui.errorChoices = {ErrorChoice::Ignore};

    EXPECT_FALSE(attempt(desk.goApp, [&] { desk.control(id); }));

    EXPECT_TRUE(desk.invoice(id).godkjent);
}

TEST(SettlementControl, TheOverrideAndTheDepartmentsLastDayDecideWhatIsInTime)
{
    struct Case {
        bool foreldede;
        const char* oppgjoernr;
        QDate tildato;
        QStringList expected;
    };
    // Without the override the August invoice is rejected, or the whole settlement if its period
    // is August too. With it the invoice is accepted and sets the deadline to 28.02.2025, already
    // past on the day of control but remarked on with the same text. A last day of 10.02.2025
    // still covers the delivery on that day, while 09.02.2025 does not.
    const Case cases[] = {
        {false, "20250201", {}, {"R Over 6 måneder gammel: 01.08.2024"}},
        {false, "20240801", {}, {"R Oppgjøret avvises pga ugyldig oppgjørsperiode: 202408", "R " + invalidatedText}},
        {true, "20240801", {}, {"M Det er under en uke igjen til siste frist for sending av oppgjøret: 28.02.2025"}},
        {false, "20250201", {2025, 2, 10}, {"R Over 6 måneder gammel: 01.08.2024"}},
        {true,
         "20250201",
         {2025, 2, 9},
         {"R Regn. er datert etter at oppgjørsretten er opphørt 09.02.2025",
          "M Det er under en uke igjen til siste frist for sending av oppgjøret: 28.02.2025"}},
    };
    Invoice outdated = invoiceOf(2);
    Regning& row = outdated.regning;
    // All four dates move together, so that age is the one thing wrong with the invoice.
    row.leveringsdato = row.bestillingsdato = row.tkvedtakdato = row.opprtkdato = {2024, 8, 1};
    for (const Case& test : cases) {
        // A desk per case, because both the department's last day and the override would otherwise
        // carry over.
        ControlDesk desk;
        const int id = desk.add({invoiceOf(1), outdated}, settlementOf(test.oppgjoernr));
        desk.db().execute("UPDATE avdeling SET tildato = ?", test.tildato);
        desk.goApp.Foreldede = test.foreldede;
        EXPECT_EQ(desk.control(id), test.expected) << "case " << &test - cases;
    }
}

TEST(SettlementControl, ALocalOfficeMayRegisterANewDepartmentsRightFirst)
{
    ControlDesk desk(Edition::LocalOffice);
    const int id = desk.add({invoiceOf()});
    // A department without a start date is what makes the local office ask whether to register
    // one.
    desk.db().execute("UPDATE avdeling SET fradato = NULL");
    const ControlHooks hooks = {[&](const DepartmentKey& key) {
        // The screen can give the department a new number as well.
        desk.db().execute("UPDATE avdeling SET fradato = '2025-03-01', avdelingsnr = '00002' WHERE avdelingsnr = ?",
                          key.avdelingsnr);
        // The settlement has to follow the department to its new number, and the control must read
        // both again after the hook to find the start date.
        desk.db().execute("UPDATE oppgjoer SET avdelingsnr = '00002'");
    }};
    // The first control is told no and leaves the date empty, so the second asks again and gets a
    // yes.
    desk.ui.answers = {false, true};

    tamb4250(desk.goApp, id, ControlMode::Automatic, hooks);
    EXPECT_FALSE(desk.settlement(id).merknad);
    tamb4250(desk.goApp, id, ControlMode::Automatic, hooks);
    EXPECT_THAT(desk.report(id), HasText("Regn. er datert før oppgjørsretten startet 01.03.2025"));
}

TEST(SettlementControl, ALongSettlementLosesNoInvoiceAndNoLine)
{
    ControlDesk desk;
    std::vector<Invoice> invoices;
    for (int lopenr = 1; lopenr <= 4001; ++lopenr)
        invoices.push_back(invoiceOf(lopenr));
    // One line more than the seven allowed. The sum is raised to 8 * 1000 below, so that the
    // number of lines is the invoice's one fault.
    invoices[1999].lines.resize(8, validLine());
    invoices[1999].regning.sumrefusjon = 8000_kr;
    // The last invoice reuses the number of the first, with 3999 others between them. The later of
    // the two is the one rejected.
    invoices.back().regning.regnid = invoices.front().regning.regnid;
    const int id = desk.add(invoices);
    // With all approvals removed beforehand, an invoice that the control skipped would show up in
    // the last query.
    desk.db().execute("UPDATE regning SET godkjent = 0");

    EXPECT_THAT(desk.control(id),
                ElementsAre("R Mer enn 7 varelinjer", "R Regn.nr brukt tidligere, oppgj: 20250201 = 1.000,00"));
    // 4001 invoices less the two rejected leave 3999 at 1000 each.
    EXPECT_EQ(desk.settlement(id).sumrefusjon, 3'999'000_kr);
    EXPECT_THAT(desk.db().query<int>("SELECT lopenr FROM regning WHERE NOT godkjent"), ElementsAre(2000, 4001));
}

} // namespace
} // namespace tambu::test
