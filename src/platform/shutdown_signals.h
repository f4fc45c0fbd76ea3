#pragma once

#include <QSocketNotifier>

#include <functional>

namespace tambu {

/// While it lives, the signals with which the system asks a program to end (SIGTERM, SIGHUP and SIGINT) do not end
/// it. The function is called instead, the next time that events are processed. There can be one at a time.
class ShutdownSignals {
public:
    explicit ShutdownSignals(const std::function<void()>& onSignal);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    QSocketNotifier m_notifier;
};

} // namespace tambu
