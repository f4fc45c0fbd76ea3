#include "platform/lock_file.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <QDeadlineTimer>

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

int openForLocking(const QString& path, LockFile::Access access)
{
    if (access == LockFile::Access::Create)
        std::ignore = createNewFile(path);
    const int flags = (access == LockFile::Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    const int descriptor = ::open(toSystemPath(resolvePath(path)).constData(), flags);
    if (descriptor < 0)
        throw Failure(errorNumber::accessDenied, "Får ikke åpnet låsefilen: " + qt_error_string(errno), path);
    return descriptor;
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
    , m_descriptor(openForLocking(path, access))
{
}

LockFile::~LockFile()
{
    ::close(m_descriptor);
}

bool LockFile::lock(Range range, std::chrono::milliseconds wait, Mode mode)
{
    return lockAll({&range, 1}, wait, mode);
}

bool LockFile::lockAll(std::span<const Range> ranges, std::chrono::milliseconds wait, Mode mode)
{
    if (std::ranges::find_first_of(ranges, m_held, &Range::overlaps) != ranges.end())
        throw std::logic_error("A lock overlaps one that is held already");

    const QDeadlineTimer deadline(wait);
    for (auto asked = Clock::now(); !tryLockAll(ranges, mode); asked = Clock::now()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(pauseAfterRefusal(Clock::now() - asked));
    }
    m_held.insert(m_held.end(), ranges.begin(), ranges.end());
    return true;
}

bool LockFile::tryLockAll(std::span<const Range> ranges, Mode mode) const
{
    for (std::size_t tried = 1; tried <= ranges.size(); ++tried) {
        if (setLock(m_descriptor, ranges[tried - 1], mode == Mode::Shared ? F_RDLCK : F_WRLCK))
            continue;
        const int error = errno;
        // The refused range too. On an SMB mount that two users share, the server may have granted what this machine
        // then refused, since the other was still giving it back; it would stay ours, and shut out everyone.
        for (const Range range : ranges.first(tried))
            setLock(m_descriptor, range, F_UNLCK);
        if (error != EAGAIN && error != EACCES && error != EINTR)
            throw Failure(errorNumber::accessDenied, "Låsing er ikke mulig: " + qt_error_string(error), m_path);
        return false;
    }
    return true;
}

void LockFile::unlock(Range range)
{
    if (std::erase(m_held, range) == 0)
        throw std::logic_error("A lock is given back otherwise than it was taken");
    setLock(m_descriptor, range, F_UNLCK);
}

void LockFile::refreshLength() const
{
    struct statx status = {};
    ::statx(m_descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status);
}

} // namespace tambu
