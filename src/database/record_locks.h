#pragma once

#include "platform/lock_file.h"
#include "platform/store.h"

#include <map>

namespace tambu {

class RecordLocks;

/// A lock that lasts as long as this object, unless it is kept. False when it was refused.
/// A lock that the workstation already held stays held afterwards.
class [[nodiscard]] RecordLock {
public:
    RecordLock() = default;
    RecordLock(RecordLock&& other) noexcept;
    RecordLock& operator=(RecordLock&& other) noexcept;
    ~RecordLock();

    explicit operator bool() const { return m_owner != nullptr; }

    /// Lets the lock outlive this object, until RecordLocks::releaseAll().
    void keep();

private:
    friend class RecordLocks;
    RecordLock(RecordLocks& owner, std::int64_t start);

    RecordLocks* m_owner = nullptr;
    std::int64_t m_start = 0;
};

/// This workstation's locks on the lock file of the data directory.
///
/// Settlements are locked before a transaction begins, so that nobody waits for one while blocking the database.
/// The settings row is locked inside the transaction, where no other workstation can be holding it.
class RecordLocks {
public:
    /// Every attempt waits up to `wait`. Throws Failure when the file cannot be opened.
    RecordLocks(const QString& path, std::chrono::milliseconds wait);

    /// Tells the others that the database is open here. Refused while one of them has it alone.
    [[nodiscard]] bool openShared();
    /// Follows openShared(). Refused while another workstation has the database open.
    [[nodiscard]] bool openExclusively();
    /// Ends openExclusively(), and lets the others in again.
    void shareAgain();

    RecordLock lockSettings();
    RecordLock lockSettlement(int oppgjoerid);
    /// For use inside a transaction, where waiting would hold up everyone.
    RecordLock lockSettlementIfFree(int oppgjoerid);
    /// The table lock: refused while another workstation holds any settlement.
    RecordLock lockAllSettlements();

    /// Ends every lock that was kept, such as the chooser's hold on the current settlement.
    void releaseAll();

    Store::Turnstile turnstile();

private:
    friend class RecordLock;

    struct Hold {
        std::int64_t length = 1;
        int scopes = 0;
        bool kept = false;
    };

    RecordLock take(LockFile::Range range, std::chrono::milliseconds wait);
    std::vector<LockFile::Range> missingPieces(LockFile::Range range) const;
    void releaseUnused();

    LockFile m_file;
    std::chrono::milliseconds m_wait;
    bool m_isOpen = false;
    std::map<std::int64_t, Hold> m_holds; ///< by first byte
    /// What has been locked on their behalf, in order. Holds may overlap, and these may not.
    std::vector<LockFile::Range> m_pieces;
};

} // namespace tambu
