// Measures the program against yardsticks taken in the same go, so that the ratios mean the same on any machine.
//
//     tambubench [DIVISOR]
//
// A divisor makes the files smaller and fewer, and measures only once. The installations are made in the
// system's temp directory, which needs 2 GB and should lie on the kind of disk that is of interest.

#include "run_figures.h"
#include "screen_figures.h"

#include <cstdio>

namespace tambu::benchmark {
namespace {

using test::Installation;

// Also the largest divisor, at which a file still holds one invoice.
constexpr int fullFile = 1000;
constexpr int monthsOfHistory = 99;

void printHeading(const QString& title, const char* measured, const char* yardstick)
{
    // The widths match the rows below: 42 is the indent of 2 and the name of 40, 17 is a time as
    // "%8.3f (%6.3f)", and 15 is a ratio as "%7.2f (%5.2f)". Change them together.
    std::printf("\n%-42s %17s %17s %15s  %s\n", qPrintable(title), measured, yardstick, "ratio", "goal");
}

void printTime(const QString& what, Time time)
{
    // Leaves the line open, so that printRatio can go on with it; other callers must end it
    // themselves.
    std::printf("  %-40s %8.3f (%6.3f)", qPrintable(what), time.wall, time.cpu);
}

void printRatio(const QString& what, Time time, Time yardstick, const char* goal)
{
    // Below 1 means faster than the yardstick: 3 s against 2 s gives 1.50. The goal is only
    // printed beside it, and missing it does not change the exit code.
    printTime(what, time);
    std::printf(" %8.3f (%6.3f) %7.2f (%5.2f)  %s\n", yardstick.wall, yardstick.cpu, time.wall / yardstick.wall,
                time.cpu / yardstick.cpu, goal);
}

class Benchmark {
public:
    // Divisor 1 gives 100 files of 1000 invoices in two rounds; 10 gives 10 files of 100 in one
    // round. With 50 the count would fall to 2, but it stops at 4, so that compareFileSizes, which
    // halves it, still has several files to set against one.
    explicit Benchmark(int divisor)
        : m_fileSize(fullFile / divisor)
        , m_fileCount(std::max(100 / divisor, 4))
        , m_rounds(divisor == 1 ? 2 : 1)
    {
    }

    void run()
    {
        std::printf("Seconds by the clock (and of the processor). Runs are the best of %d.\n", m_rounds);
        // This run is made to fill the small installation, and its figures are dropped. The large
        // one starts as a copy of it and then gets the history, so both hold the same recent month
        // for compareScreens to look up.
        measureRun(m_small, m_recent);
        copyDatabase(m_small, m_large);
        // The result crosses back through shared memory and cannot be void, hence the `true`. The
        // history itself stays on disk, where this process finds it.
        inOwnProcess([&] {
            addHistory(m_large, monthsOfHistory);
            return true;
        });
        compareRuns();
        compareFileSizes();
        // Both figures are gathered by timeRun, so they are complete only after the two
        // comparisons above.
        std::printf("\nPeak memory of any run: %.0f MB (goal: under 150)\n", m_peakMegabytes);
        std::printf("Longest time without a repaint in any run: %.3f s\n", m_longestStall);
        compareScreens();
        showHitList();
        showSharing();
    }

private:
    using Times = std::pair<Time, Time>;

    // The history counts as 99 months the size of the recent one: at divisor 1 that is 10 files of
    // 1000 invoices, times 100, or 1,000,000.
    int largeSize() const { return m_recent.invoices() * (monthsOfHistory + 1); }

    /// The two take turns, so that a busy spell of the machine hits both alike.
    Times bestOfRounds(const std::function<Times()>& round) const
    {
        Times times = round();
        for (int done = 1; done < m_rounds; ++done) {
            const Times next = round();
            // Clock and processor are minimised separately, so a result may mix rounds: 3.0 (1.0)
            // and 2.5 (1.2) give 2.5 (1.0).
            times = {best(times.first, next.first), best(times.second, next.second)};
        }
        return times;
    }

    Time timeRun(const Installation& installation, const Batch& batch)
    {
        const RunFigures figures = measureRun(installation, batch);
        m_peakMegabytes = std::max(m_peakMegabytes, figures.peakMegabytes);
        m_longestStall = std::max(m_longestStall, figures.longestStall);
        return figures.time;
    }

