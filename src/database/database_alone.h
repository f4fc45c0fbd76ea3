#pragma once

#include "database/record_locks.h"

namespace tambu {

/// Keeps the other workstations from opening the database for as long as it lives. False when one has it open.
class DatabaseAlone {
public:
    explicit DatabaseAlone(RecordLocks& locks)
        : m_locks(locks)
        , m_granted(locks.openExclusively())
    {
    }

    ~DatabaseAlone()
    {
        if (m_granted)
            m_locks.shareAgain();
    }

    DatabaseAlone(const DatabaseAlone&) = delete;
    DatabaseAlone& operator=(const DatabaseAlone&) = delete;

    explicit operator bool() const { return m_granted; }

private:
    RecordLocks& m_locks;
    bool m_granted;
};

} // namespace tambu
