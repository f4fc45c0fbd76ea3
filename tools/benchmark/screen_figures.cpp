/*
 * Times the program's screens as a user would meet them, with the painting counted in. Each
 * measurement starts the program inside inOwnProcess, opens a screen through test::operate and
 * works on it in a callback, which stores the time by reference and checks the hits of a search.
 * measureBroadSearch also has a second process write to the same database, and the two keep step
 * through files in the installation.
 */
#include "screen_figures.h"

#include "admin/screens/settlement_chooser.h"
#include "app/running_program.h"
#include "invoices/screens/invoice_list.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/screens/search_screen.h"
#include "platform/files.h"
#include "support/screen_driver.h"

#include <thread>

namespace tambu::benchmark {
namespace {

using test::Screen;

constexpr int tries = 3;

// The measurement runs three times, so it must leave the program and the database fit for the next
// try.
Time bestOf(const std::function<Time()>& measure)
{
    Time time = measure();
    for (int attempt = 1; attempt < tries; ++attempt)
        time = best(time, measure());
    return time;
}

Time timeStart(const test::Installation& installation)
{
    const Stopwatch stopwatch;
    test::RunningProgram program(Edition::Workshop);
    require(program.start(installation.iniPath()), "the program started");
    program.window().grab();
    // The time is read before the program is destroyed, so closing down is not counted.
    return stopwatch.elapsed();
}

Time timeOpening(const QString& name, const std::function<void()>& open)
{
    Time time;
    const Stopwatch stopwatch;
    const auto paint = [&](const Screen& screen) {
        // grab() renders the dialog at once, so the painting is over before the time is read.
        screen.dialog().grab();
        time = stopwatch.elapsed();
    };
    test::operate(open, {{name, paint}});
    return time;
}

Time timeAction(const Screen& screen, const std::function<void()>& action)
{
    const Stopwatch stopwatch;
    action();
    screen.dialog().grab();
    return stopwatch.elapsed();
}

int hitCount(const Screen& screen)
{
    return screen.grid().model()->rowCount();
}

Time timeSearch(TAMBUApp& goApp, const QString& label, const QString& text, int hits)
{
    Time time;
    const auto search = [&](const Screen& screen) {
        // An empty label leaves the criteria as the screen opened with them. The typing is done
        // before the clock starts.
        if (!label.isEmpty())
            screen.type(label, text);
        time = timeAction(screen, [&] { screen.click("Søk"); });
        require(hitCount(screen) == hits, "the search found its invoices");
    };
    test::operate([&] { tamb3200(goApp); }, {{"TAMB3200", search}});
    return time;
}

/// Long enough for any wait to be measured, and not to end in the error dialog.
Environment patientEnvironment()
{
    Environment environment = test::testEnvironment();
    environment.lockWait = std::chrono::minutes(5);
    return environment;
}

/// Writes a line of the log fifty times a second, and leaves its longest wait in a file.
void keepWriting(const test::Installation& installation)
{
    const test::Workstation user(installation, Edition::Workshop, patientEnvironment());
    installation.write("writing", "");
    double longest = 0;
    // Runs until the searching process writes this file. One left from an earlier call would end
    // the loop before the first insertion, so the installation must not hold it yet.
    while (!fileExists(installation.path("searched"))) {
        const Stopwatch stopwatch;
        user.db().insert(Logg());
        longest = std::max(longest, stopwatch.elapsed().wall);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    installation.write("waited", QByteArray::number(longest));
}

} // namespace

ScreenFigures measureScreens(const test::Installation& installation, const Batch& batch)
{
    return inOwnProcess([&] {
        ScreenFigures figures;
        figures.startUp = bestOf([&] { return timeStart(installation); });

        test::RunningProgram program(Edition::Workshop);
        require(program.start(installation.iniPath()), "the program started");
        TAMBUApp& goApp = program.app();
        figures.chooser = bestOf([&] { return timeOpening("TAMB4000", [&] { tamb4000(goApp); }); });

        // With a settlement current, the two searches below would be narrowed to it instead of
        // finding one invoice in each file.
        goApp.SettCurr(0);
        figures.searchByNumber =
            bestOf([&] { return timeSearch(goApp, "Pas. fødselsnr:", soughtNumber, batch.files); });
        // The six characters are "SØKT T". A made-up surname has a vowel before its blank, so none
        // of those can match.
        figures.searchBySurname =
            bestOf([&] { return timeSearch(goApp, "Pas. etternavn :", soughtSurname.left(6), batch.files); });

        // The search opens with the current settlement as its criterion.
        goApp.SettCurr(1);
        figures.searchBySettlement = bestOf([&] { return timeSearch(goApp, {}, {}, batch.invoicesPerFile); });
        figures.invoiceList = bestOf([&] { return timeOpening("TAMB3000", [&] { tamb3000(goApp); }); });
        figures.viewer = bestOf([&] { return timeOpening("TAMB3010", [&] { tamb3010(goApp, 1); }); });
        return figures;
    });
}

HitListFigures measureHitList(const test::Installation& installation, const Batch& batch)
{
    return inOwnProcess([&] {
        test::RunningProgram program(Edition::Workshop);
        require(program.start(installation.iniPath()), "the program started");
        HitListFigures figures;
        const auto work = [&](const Screen& screen) {
            // January 2025 gives April 2024, which makes ten months with the batch's own. The
            // count below holds only for a batch within one month and a history of at least nine.
            screen.type("fom:", periodOf(batch.month.addMonths(-9)));
            figures.search = timeAction(screen, [&] { screen.click("Søk"); });
            figures.hits = hitCount(screen);
            require(figures.hits == 10 * batch.invoices(), "the search found ten months");
            for (const char* heading : {"Navn *", "Fødselsnr *", "Refusjon *", "Leveringsdato*", "Org.nr/avd *"}) {
                // Each sort starts from the order that the heading before it left.
                const Time time = timeAction(screen, [&] { screen.clickHeading(heading); });
                if (time.wall > figures.slowestSort.wall)
                    figures.slowestSort = time;
            }
            figures.scroll = timeAction(screen, [&] { screen.grid().scrollToBottom(); });
        };
        test::operate([&] { tamb3200(program.app()); }, {{"TAMB3200", work}});
        return figures;
    });
}

SharingFigures measureBroadSearch(const test::Installation& installation)
{
    return inOwnProcess([&] {
        test::ChildProcess writer([&] { keepWriting(installation); });
        // Waits until the writer has its database open, so that the program does not start ahead
        // of it.
        require(test::eventually([&] { return fileExists(installation.path("writing")); }), "the writer started");
        test::RunningProgram program(Edition::Workshop, patientEnvironment());
        require(program.start(installation.iniPath()), "the program started");
        SharingFigures figures;
        const auto search = [&](const Screen& screen) {
            // One in six of the articles drawn has this code, so about a sixth of the lines match.
            // The exact number depends on the draw, and only a hit is required.
            screen.type("ISO 9999:", "61206");
            figures.search = timeAction(screen, [&] { screen.click("Søk"); });
            require(hitCount(screen) > 0, "the search found its lines");
        };
        test::operate([&] { tamb3200(program.app()); }, {{"TAMB3200", search}});
        // The order matters: this file ends the writer's loop, and only when the writer has
        // finished is its longest wait there to be read.
        installation.write("searched", "");
        require(writer.succeeded(), "every write succeeded");
        figures.longestWait = installation.read("waited").toDouble();
        return figures;
    });
}

} // namespace tambu::benchmark
