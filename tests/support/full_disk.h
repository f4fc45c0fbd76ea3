#pragma once

#include <csignal>

#include <sys/resource.h>

namespace tambu::test {

/// While it lives, no file can be written beyond that many bytes.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
        : m_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_limit);
        const rlimit lowered{bytes, m_limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }

    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    void (*m_handler)(int);
    rlimit m_limit{};
};

} // namespace tambu::test
