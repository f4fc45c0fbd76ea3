#pragma once

#include <functional>

#include <sys/types.h>

namespace tambu::test {

/// Runs a function in a process of its own, which never outlives this object.
///
/// The test must have no database open when it starts one: SQLite's connections and locks do not survive a fork.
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
    /// As a power cut would.
    void kill();

private:
    pid_t m_pid;
};

/// Waits up to a minute for the condition to come true.
bool eventually(const std::function<bool()>& condition);

} // namespace tambu::test
