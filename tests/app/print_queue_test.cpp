/*
 * Drives a running program against a print server of the test's own and reads the server's job
 * list to see what arrived. The fixture holds one settlement with an unprinted report, for the
 * tests of a refused print and of the printer setup. The outage test builds a workshop with two
 * files to read, breaks the server at a chosen moment of the run, mends it and runs again. What
 * counts is that the queue has taken the print: the marks in the database must agree with the job
 * list, and a failed print must not turn up as a file in utskrift.
 */
#include "running_program.h"

#include "app/wiring.h"
#include "control/reports/prints.h"
#include "control/run/automatic_run.h"
#include "soundness.h"
#include "support/fixtures.h"
#include "support/print_server.h"
#include "support/screen_driver.h"
#include "support/settlement_files.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Members are made in the order they stand and destroyed in reverse, so the server is there before
// the program and outlasts it. `goApp` refers into `program` and must stay below it.
struct PrintQueue : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(program.start(installation.iniPath()));
        Oppgjoer settlement = validSettlement();
        settlement.kontrollert = true;
        // The report on the next line is stored under `CurrOppgjoerId`, so the settlement has to
        // be current first.
        goApp.SettCurr(addSettlement(goApp, settlement));
        goApp.db().insert(Oppgjrapp{goApp.CurrOppgjoerId, "Oppgjørsrapport\nav meg\nlinje\n"});
    }

    void printReport(const std::vector<Step>& steps = {})
    {
        operate([&] { tamb4110(goApp); }, steps);
    }

    // The query names no settlement because SetUp stores a single report. A test that adds another
    // would have to say which one it means.
    bool isMarkedPrinted() const { return goApp.db().value<bool>("SELECT utskrevet FROM oppgjrapp"); }

    PrintServer server;
    Installation installation;
    RunningProgram program{Edition::LocalOffice};
    TAMBUApp& goApp = program.app();
};

TEST_F(PrintQueue, AReportIsMarkedPrintedOnlyWhenTheQueueHasTakenIt)
{
    // "qt_msgbox_label" is the name that QMessageBox gives its text label. The whole text is
    // compared: the print's title, the queue, and the server's own reason.
    const auto refusal = [](const Screen& box) {
        EXPECT_EQ(box.dialog().findChild<QLabel*>("qt_msgbox_label")->text(),
                  "Klarer ikke å skrive ut: Oppgjørsrapport\nSkriver: kontor\n"
                  "Destination \"kontor\" is not accepting jobs.");
    };
    // The queue still exists and the server still answers; it only turns new jobs away, until
    // cupsaccept opens it again.
    server.run("cupsreject", {"kontor"});
    printReport({{"", refusal}});
    EXPECT_FALSE(isMarkedPrinted());
    EXPECT_THAT(server.jobs(), IsEmpty());

    server.run("cupsaccept", {"kontor"});
    printReport();
    EXPECT_TRUE(isMarkedPrinted());
    // A job reads as queue, title, copies and sides.
    EXPECT_THAT(server.jobs(), ElementsAre("kontor Oppgjørsrapport 1 one-sided"));
    // A print that was cut short would still begin with %PDF but lack the end mark.
    EXPECT_TRUE(server.document(1).startsWith("%PDF") && server.document(1).trimmed().endsWith("%%EOF"));
    EXPECT_THAT(installation.files("utskrift"), IsEmpty());
}

// The first setup is accepted and the second is dropped with "Behold oppsettet". The third accepts
// what the dialog shows, so it would bring in kontor and 3 copies if the dropped choices had been
// remembered. Both jobs must therefore show arkiv, 2 copies and two sides.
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

/// A workshop with two settlement files, whose run prints its list and then the report of each.
struct TwoFilesToRead {
    // Checked with EXPECT_TRUE since ASSERT_TRUE returns from its function, which a constructor
    // does not allow.
    TwoFilesToRead()
    {
        EXPECT_TRUE(program.start(installation.iniPath()));
        goApp.db().execute("UPDATE oppsett SET autolist = 1, autorapp = 1");
        for (const QString number : {"20250201", "20250202"}) {
            // The last digit of the number makes this argument 10 for the first file and 20 for
            // the second, which keeps their invoices apart.
            SettlementFile file = fileOfInvoices(number.right(1).toInt() * 10, 2);
            file.oppgjoer.oppgjoernr = number;
            installation.write("inn/" + number, bytesOf(file));
        }
    }

    /// With a message box for each print that fails.
    void run(const std::vector<Step>& failures = {})
    {
        // The question that opens the run comes before any print, so its step must stand ahead of
        // the failures.
        std::vector<Step> steps = {{"BLM0040", [](const Screen& question) { question.click("Ja"); }}};
        steps.insert(steps.end(), failures.begin(), failures.end());
        operate([&] { tamb4200(goApp, runHooks(goApp)); }, steps);
    }

