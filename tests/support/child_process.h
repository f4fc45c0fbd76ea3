#pragma once

#include "platform/store.h"

#include <functional>

#include <sys/types.h>

namespace tambu::test {

/// Runs a function in a process of its own, which never outlives this object.
///
/// It must open the database for itself, and the locks that the test holds at the fork last as long as it does.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void()>& work);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Ending {
        Succeeded, ///< the function returned, and none of its expectations failed
        Killed,
        Failed,
    };

    Ending wait();
    bool succeeded() { return wait() == Ending::Succeeded; }
    /// As a power cut would. Tells how it ended, which may have been earlier.
    Ending kill();

private:
    pid_t m_pid;
};

/// For a child: is killed when the change has reached the database file but is not committed.
void dieWhileWriting(Store& db, const Sql& change);

/// Waits up to a minute for the condition to come true.
bool eventually(const std::function<bool()>& condition);

} // namespace tambu::test
