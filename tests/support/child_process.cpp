/*
 * Forks a child that runs one function and reports through its exit status, which the parent turns
 * into an ending. The child leaves by _exit inside the constructor, so the code after it runs in
 * the parent alone.
 */
#include "support/child_process.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <utility>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tambu::test {
namespace {

pid_t forkAfterFlushing()
{
    // Output still in the buffers would be copied by the fork and written twice.
    std::fflush(nullptr);
    return ::fork();
}

} // namespace

ChildProcess::ChildProcess(const std::function<void()>& work)
    : m_pid(forkAfterFlushing())
{
    if (m_pid != 0)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An exception that got past here would carry on through the test's own code in the child.
    try {
        work();
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    } catch (...) {
        ADD_FAILURE() << "The process was aborted";
    }
    // _exit runs no destructors, which would remove the parent's temporary directories, but it
    // does not flush either.
    std::fflush(nullptr);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
}

ChildProcess::~ChildProcess()
{
    kill();
}

ChildProcess::Ending ChildProcess::wait()
{
    int status = 0;
    // The id is cleared on the first wait, so a later kill cannot hit a process that has been
    // given the same number. A second wait gives Failed.
    if (m_pid <= 0 || ::waitpid(std::exchange(m_pid, 0), &status, 0) <= 0)
        return Ending::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return Ending::Killed;
    return status == 0 ? Ending::Succeeded : Ending::Failed;
}

ChildProcess::Ending ChildProcess::kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    return wait();
}

void dieWhileWriting(Store& db, const Sql& change)
{
    db.executeAlone("PRAGMA cache_size = 1");
    db.transaction([&] {
        db.execute(change);
        db.execute("CREATE TABLE ballast AS SELECT zeroblob(200000)"); // pushes the change out of the cache
        std::raise(SIGKILL);
    });
}

bool eventually(const std::function<bool()>& condition)
{
    // The condition is tried before the deadline is looked at, so one that already holds costs no
    // sleep.
    for (const QDeadlineTimer deadline(std::chrono::minutes(1)); !condition();) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tambu::test
