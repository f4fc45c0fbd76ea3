#include "platform/lock_file.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tambu {
namespace {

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

LockFile::LockFile(const QString& path)
    : m_path(resolvePath(path))
    , m_descriptor(::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (m_descriptor < 0)
        throw Failure(errorNumber::accessDenied, "Får ikke åpnet låsefilen: " + qt_error_string(errno), path);
}

LockFile::~LockFile()
{
    ::close(m_descriptor);
}

bool LockFile::lock(Range range, std::chrono::milliseconds wait, Mode mode) const
{
    const QDeadlineTimer deadline(wait);
    while (!setLock(m_descriptor, range, mode == Mode::Shared ? F_RDLCK : F_WRLCK)) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            throw Failure(errorNumber::accessDenied, "Låsing er ikke mulig: " + qt_error_string(errno), m_path);
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LockFile::unlock(Range range) const
{
    setLock(m_descriptor, range, F_UNLCK);
}

} // namespace tambu