    int unfinishedReadings() const
    {
        return goApp.db().value<int>("SELECT count(*) FROM oppgjoer WHERE innstatus <> ?", readingStage::finished);
    }

    PrintServer server;
    Installation installation;
    RunningProgram program{Edition::Workshop};
    TAMBUApp& goApp = program.app();
};

void stopServer(PrintServer& server)
{
    server.stop();
}

void startServer(PrintServer& server)
{
    server.start();
}

void removeQueues(PrintServer& server)
{
    // Takes the queues away while the server keeps running, so the program reaches the server but
    // finds no printer. The jobs go with their queue, which is why `listsKept` is 0 for this
    // fault.
    server.run("lpadmin", {"-x", "kontor"});
    server.run("lpadmin", {"-x", "arkiv"});
}

void restoreQueues(PrintServer& server)
{
    // A fresh start of the server sets up the removed queues again.
    server.stop();
    server.start();
}

// A workstation whose print server is set up but down, or has lost its queues, writes no print into a file: each print
// fails and says why, and its reading waits for the next run, which prints it once the server or the queue is back.
TEST(PrintServerOutage, FailsThePrintsOfTheRunAndTheNextRunMakesThem)
{
    const QString unreachable = "Får ikke kontakt med utskriftstjeneren ";
    const struct {
        const char* what;
        int printsTaken; ///< before the fault
        std::function<void(PrintServer&)> fault, mend;
        // The title changes from print to print, so the comparison begins after it. A server that
        // was down from the start gives a message without the printer's line.
        QString afterTitle; ///< in the failure's message
        int listsKept;      ///< of the first run, in the queue at the end
    } outages[] = {
        {"stopped before the run", 0, stopServer, startServer, "\n" + unreachable, 0},
        {"stopped after the run's first print", 1, stopServer, startServer, "\nSkriver: kontor\n" + unreachable, 1},
        {"its queues removed after the run's first print", 1, removeQueues, restoreQueues,
         "\nSkriver: kontor\nNo such file or directory", 0},
    };
    for (const auto& outage : outages) {
        SCOPED_TRACE(outage.what);
        TwoFilesToRead work;
        bool struck = false;
        // Each print reads the clock before it goes to the queue.
        const auto strike = [&] {
            // Strikes at the first clock reading at which the queue holds the wanted number of
            // jobs. `struck` is tested first, so a server that has been stopped is not asked for
            // its jobs again.
            if (struck || work.server.jobs().size() != outage.printsTaken)
                return;
            outage.fault(work.server);
            struck = true;
        };
        // With no print to wait for, the fault is made here, before the run begins, and not at
        // some clock reading within it.
        if (outage.printsTaken == 0)
            strike();
        work.program.onClock = strike;
        const Step failure = {"", [&](const Screen& box) {
                                  const QString text = box.dialog().findChild<QLabel*>("qt_msgbox_label")->text();
                                  EXPECT_TRUE(text.startsWith("Klarer ikke å skrive ut: ")) << text.toStdString();
                                  EXPECT_THAT(text, HasText(outage.afterTitle));
                              }};
        // The run makes three prints, a list and two reports. So three boxes come when the server
        // was down from the start, and two when the list had already been taken.
        work.run(std::vector<Step>(3 - outage.printsTaken, failure));
        EXPECT_THAT(work.installation.files("utskrift"), IsEmpty());
        // Both readings wait even where the list got through, since their reports did not.
        EXPECT_EQ(work.unfinishedReadings(), 2);

        // `strike` refers to locals that end before `work` does, so the program must not hold on
        // to it when it closes.
        work.program.onClock = [] {};
        outage.mend(work.server);
        work.run();
        EXPECT_EQ(work.unfinishedReadings(), 0);
        EXPECT_THAT(work.installation.files("utskrift"), IsEmpty());
        // The second run prints its list anew, beside one that the first run may have left.
        // Stopping the server after the first print thus gives 1 + 1 lists and 2 reports, four
        // jobs; removing the queues gives 1 + 0 lists and 2 reports, three jobs.
        QStringList prints(1 + outage.listsKept, "kontor Innleste oppgjør 1 one-sided");
        prints << QStringList(2, "kontor KONTROLL AV OPPGJØR FRA ORTOPEDISK VERKSTED 1 one-sided");
        EXPECT_THAT(work.server.jobs(), testing::UnorderedElementsAreArray(prints));
    }
}

} // namespace
} // namespace tambu::test
