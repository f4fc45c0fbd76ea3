/*
 * Measures a full automatic run, and the bare database work that such a run cannot do without,
 * each inside inOwnProcess. measureRun writes the batch, lets the files lie, then starts the
 * program and answers its question; the clock and the repaint watch start together at that answer.
 * Both functions check their data with require, so a run that left invoices unapproved gives no
 * figures.
 */
#include "run_figures.h"

#include "app/running_program.h"
#include "app/wiring.h"
#include "control/run/automatic_run.h"
#include "support/screen_driver.h"

#include <thread>

#include <sys/resource.h>

namespace tambu::benchmark {
namespace {

/// The event loop is what repaints, and each turn of it serves a timer that is always due.
class RepaintWatch : public QObject {
public:
    RepaintWatch() { startTimer(0); }

    double longestStall() const { return std::max(m_longest, m_sinceRepaint.elapsed().wall); }

private:
    void timerEvent(QTimerEvent*) override
    {
        // longestStall counts the gap that ends here, so it must be read before the stopwatch is
        // reset. Gaps of 0.02, 0.30 and 0.05 seconds leave 0.30.
        m_longest = longestStall();
        m_sinceRepaint = {};
    }

    Stopwatch m_sinceRepaint;
    double m_longest = 0;
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
}

int approvedInvoices(Store& db)
{
    return db.value<int>("SELECT sum(antallgodkjent) FROM oppgjoer WHERE kontrollert AND NOT merknad");
}

} // namespace

RunFigures measureRun(const test::Installation& installation, const Batch& batch)
{
    // The peak in peakMegabytes covers a process's whole life and never falls, so the making of
    // the files is kept out of the measured one.
    inOwnProcess([&] {
        writeFiles(installation, batch);
        return true;
    });
    // As files that have lain there a moment: the run watches one that was written just now for a writer still at it.
    std::this_thread::sleep_for(Environment().quietFile);
    return inOwnProcess([&] {
        Environment environment = test::testEnvironment();
        environment.quietFile = Environment().quietFile;
        test::RunningProgram program(Edition::Workshop, environment);
        require(program.start(installation.iniPath()), "the program started");
        TAMBUApp& goApp = program.app();
        const int before = approvedInvoices(goApp.db());

        Stopwatch stopwatch;
        std::optional<RepaintWatch> repaints;
        const auto agree = [&](const test::Screen& question) {
            question.click("Ja");
            stopwatch = {};
            // Made only now, so that the time before the answer counts as no stall. If the
            // question never came, value() below would throw.
            repaints.emplace();
        };
        test::operate([&] { tamb4200(goApp, runHooks(goApp)); }, {{"BLM0040", agree}});
        const RunFigures figures = {stopwatch.elapsed(), repaints.value().longestStall(), peakMegabytes()};
        require(approvedInvoices(goApp.db()) == before + batch.invoices(), "every invoice was approved");
        return figures;
    });
}

Time measureBareInsertion(const test::Installation& installation, const test::Installation& source)
{
    return inOwnProcess([&] {
        const test::Workstation workstation(installation, Edition::Workshop);
        Store& db = workstation.db();
        db.attach(databaseOf(source), "source", Store::Access::ReadOnly);
        // Found before the clock starts. The loop adds no oppgjoer rows, so a second call on the
        // same database would find the same ids again.
        const auto ids = db.query<int>("SELECT oppgjoerid FROM source.oppgjoer"
                                       " EXCEPT SELECT oppgjoerid FROM main.oppgjoer ORDER BY 1");
        require(!ids.empty(), "there is something to insert");

        const Stopwatch stopwatch;
        for (const int id : ids) {
            db.transaction([&] {
                db.execute("INSERT INTO main.regning SELECT * FROM source.regning WHERE oppgjoerid = ?", id);
                db.execute("INSERT INTO main.varelinj SELECT * FROM source.varelinj WHERE oppgjoerid = ?", id);
            });
        }
        return stopwatch.elapsed();
    });
}

} // namespace tambu::benchmark
