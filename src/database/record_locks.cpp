/*
 * Turns the database-wide, settings and settlement locks into byte ranges of one lock file and
 * keeps count of who still needs them. A request goes through take(), which locks just the bytes
 * that no earlier piece covers and records a hold under the range's first byte. The RecordLock it
 * returns gives up its scope when destroyed, and releaseUnused() then unlocks the pieces that no
 * hold overlaps. Since a RecordLock points back at its RecordLocks, the latter must outlive it and
 * stay in place. The lock on the open database is kept apart from the holds, in m_isOpen.
 */
#include "database/record_locks.h"

#include <algorithm>
#include <utility>

namespace tambu {
namespace {

constexpr LockFile::Range databaseOpen = {0};
constexpr LockFile::Range settingsRow = {1};
constexpr LockFile::Range turnstileByte = {2};
/// To change its lock on `databaseOpen` a workstation must let go of it. This keeps a second one from taking the
/// database for itself in that moment.
constexpr LockFile::Range wantsDatabaseAlone = {3};

constexpr std::chrono::milliseconds noWait(0);
/// Begins at the byte of id 0, which no settlement has, so that the table lock has a first byte of its own.
constexpr LockFile::Range allSettlements = {16, 10'000'000};

constexpr LockFile::Range settlementRow(int oppgjoerid)
{
    // Id 42 gets byte 58. An id of 0 or less gets byte 10000016, the first one past
    // allSettlements, so it does not collide with the table lock.
    return {allSettlements.start + (oppgjoerid > 0 ? oppgjoerid : allSettlements.length)};
}

} // namespace

RecordLock::RecordLock(RecordLocks& owner, std::int64_t start)
    : m_owner(&owner)
    , m_start(start)
{
}

RecordLock::RecordLock(RecordLock&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_start(other.m_start)
{
}

RecordLock& RecordLock::operator=(RecordLock&& other) noexcept
{
    // After the swaps `previous` carries the lock held before, and releases it on return.
    // Assigning an object to itself leaves it unchanged.
    RecordLock previous(std::move(other));
    std::swap(m_owner, previous.m_owner);
    std::swap(m_start, previous.m_start);
    return *this;
}

RecordLock::~RecordLock()
{
    // A refused or moved-from lock has no owner. The count must fall before releaseUnused() looks
    // at it.
    if (m_owner) {
        --m_owner->m_holds[m_start].scopes;
        m_owner->releaseUnused();
    }
}

void RecordLock::keep()
{
    if (m_owner)
        m_owner->m_holds[m_start].kept = true;
}

RecordLocks::RecordLocks(const QString& path, std::chrono::milliseconds wait)
    : m_file(path, LockFile::Access::Create)
    , m_wait(wait)
{
}

bool RecordLocks::openShared()
{
    m_isOpen = m_isOpen || m_file.lock(databaseOpen, m_wait, LockFile::Mode::Shared);
    return m_isOpen;
}

bool RecordLocks::openExclusively()
{
    if (!m_isOpen || !m_file.lock(wantsDatabaseAlone, noWait))
        return false;
    // From here wantsDatabaseAlone is held. Success keeps it until shareAgain(); failure calls
    // that at once.
    m_file.unlock(databaseOpen);
    m_isOpen = m_file.lock(databaseOpen, noWait);
    if (m_isOpen)
        return true;
    shareAgain();
    return false;
}

void RecordLocks::shareAgain()
{
    if (std::exchange(m_isOpen, false))
        m_file.unlock(databaseOpen);
    // The shared lock comes back before wantsDatabaseAlone is freed, so no other workstation can
    // start its own switch in between. If it is refused, m_isOpen stays false.
    std::ignore = openShared();
    m_file.unlock(wantsDatabaseAlone);
}

RecordLock RecordLocks::lockSettings()
{
    return take(settingsRow, m_wait);
}

RecordLock RecordLocks::lockSettlement(int oppgjoerid)
{
    return take(settlementRow(oppgjoerid), m_wait);
}

RecordLock RecordLocks::lockSettlementIfFree(int oppgjoerid)
{
    return take(settlementRow(oppgjoerid), noWait);
}

RecordLock RecordLocks::lockAllSettlements()
{
    return take(allSettlements, m_wait);
}

void RecordLocks::releaseAll()
{
    // Holds that a living RecordLock still counts on survive this.
    for (auto& entry : m_holds)
        entry.second.kept = false;
    releaseUnused();
}

Store::Turnstile RecordLocks::turnstile()
{
    return {&m_file, turnstileByte};
}

RecordLock RecordLocks::take(LockFile::Range range, std::chrono::milliseconds wait)
{
    const std::vector<LockFile::Range> missing = missingPieces(range);
    if (!m_file.lockAll(missing, wait))
        return {};
    m_pieces.insert(m_pieces.end(), missing.begin(), missing.end());
    std::ranges::sort(m_pieces, {}, &LockFile::Range::start);

    // A first byte always comes with the same length, as no settlement begins at byte 16, so a
    // repeated lock just adds a scope.
    Hold& hold = m_holds[range.start];
    hold.length = range.length;
    ++hold.scopes;
    return {*this, range.start};
}

std::vector<LockFile::Range> RecordLocks::missingPieces(LockFile::Range range) const
{
    // Relies on m_pieces being sorted. With a one-byte piece at 58, asking for allSettlements
    // yields {16, 42} and {59, 9999957}.
    std::vector<LockFile::Range> missing;
    std::int64_t next = range.start;
    for (const LockFile::Range piece : m_pieces) {
        if (!piece.overlaps(range))
            continue;
        if (piece.start > next)
            missing.push_back({next, piece.start - next});
        next = piece.end();
    }
    if (next < range.end())
        missing.push_back({next, range.end() - next});
    return missing;
}

// A piece can only be given back whole, so it stays for as long as any hold needs a part of it.
void RecordLocks::releaseUnused()
{
    // Holds go first, because the pieces are judged by those that remain. If settlement 42 was
    // locked under the table lock, it has no piece of its own, and the large piece stays until
    // that hold ends too.
    std::erase_if(m_holds, [](const auto& entry) { return entry.second.scopes == 0 && !entry.second.kept; });
    std::erase_if(m_pieces, [this](LockFile::Range piece) {
        const auto needsIt = [&](const auto& entry) { return piece.overlaps({entry.first, entry.second.length}); };
        if (std::ranges::any_of(m_holds, needsIt))
            return false;
        m_file.unlock(piece);
        return true;
    });
}

} // namespace tambu
