/*
 * Exercises the print functions tamb3100, tamb4110 and tamb4400 against a database and looks at
 * what reached the desk's ui. A Desk stores a settlement marked as controlled, makes it current
 * and gives it a control report; a test then changes rows, prints, and reads printed, previewed,
 * shown and the use log. The destination is either passed as an Output or left to the ui. The
 * tests of the combined invoice start from one settlement whose sums agree with each other, so
 * changing one sum there means changing its counterparts too.
 */
#include "control/reports/prints.h"

#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

/// A workstation with a controlled settlement current.
struct Desk : Workstation {
    Desk(const Installation& installation, Edition edition, Oppgjoer settlement = validSettlement())
        : Workstation(installation, edition)
    {
        settlement.kontrollert = true;
        // The settlement must be current before the report is inserted, because the report row
        // takes its id from CurrOppgjoerId.
        goApp.SettCurr(addSettlement(goApp, settlement));
        // The text covers the edges of splitting a report into lines: blanks around title and
        // subtitle, an empty line, a line of 140 characters that the screen gets cut to 136, and a
        // last line without a line end, which is left out.
        db().insert(Oppgjrapp{goApp.CurrOppgjoerId, "TITTEL \n   av meg\n\n" + QString(140, u'x') + "\nuten slutt"});
    }

    bool isMarkedPrinted() const { return db().value<bool>("SELECT utskrevet FROM oppgjrapp"); }
    int uses(const char* code) const
    {
        return db().value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = ?", code);
    }

    QStringList onScreen;
    // The lambda holds this, so a copied Desk would go on filling onScreen in the one it was
    // copied from.
    PrintHooks hooks{[this](TAMBUApp&, const QStringList& lines) { onScreen = lines; }};
};

class Prints : public testing::Test {
protected:
    Installation installation;
};

TEST_F(Prints, AnInvoiceNamesItsArticlesAsOnTheDayOfDelivery)
{
    Desk desk(installation, Edition::Workshop);
    Varelinj expired = validLine();
    // Article 121300 has no valid name on the day of delivery; its line is still printed, with the
    // name left empty.
    expired.artikkelnr = 121300;
    addInvoice(desk.goApp, desk.goApp.CurrOppgjoerId, validInvoice(), {validLine(), expired});
    addInvoice(desk.goApp, desk.goApp.CurrOppgjoerId, validInvoice(2), {});

    EXPECT_TRUE(tamb3100(desk.goApp, 1));
    EXPECT_TRUE(tamb3100(desk.goApp, 2, Output::Screen));
    EXPECT_FALSE(tamb3100(desk.goApp, 3));

    ASSERT_EQ(desk.ui.printed.size(), 1U);
    EXPECT_THAT(
        textOf(desk.ui.printed[0]),
        AllOf(HasText("121000 | Leggprotese | 062409"), HasText("121300 |  | 062409"), HasText("TESTPERSON, EN")));
    EXPECT_EQ(desk.ui.previewed.size(), 1U);
    // Invoice 3 does not exist, yet the attempt is logged as a use. It returns false and shows no
    // message.
    EXPECT_EQ(desk.uses("PTAMBU3100"), 3);
    EXPECT_THAT(desk.ui.shown, IsEmpty());
}

TEST_F(Prints, AnInvoiceMakesNoAnswerOfAMissingValue)
{
    Desk desk(installation, Edition::Workshop);
    addInvoice(desk.goApp, desk.goApp.CurrOppgjoerId);
    // Zero differs in meaning from field to field: an age of 0 is printed while -1 is unknown,
    // yrkesskade 0 is a question left open, and arbnorge 0 is a plain no. Unknown codes such as 7
    // are printed as they stand. The line end in the expected text proves that nothing follows the
    // value.
    const std::pair<std::string, const char*> cases[] = {
        {"alder = 0", "Alder | 0\n"},
        {"alder = -1", "Alder | \n"},
        {"yrkesskade = 0", "Yrkesskade | \n"},
        {"yrkesskade = 1", "Yrkesskade | Ja\n"},
        {"yrkesskade = 2", "Yrkesskade | Nei\n"},
        {"yrkesskade = 7", "Yrkesskade | 7\n"},
        {"arbnorge = 0", "i Norge | Nei\n"},
        {"arbnorge = 2", "i Norge | 2\n"},
    };
    for (const auto& [change, line] : cases) {
        // The changes pile up in the single invoice row, so a pass looks at the newest print and
        // at the one line it has changed.
        desk.db().execute("UPDATE regning SET " + change);
        ASSERT_TRUE(tamb3100(desk.goApp, 1));
        EXPECT_THAT(textOf(desk.ui.printed.back()), HasText(line));
    }
}