    void compareRuns()
    {
        const Batch batch = {m_fileCount, m_fileSize};
        const auto compareOn = [&](const Installation& start, const QString& what) {
            const auto [run, bare] = bestOfRounds([&] {
                // Made anew in each round, since a run changes its database and the next round
                // must start from the same state.
                const Installation forRun;
                const Installation forInsertion;
                copyDatabase(start, forRun);
                copyDatabase(start, forInsertion);
                const Time time = timeRun(forRun, batch);
                // Comes after the run, because it is handed the installation that the run has just
                // worked on.
                return Times(time, measureBareInsertion(forInsertion, forRun));
            });
            printRatio(what, run, bare, "at most 2");
        };
        printHeading(QString("%1 files of %2 invoices").arg(batch.files).arg(m_fileSize), "the run", "bare insertion");
        compareOn(Installation(), "into an empty database");
        compareOn(m_large, QString("into one of %1 invoices").arg(largeSize()));
    }

    void compareFileSizes()
    {
        // Both sides import the same number of invoices: at divisor 1, one file of 50,000 against
        // 50 files of 1000.
        const Batch many = {m_fileCount / 2, m_fileSize};
        const auto [one, several] = bestOfRounds([&] {
            // Timed in a statement of its own, because C++ does not fix the order in which
            // arguments are evaluated.
            const Time time = timeRun(Installation(), {1, many.invoices()});
            return Times(time, timeRun(Installation(), many));
        });
        printHeading(QString("%1 invoices").arg(many.invoices()), "in one file",
                     qPrintable(QString("in %1 files").arg(many.files)));
        printRatio("the run", one, several, "at most 1.5");
    }

    void compareScreens() const
    {
        // Each row ties a caption to a member of ScreenFigures, so that one loop can read the same
        // figure from the large and the small result.
        const std::pair<const char*, Time ScreenFigures::*> rows[] = {
            {"start-up", &ScreenFigures::startUp},
            {"settlement chooser", &ScreenFigures::chooser},
            {"invoice list", &ScreenFigures::invoiceList},
            {"invoice viewer", &ScreenFigures::viewer},
            {"search by identity number", &ScreenFigures::searchByNumber},
            {"search by beginning of surname", &ScreenFigures::searchBySurname},
            {"search by settlement", &ScreenFigures::searchBySettlement},
        };
        const ScreenFigures large = measureScreens(m_large, m_recent);
        const ScreenFigures small = measureScreens(m_small, m_recent);
        printHeading("Screens, by invoices in the database", qPrintable(QString::number(largeSize())),
                     qPrintable(QString::number(m_recent.invoices())));
        for (const auto& [what, figure] : rows)
            printRatio(what, large.*figure, small.*figure, "at most 2, or under 0.1 s");
    }

    void showHitList() const
    {
        const HitListFigures figures = measureHitList(m_large, m_recent);
        std::printf("\nA hit list of %d invoices\n", figures.hits);
        // The first pair names its type because the bare braces after it give the compiler nothing
        // to deduce from.
        for (const auto& [what, time] : {std::pair("search", figures.search),
                                         {"slowest re-sorting", figures.slowestSort},
                                         {"scrolling to the end", figures.scroll}}) {
            printTime(what, time);
            std::puts("");
        }
    }

    void showSharing() const
    {
        const SharingFigures figures = measureBroadSearch(m_large);
        std::printf("\nA search of all lines in %d invoices, while another workstation writes\n", largeSize());
        printTime("search", figures.search);
        std::printf("\nLongest wait of the writer: %.3f s (goal: under 1)\n", figures.longestWait);
    }

    // Members are initialised in the order of declaration, and m_recent reads this one, so it must
    // stay above it.
    const int m_fileSize;
    const int m_fileCount;
    const int m_rounds;
    const Batch m_recent = {10, m_fileSize, QDate(2024, 12, 1)};
    const Installation m_small; ///< holds the recent month
    const Installation m_large; ///< holds that and the history
    double m_peakMegabytes = 0;
    double m_longestStall = 0;
};

} // namespace
} // namespace tambu::benchmark

int main(int argc, char** argv)
{
    using namespace tambu::benchmark;
    // Text that is not a number becomes 0 and is refused below along with a real 0.
    const int divisor = argc > 1 ? QByteArray(argv[1]).toInt() : 1;
    if (argc > 2 || divisor < 1 || divisor > fullFile) {
        std::fprintf(stderr, "Usage: tambubench [DIVISOR from 1 to %d]\n", fullFile);
        return EXIT_FAILURE;
    }
    // Set before the first QApplication, which picks its platform then; child processes inherit
    // the variables.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    qputenv("CUPS_SERVER", "/dev/null");
    // Into a file or pipe, output would otherwise wait in a full buffer; by line, each figure
    // appears as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A failed require ends up here. Catching it also unwinds the Benchmark, so its temporary
    // installations are removed.
    try {
        Benchmark(divisor).run();
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
}
