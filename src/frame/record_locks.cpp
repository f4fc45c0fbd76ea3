/*
 * Hands out locks on byte ranges of a lock file and counts, per first byte, how many RecordLock
 * objects rely on each range. A range stays locked while it has such an object or is marked as
 * kept. Each RecordLock points back to its RecordLocks, which must therefore outlive it.
 */
#include "frame/record_locks.h"

#include <algorithm>
#include <utility>

namespace tambu {
namespace {

// Programs sharing a lock file exclude one another only if they agree on these positions.
constexpr LockFile::Range databaseOpen = {0};
constexpr LockFile::Range settingsRow = {1};
constexpr LockFile::Range turnstileByte = {2};
/// Begins at the byte of id 0, which no settlement has, so that the table lock has a first byte of its own.
constexpr LockFile::Range allSettlements = {16, 10'000'000};

constexpr LockFile::Range settlementRow(int oppgjoerid)
{
    // Id 25 gets byte 41, inside the table range of 16 to 10000015. An id of 0 or less gets byte
    // 10000016, just past it, so it never collides with the table lock.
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
    // After the swaps `previous` has the old lock and releases it on return. Moving an object to
    // itself leaves it unchanged.
    RecordLock previous(std::move(other));
    std::swap(m_owner, previous.m_owner);
    std::swap(m_start, previous.m_start);
    return *this;
}

RecordLock::~RecordLock()
{
    // A refused or moved-from lock has no owner and releases nothing.
    if (m_owner) {
        --m_owner->m_holds[m_start].scopes;
        m_owner->releaseIfUnused(m_start);
    }
}

void RecordLock::keep()
{
    // The bytes now stay locked after this object is gone, until releaseAll().
    if (m_owner)
        m_owner->m_holds[m_start].kept = true;
}

RecordLocks::RecordLocks(const QString& path, std::chrono::milliseconds wait)
    : m_file(path)
    , m_wait(wait)
{
}

bool RecordLocks::openShared()
{
    return m_file.lock(databaseOpen, m_wait, LockFile::Mode::Shared);
}

bool RecordLocks::openExclusively()
{
    return m_file.lock(databaseOpen, std::chrono::milliseconds(0));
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
    return take(settlementRow(oppgjoerid), std::chrono::milliseconds(0));
}

RecordLock RecordLocks::lockAllSettlements()
{
    return take(allSettlements, m_wait);
}

void RecordLocks::releaseAll()
{
    for (auto hold = m_holds.begin(); hold != m_holds.end();) {
        hold->second.kept = false;
        // The iterator moves on before the call, which may erase the entry it pointed to. A hold
        // still in use by a RecordLock survives.
        releaseIfUnused((hold++)->first);
    }
}

Store::Turnstile RecordLocks::turnstile() const
{
    return {&m_file, turnstileByte};
}

RecordLock RecordLocks::take(LockFile::Range range, std::chrono::milliseconds wait)
{
    // A range already held is not requested again, only counted, so nested locks on one row
    // succeed at once.
    if (!m_holds.contains(range.start) && !m_file.lock(range, wait))
        return {};
    Hold& hold = m_holds[range.start];
    hold.length = range.length;
    ++hold.scopes;
    return {*this, range.start};
}

// The system merges the locks of one holder, so only the bytes that no other hold covers may be given back.
void RecordLocks::releaseIfUnused(std::int64_t start)
{
    // A copy, since the entry is erased before its length is used.
    const Hold hold = m_holds[start];
    if (hold.scopes > 0 || hold.kept)
        return;
    m_holds.erase(start);

    const std::int64_t end = start + hold.length;
    // Walks the other holds in order of position and unlocks the gaps. Releasing the table while
    // byte 41 is held frees 16 to 40 and 42 to 10000015; releasing byte 41 while the table is held
    // frees nothing.
    std::int64_t next = start;
    for (const auto& [otherStart, other] : m_holds) {
        if (otherStart >= end)
            break;
        if (otherStart > next)
            m_file.unlock({next, otherStart - next});
        next = std::max(next, otherStart + other.length);
    }
    if (next < end)
        m_file.unlock({next, end - next});
}

} // namespace tambu
