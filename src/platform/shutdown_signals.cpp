#include "platform/shutdown_signals.h"

#include <cerrno>
#include <csignal>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tambu {
namespace {

volatile std::sig_atomic_t doorbell = -1;

// A handler may interrupt anything, so this one only wakes the event loop.
void ring(int)
{
    const int interruptedError = errno;
    ::eventfd_write(doorbell, 1);
    errno = interruptedError;
}

void handleWith(void (*handler)(int))
{
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action {};
        ::sigaction(number, nullptr, &action);
        // Whoever started the program with nohup wants it to stay.
        if (action.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace

ShutdownSignals::ShutdownSignals(const std::function<void()>& onSignal)
    : m_notifier(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), QSocketNotifier::Read)
{
    doorbell = static_cast<int>(m_notifier.socket());
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [onSignal] {
        if (eventfd_t rings = 0; ::eventfd_read(doorbell, &rings) == 0)
            onSignal();
    });
    handleWith(ring);
}

ShutdownSignals::~ShutdownSignals()
{
    handleWith(SIG_DFL);
    m_notifier.setEnabled(false);
    ::close(doorbell);
}

} // namespace tambu