TEST_F(Prints, TheControlReportIsMarkedPrintedOnlyWhenItWas)
{
    Desk desk(installation, Edition::LocalOffice);
    // Answering no to the question about the destination sends the report to the screen hook.
    desk.ui.answers = {false};
    tamb4110(desk.goApp, desk.hooks);
    EXPECT_THAT(desk.ui.shown, ElementsAre("Hvor vil du ha utskriften?"));
    EXPECT_THAT(desk.onScreen, ElementsAre("", QString(136, u'x')));
    tamb4110(desk.goApp, desk.hooks, Output::None);
    EXPECT_THAT(desk.ui.printed, IsEmpty());

    desk.ui.printerWorks = false;
    tamb4110(desk.goApp, desk.hooks, Output::Printer);
    // A failed print must leave the mark off, or the report would count as printed although no
    // paper came out.
    EXPECT_FALSE(desk.isMarkedPrinted());
    EXPECT_EQ(desk.ui.printerSetups, 1);

    desk.ui.printerWorks = true;
    tamb4110(desk.goApp);
    EXPECT_TRUE(desk.isMarkedPrinted());
    // The count stays at 1, so the last call prints without another printer setup.
    EXPECT_EQ(desk.ui.printerSetups, 1);
    EXPECT_EQ(desk.ui.printed.back().title, "TITTEL");
    EXPECT_EQ(desk.ui.printed.back().subtitle, "av meg");
    // All four calls are logged, also the one with Output::None and the one that failed.
    EXPECT_EQ(desk.uses("PTAMBU4110"), 4);
}

TEST_F(Prints, TheControlReportSaysWhyThereIsNone)
{
    Desk desk(installation, Edition::Workshop);
    // The order of the cases matters because the changes pile up. The report is already gone in
    // the second and third case, and the message must still name the more basic reason: first the
    // missing control, then the missing settlement.
    const std::pair<const char*, const char*> cases[] = {
        {"DELETE FROM oppgjrapp", "Finner ikke oppgjørsrapporten."},
        {"UPDATE oppgjoer SET kontrollert = 0", "Rapport kan derfor ikke skrives ut!"},
        {"DELETE FROM oppgjoer", "Finner ikke oppgjøret i databasen."},
    };
    for (const auto& [change, message] : cases) {
        desk.db().execute(change);
        tamb4110(desk.goApp, desk.hooks);
        EXPECT_THAT(desk.ui.takeShown(), ElementsAre(HasText(message)));
    }
}

// Part one is 9000 with credits of -500, and part two is 2000 from Ireland. faktura covers both
// parts, 9000 + 2000 = 11000, and faktdel2 the share of part two, so part one of a booking code is
// the difference. Part one alone is given an approval.
Oppgjoer settlementOfBothParts()
{
    const std::size_t ireland = *indexOfCode(countries, u"IRL");
    Oppgjoer settlement = validSettlement();
    settlement.sumnorge = settlement.sumdel1 = 9000_kr;
    settlement.sumkredd1 = -500_kr;
    settlement.sum[ireland] = settlement.sumdel2 = settlement.faktdel2[0] = 2000_kr;
    settlement.faktura[0] = 11000_kr;
    settlement.fakturaa[0] = settlement.sumdel1a = 300_kr;
    settlement.del1 = {true, "TST1234", testDay};
    return settlement;
}

TEST_F(Prints, TheCombinedInvoiceShowsWhatIsToBePaid)
{
    Desk desk(installation, Edition::LocalOffice, settlementOfBothParts());
    desk.ui.output = Output::Printer;
    tamb4400(desk.goApp);

    EXPECT_EQ(desk.ui.printerSetups, 1);
    ASSERT_EQ(desk.ui.printed.size(), 1U);
    EXPECT_EQ(desk.ui.printed[0].layout, "tamr4401");
    // The line Regninger shows the refund before credits are taken off: 9000 + 500 = 9500 in part
    // one, and 9500 + 2000 = 11500 in all.
    for (const char* line :
         {"9999.00.00001", "2340 Vest", "Regninger | 9.500,00 | 2.000,00 | 11.500,00",
          "Sum refusjon | 9.000,00 | 2.000,00 | 11.000,00", "Irland (IRL) |  | 2.000,00",
          "Konto 2510001 (OP) | 9.000,00 | 2.000,00 | 11.000,00", "Konto 2510001 (OP) | 300,00 | 0,00 | 300,00",
          "Del 1 | Godkjent | TST1234 | 14.03.2025 | 9.000,00", "Del 2, Irland (IRL) | Ikke godkjent"})
        EXPECT_THAT(textOf(desk.ui.printed[0]), HasText(line));
}

TEST_F(Prints, IrelandIsCountedOnceWhenAFileOfFormat0ClaimedItInPartOne)
{
    Oppgjoer settlement = settlementOfBothParts();
    // sumdel1 now includes Ireland, 9000 + 2000 = 11000, while sumdel2 holds just the 100 of
    // country E. The print has to move Ireland across: 11000 - 2000 = 9000 and 100 + 2000 = 2100,
    // together 11100. Counted in both parts it would come to 13100.
    settlement.sum[*indexOfCode(countries, u"E")] = settlement.sumdel2 = 100_kr;
    settlement.sumdel1 = 11000_kr;
    settlement.faktura[0] = 11100_kr;
    settlement.faktdel2[0] = 2100_kr;
    Desk desk(installation, Edition::LocalOffice, settlement);
    tamb4400(desk.goApp, Output::Printer);

    EXPECT_THAT(textOf(desk.ui.printed.at(0)),
                AllOf(HasText("Sum refusjon | 9.000,00 | 2.100,00 | 11.100,00"),
                      HasText("Del 1 | Godkjent | TST1234 | 14.03.2025 | 9.000,00"),
                      HasText("Del 2, Irland (IRL) | Ikke godkjent |  |  | 2.000,00"), Not(HasText("Ikke fordelt"))));
}

