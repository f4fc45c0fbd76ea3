/*
 * Tests the reports on settlements: the check of the period typed, the choice of settlements for a
 * period and department, and the way from a line of a report to its invoice. The fixture stores
 * controlled settlements together with a report text for each. Both screens work by changing the
 * program's current settlement, so the tests also check that it is the old one again afterwards.
 */
#include "admin/screens/report_screen.h"

#include "admin/period_reports.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QListView>
#include <QTest>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ReportScreens : public testing::Test {
protected:
    // The change is applied after the defaults and before storing, so a test can also take back
    // kontrollert.
    int addControlled(const QString& number, const std::function<void(Oppgjoer&)>& change = {})
    {
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = number;
        settlement.kontrollert = true;
        if (change)
            change(settlement);
        const int id = addSettlement(goApp, settlement);
        station.db().insert(Oppgjrapp{id, number + "\n\n\n"});
        return id;
    }

    Installation installation;
    Workstation station{installation, Edition::Workshop};
    TAMBUApp& goApp = station.goApp;
    ScriptedUi& ui = station.ui;
};

TEST(ReportPeriod, IsAMonthFrom2000ToThisYear)
{
    // The test day is in 2025, so 202601 fails on its year, while 202513 and 202500 fail on months
    // 13 and 0.
    const std::pair<const char*, const char*> faults[] = {
        {"  ", "Ingen periode"}, {"2025", "Feil format"}, {"199912", "Årstall"}, {"202601", "Årstall"},
        {"20x501", "Årstall"},   {"202513", "Måned"},     {"202500", "Måned"},
    };
    for (const auto& [period, fault] : faults)
        EXPECT_THAT(reportPeriodFault(period, testDay), HasText(fault)) << period;
    EXPECT_EQ(reportPeriodFault("200001", testDay), "");
    EXPECT_EQ(reportPeriodFault("202512", testDay), "");
}

// Of the five settlements in February 2025 one is invalid, one not controlled and one in another
// department. The other two come in order of number, not in the order they were added.
TEST_F(ReportScreens, EachControlledValidSettlementOfThePeriodIsReported)
{
    addControlled("20250205");
    addControlled("20250201");
    addControlled("20250202", [](Oppgjoer& s) { s.ugyldig = true; });
    addControlled("20250203", [](Oppgjoer& s) { s.kontrollert = false; });
    addControlled("20250204", [](Oppgjoer& s) { s.avdelingsnr = "00002"; });
    const int current = addControlled("20250101");
    goApp.SettCurr(current);

    const auto work = [&](const Screen& screen) {
        screen.click("OK");
        screen.type("Oppgjørsperiode :", "202502");
        screen.click("OK");
        // The second message comes because no department has been chosen yet, although the period
        // has settlements.
        EXPECT_THAT(ui.takeShown(), ElementsAre("Ingen periode valgt", "Ingen aktuelle oppgjør funnet"));

        screen.choose("Ortopedisk Verksted", "999999999/00001");
        // None prints nothing and Printer prints both reports, which makes the two counted below.
        // The run to the screen adds none.
        for (const Output output : {Output::None, Output::Printer}) {
            ui.output = output;
            screen.click("OK");
        }
        ui.output = Output::Screen;
        const Step report{"KIRU4130", [](const Screen& shown) { shown.click("Ok"); }};
        operate([&] { screen.click("OK"); }, {report, report});
    };
    operate([&] { tamb4121(goApp); }, {{"KIRU4121", work}});

    ASSERT_EQ(ui.printed.size(), 2U);
    EXPECT_EQ(ui.printed[0].title, "20250201");
    EXPECT_EQ(ui.printed[1].title, "20250205");
    EXPECT_EQ(goApp.CurrOppgjoerId, current);
    EXPECT_THAT(ui.shown, IsEmpty());
}

TEST_F(ReportScreens, AnInvoicesLineOpensTheInvoice)
{
    const int other = addControlled("20250101");
    const int shown = addControlled("20250201");
    addInvoice(goApp, shown, validInvoice(7));
    goApp.SettCurr(shown);
    // The invoice number stands right-aligned in the six columns after the first 59.
    const auto lineOf = [](int lopenr) { return QString(59, u'x') + rightAligned(lopenr, 6) + " 1007"; };
    const QStringList lines = QStringList(18, lineOf(7)) << lineOf(7) << lineOf(8) << "Oppgjøret avvises";

    const auto work = [&](const Screen& screen) {
        auto* list = screen.dialog().findChild<QListView*>();
        const auto activate = [list](int line) {
            list->setCurrentIndex(list->model()->index(line - 1, 0));
            QTest::keyClick(list, Qt::Key_Return);
        };
        operate([&] { activate(18), activate(20), activate(21); }, {});
        // The invoice screen leaves another settlement current, and the report has to set its own
        // again.
        operate([&] { activate(19); }, {{"TAMB3010", [&](const Screen&) { goApp.SettCurr(other); }}});
    };
    operate([&] { tamb4130(goApp, lines); }, {{"KIRU4130", work}});

    EXPECT_THAT(ui.shown, ElementsAre("Klarer ikke hente frem regning med løpenr 8"));
    EXPECT_EQ(goApp.CurrOppgjoerId, shown);
}

} // namespace
} // namespace tambu::test
