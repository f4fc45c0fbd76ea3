#include "running_program.h"

#include "control/reports/prints.h"
#include "support/fixtures.h"
#include "support/print_server.h"
#include "support/screen_driver.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct PrintQueue : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(program.start(installation.iniPath()));
        Oppgjoer settlement = validSettlement();
        settlement.kontrollert = true;
        goApp.SettCurr(addSettlement(goApp, settlement));
        goApp.db().insert(Oppgjrapp{goApp.CurrOppgjoerId, "Oppgjørsrapport\nav meg\nlinje\n"});
    }

    void printReport(const std::vector<Step>& steps = {})
    {
        operate([&] { tamb4110(goApp); }, steps);
    }

    bool isMarkedPrinted() const { return goApp.db().value<bool>("SELECT utskrevet FROM oppgjrapp"); }

    PrintServer server;
    Installation installation;
    RunningProgram program{Edition::LocalOffice};
    TAMBUApp& goApp = program.app();
};

TEST_F(PrintQueue, AReportIsMarkedPrintedOnlyWhenTheQueueHasTakenIt)
{
    const auto refusal = [](const Screen& box) {
        EXPECT_EQ(box.dialog().findChild<QLabel*>("qt_msgbox_label")->text(),
                  "Klarer ikke å skrive ut: Oppgjørsrapport\nSkriver: kontor\n"
                  "Destination \"kontor\" is not accepting jobs.");
    };
    server.run("cupsreject", {"kontor"});
    printReport({{"", refusal}});
    EXPECT_FALSE(isMarkedPrinted());
    EXPECT_THAT(server.jobs(), IsEmpty());

    server.run("cupsaccept", {"kontor"});
    printReport();
    EXPECT_TRUE(isMarkedPrinted());
    EXPECT_THAT(server.jobs(), ElementsAre("kontor Oppgjørsrapport 1 one-sided"));
    EXPECT_TRUE(server.document(1).startsWith("%PDF") && server.document(1).trimmed().endsWith("%%EOF"));
    EXPECT_THAT(installation.files("utskrift"), IsEmpty());
}

TEST_F(PrintQueue, TheSetUpPrintsNothingAndHoldsForThePrintsThatFollow)
{
    const auto setUp = [&](const QString& printer, int copies, const QString& button) {
        const auto choose = [&](const Screen& screen) {
            EXPECT_EQ(screen.dialog().windowTitle(), "Skriveroppsett");
            auto* printers = screen.dialog().findChild<QComboBox*>("printers");
            printers->setCurrentIndex(printers->findText(printer));
            screen.dialog().findChild<QSpinBox*>("copies")->setValue(copies);
            screen.dialog().findChild<QRadioButton*>("duplexLong")->click();
            screen.click(button);
        };
        operate([&] { goApp.ui().printerSetup(); }, {{"Skriveroppsett", choose}});
    };
    setUp("arkiv", 2, "OK");
    EXPECT_THAT(server.jobs(), IsEmpty());
    printReport();
    setUp("kontor", 3, "Behold oppsettet");
    operate([&] { goApp.ui().printerSetup(); }, {{"Skriveroppsett", [](const Screen& screen) { screen.click("OK"); }}});
    printReport();
    EXPECT_THAT(
        server.jobs(),
        ElementsAre("arkiv Oppgjørsrapport 2 two-sided-long-edge", "arkiv Oppgjørsrapport 2 two-sided-long-edge"));
}

} // namespace
} // namespace tambu::test
