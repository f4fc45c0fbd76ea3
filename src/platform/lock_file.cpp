#include "platform/lock_file.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu {
namespace {

using Clock = std::chrono::steady_clock;

/// The slower the answer came, the longer: else those who wait keep a file server too busy for the one who works.
Clock::duration pauseAfterRefusal(Clock::duration answerTime)
{
    using namespace std::chrono_literals;
    return std::clamp<Clock::duration>(20 * answerTime, 1ms, 200ms);
}

int openOnce(const QString& path, int flags)
{
    const int descriptor = ::open(toSystemPath(resolvePath(path)).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        throw Failure(errorNumber::accessDenied, "Får ikke åpnet låsefilen: " + qt_error_string(errno), path);
    return descriptor;
}

/// A write-only open is never handed another's handle, nor another one its.
int openForExclusive(const QString& path)
{
    return openOnce(path, O_WRONLY);
}

/// A readable open is handed the handle of the latest readable one before it when their flags agree. The first of
/// these two either differs from that one or is handed it; either way the second differs from the latest. O_APPEND
/// means nothing where nothing is written.
int openForShared(const QString& path)
{
    const int first = openOnce(path, O_RDONLY);
    const auto closeFirst = qScopeGuard([first] { ::close(first); });
    return openOnce(path, O_RDONLY | O_APPEND);
}

bool setLock(int descriptor, LockFile::Range range, short type)
{
    struct flock request = {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = range.start;
    request.l_len = range.length;
    return ::fcntl(descriptor, F_OFD_SETLK, &request) == 0;
}

} // namespace

LockFile::LockFile(const QString& path, Access access)
    : m_path(path)
{
    if (access == Access::Create)
        std::ignore = createNewFile(path);
    std::ignore = descriptorFor(access == Access::ReadOnly ? Mode::Shared : Mode::Exclusive);
}

LockFile::~LockFile()
{
    for (const int descriptor : {m_forExclusive, m_forShared}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

int LockFile::descriptorFor(Mode mode)
{
    int& descriptor = mode == Mode::Shared ? m_forShared : m_forExclusive;
    if (descriptor < 0)
        descriptor = mode == Mode::Shared ? openForShared(m_path) : openForExclusive(m_path);
    return descriptor;
}

bool LockFile::lock(Range range, std::chrono::milliseconds wait, Mode mode)
{
    return lockAll({&range, 1}, wait, mode);
}

bool LockFile::lockAll(std::span<const Range> ranges, std::chrono::milliseconds wait, Mode mode)
{
    if (std::ranges::find_first_of(ranges, m_held, &Range::overlaps, {}, &Held::range) != ranges.end())
        throw std::logic_error("A lock overlaps one that is held already");

    const int descriptor = descriptorFor(mode);
    const QDeadlineTimer deadline(wait);
    for (auto asked = Clock::now(); !tryLockAll(ranges, descriptor, mode); asked = Clock::now()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(pauseAfterRefusal(Clock::now() - asked));
    }
    for (const Range range : ranges)
        m_held.push_back({range, mode});
    return true;
}

bool LockFile::tryLockAll(std::span<const Range> ranges, int descriptor, Mode mode) const
{
    for (std::size_t tried = 1; tried <= ranges.size(); ++tried) {
        if (setLock(descriptor, ranges[tried - 1], mode == Mode::Shared ? F_RDLCK : F_WRLCK))
            continue;
        const int error = errno;
        // The refused range too. On an SMB mount that two users share, the server may have granted what this machine
        // then refused, since the other was still giving it back; it would stay ours, and shut out everyone.
        for (const Range range : ranges.first(tried))
            setLock(descriptor, range, F_UNLCK);
        if (error != EAGAIN && error != EACCES && error != EINTR)
            throw Failure(errorNumber::accessDenied, "Låsing er ikke mulig: " + qt_error_string(error), m_path);
        return false;
    }
    return true;
}

void LockFile::unlock(Range range)
{
    const auto held = std::ranges::find(m_held, range, &Held::range);
    if (held == m_held.end())
        throw std::logic_error("A lock is given back otherwise than it was taken");
    setLock(held->mode == Mode::Shared ? m_forShared : m_forExclusive, range, F_UNLCK);
    m_held.erase(held);
}

void LockFile::refreshLength() const
{
    struct statx status = {};
    ::statx(m_forExclusive >= 0 ? m_forExclusive : m_forShared, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE,
            &status);
}

bool LockFile::isStillNamed(const QString& path) const
{
    const QString resolved = resolvePath(path);
    // An NFS client would otherwise follow the name as it last knew it, to a file that has since been moved away.
    // Opening the directory makes it ask the server whether the directory has changed.
    if (const int directory =
            ::open(toSystemPath(QFileInfo(resolved).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directory >= 0)
        ::close(directory);
    const int descriptor = ::open(toSystemPath(resolved).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat named = {};
    struct stat held = {};
    const bool same = ::fstat(descriptor, &named) == 0
        && ::fstat(m_forExclusive >= 0 ? m_forExclusive : m_forShared, &held) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino;
    ::close(descriptor);
    return same;
}

} // namespace tambu
