#pragma once

#include "support/child_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <ctime>
#include <stdexcept>

#include <sys/mman.h>

namespace tambu::benchmark {

/// In seconds. The processor's time leaves out the waits for the disk, and for whatever else the machine is doing.
struct Time {
    double wall = 0;
    double cpu = 0;
};

inline Time best(Time a, Time b)
{
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

class Stopwatch {
public:
    Stopwatch() { m_wall.start(); }

    Time elapsed() const
    {
        return {static_cast<double>(m_wall.nsecsElapsed()) / 1e9,
                static_cast<double>(std::clock() - m_cpu) / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = std::clock();
};

/// A time is worth nothing when the work was not done.
inline void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(std::string("Expected that ") + what);
}

/// Gives `measure` a process of its own, so that it inherits neither memory nor caches from the measurement before.
template <class Measure>
auto inOwnProcess(Measure measure)
{
    using Result = decltype(measure());
    static_assert(std::is_trivially_copyable_v<Result>);
    void* const shared = mmap(nullptr, sizeof(Result), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    require(shared != MAP_FAILED, "memory could be shared");
    const auto unmap = qScopeGuard([&] { munmap(shared, sizeof(Result)); });

    test::ChildProcess child([&] {
        char name[] = "tambubench";
        char* arguments[] = {name, nullptr};
        int count = 1;
        const QApplication application(count, arguments);
        new (shared) Result(measure());
    });
    require(child.succeeded(), "the measurement succeeded");
    return *static_cast<const Result*>(shared);
}

} // namespace tambu::benchmark