TEST_F(Prints, TheBookingsShowOnlyWhatTheFileAndTheInvoicesGive)
{
    const std::size_t op = 0;
    const std::size_t as = *indexOfCode(bookingCodes, u"AS");
    struct Case {
        const char* name;
        std::function<void(Oppgjoer&)> change;
        std::vector<const char*> lines;
    };
    // In the first case AS has 2000 in part two but no total, so its part one and total stay
    // blank; OP explains 8000 of the 9000 in part one, and the remaining 1000 gets a line of its
    // own. In the second case no code has a total, so all 9000 is undistributed, while part two
    // still adds up: 822,77 + 1.177,23 = 2.000,00.
    const Case cases[] = {
        {"a code left out",
         [&](Oppgjoer& s) {
             s.faktura[op] = 8000_kr;
             s.faktdel2 = {};
             s.faktdel2[as] = 2000_kr;
         },
         {"Konto 2510001 (OP) | 8.000,00 | 0,00 | 8.000,00\n", "Konto 2510009 (AS) |  | 2.000,00 | \n",
          "Ikke fordelt på konto | 1.000,00 | 0,00 | 1.000,00\n"}},
        {"no booking record",
         [&](Oppgjoer& s) {
             s.faktura = {};
             s.faktdel2[op] = 82277_oere;
             s.faktdel2[as] = 117723_oere;
         },
         {"Konto 2510001 (OP) |  | 822,77 | \n", "Konto 2510009 (AS) |  | 1.177,23 | \n",
          "Ikke fordelt på konto | 9.000,00 | 0,00 | 9.000,00\n", "Sum | 9.000,00 | 2.000,00 | 11.000,00\n"}},
    };
    for (const Case& test : cases) {
        // A new installation per case keeps one case's settlement out of the next one's database.
        const Installation here;
        Oppgjoer settlement = settlementOfBothParts();
        test.change(settlement);
        Desk desk(here, Edition::LocalOffice, settlement);
        tamb4400(desk.goApp, Output::Printer);

        const QString text = textOf(desk.ui.printed.at(0));
        // Cutting the text at the heading keeps equal amounts higher up on the form from
        // satisfying the checks.
        const QString bookings = text.sliced(text.indexOf("Bokføring"));
        for (const char* line : test.lines)
            EXPECT_THAT(bookings, HasText(line)) << test.name;
        // Subtracting part two from a missing total would print AS with -2.000,00 in part one; the
        // absence of a minus sign rules that out.
        EXPECT_THAT(bookings.left(bookings.indexOf("Herav")), Not(HasText("-"))) << test.name;
    }
}

// The settlement carries an approval by TST1234, which a workshop's form must leave out. Ireland's
// 2000 stands in the first column here, not in the second as for the local office.
TEST_F(Prints, TheWorkshopsCombinedInvoiceHasIrelandInPartOneAndNoApproval)
{
    Oppgjoer settlement = settlementOfBothParts();
    settlement.ugyldig = true;
    Desk desk(installation, Edition::Workshop, settlement);
    tamb4400(desk.goApp, Output::None);
    tamb4400(desk.goApp, Output::Screen);

    EXPECT_THAT(desk.ui.printed, IsEmpty());
    EXPECT_EQ(desk.uses("PTAMBU4400"), 2);
    ASSERT_EQ(desk.ui.previewed.size(), 1U);
    EXPECT_THAT(desk.ui.previewed[0].title, HasText("UGYLDIG"));
    EXPECT_THAT(textOf(desk.ui.previewed[0]), AllOf(HasText("Irland (IRL) | 2.000,00 | "), Not(HasText("TST1234"))));
}

TEST_F(Prints, OnlyTheLocalOfficeIsToldOfASettlementThatIsGone)
{
    Desk head(installation, Edition::HeadOffice);
    Workstation local(installation, Edition::LocalOffice);
    // Both workstations share one installation, so what the head office deletes below is gone for
    // the local office too.
    local.goApp.SettCurr(head.goApp.CurrOppgjoerId);

    head.db().execute("DELETE FROM avdeling");
    tamb4400(head.goApp);
    // takeShown() also empties the list, which the IsEmpty() check further down depends on.
    EXPECT_THAT(head.ui.takeShown(), ElementsAre("Feil: finner ingen data"));

    head.db().execute("DELETE FROM oppgjoer");
    tamb4400(head.goApp);
    tamb4400(local.goApp);
    EXPECT_THAT(head.ui.shown, IsEmpty());
    EXPECT_THAT(local.ui.shown, ElementsAre("Feil: finner ingen data"));
}

} // namespace
} // namespace tambu::test
