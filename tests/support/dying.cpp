/*
 * Puts its own versions of the C library's file functions in front of the real ones, so that a
 * test can kill, stop or fail the process at a chosen call, or just count calls. A test arms the
 * one trap with an operation and a piece of a path. Each wrapper then asks isChosen whether this
 * call is the one, and around makes the real call with whatever the trap adds to it. Arming
 * replaces the trap set before. The trap belongs to the process, so what a child arms after the
 * fork leaves the parent alone.
 */
#include "support/dying.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu::test {
namespace {

struct Trap {
    std::atomic<bool> armed = false;
    bool kills = false;
    int signal = SIGKILL;
    int error = 0; ///< fails the call with this instead, when it is not 0
    FileOperation operation = FileOperation::Open;
    Moment moment = Moment::Before;
    char pattern[1024] = {};
    std::atomic<int> skip = 0;
    std::atomic<int> seen = 0;
};

Trap trap;
std::atomic<bool> refusesNoReplace = false;

void set(FileOperation operation, const QString& pattern, bool kills, Moment moment, int skip, int signal = SIGKILL,
         int error = 0)
{
    // Off before the fields change and on again after the last of them, so a call begun in between
    // is not held against a half-set trap.
    trap.armed = false;
    trap.signal = signal;
    trap.error = error;
    const QByteArray bytes = pattern.toUtf8();
    // Copies at most 1023 bytes. The last byte stays zero from the start, so a longer pattern is
    // cut but still terminated.
    std::strncpy(trap.pattern, bytes.constData(), sizeof trap.pattern - 1);
    trap.operation = operation;
    trap.kills = kills;
    trap.moment = moment;
    trap.skip = skip;
    trap.seen = 0;
    trap.armed = true;
}

bool matches(FileOperation operation, const char* path)
{
    // The pattern may stand anywhere in the path, so "a.db" also matches "a.db-journal".
    return path && operation == trap.operation && std::strstr(path, trap.pattern);
}

/// Whether the call is the chosen one. Counts it.
bool isChosen(FileOperation operation, const char* path, const char* secondPath = nullptr)
{
    // A call with two paths counts once, even when both match.
    if (!trap.armed || !(matches(operation, path) || matches(operation, secondPath)))
        return false;
    ++trap.seen;
    // With skip 2 the counter reads 2, 1 and 0, so the third matching call is chosen. It is
    // negative from then on, and the trap does not go off again. When only counting, it is left
    // untouched.
    return trap.kills && trap.skip-- == 0;
}

/// Makes the call, and dies before or after it when it is the chosen one.
template <class Call>
auto around(bool chosen, Call call)
{
    // The real call is not made: the caller gets -1 and errno, as from a library call that failed.
    if (chosen && trap.error != 0) {
        errno = trap.error;
        return decltype(call())(-1);
    }
    if (chosen && trap.moment == Moment::Before)
        std::raise(trap.signal);
    const auto result = call();
    // The call has taken effect on the disk. After SIGKILL the caller does not learn of it, but
    // after SIGSTOP and a later SIGCONT it gets the result as usual.
    if (chosen && trap.moment == Moment::After)
        std::raise(trap.signal);
    return result;
}

template <class Function>
Function next(const char* name)
{
    // RTLD_NEXT looks past this definition to the library's. An ordinary lookup could find the
    // wrapper again, which would call itself without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list arguments)
{
    // The mode is passed only when a file may be created, and reading an argument that is not
    // there is undefined. O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY,
    // so all of them have to be compared.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

void dieAt(FileOperation operation, const QString& pattern, Moment moment, int skip)
{
    set(operation, pattern, true, moment, skip);
}

void renameAsNfsDoes()
{
    // Holds for the rest of the process, as nothing here turns it off.
    refusesNoReplace = true;
}

void stopAt(FileOperation operation, const QString& pattern, Moment moment, int skip)
{
    set(operation, pattern, true, moment, skip, SIGSTOP);
}

// The signal given here is not raised, because around looks at the error first.
void failAt(FileOperation operation, const QString& pattern, int error, int skip)
{
    set(operation, pattern, true, Moment::Before, skip, SIGKILL, error);
}

// Sets the count back to zero as well, so operationsSeen counts from here.
void countFrom(FileOperation operation, const QString& pattern)
{
    set(operation, pattern, false, Moment::Before, 0);
}

bool showsAsOneFile(const QString& first, const QString& second)
{
    struct stat named = {};
    struct stat linked = {};
    const auto statusOf = [](const QString& path, struct stat& status) {
        // This goes through the wrapper below, so an armed trap for Open sees these calls too.
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool known = descriptor >= 0 && ::fstat(descriptor, &status) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        return known;
    };
    // Inode numbers are unique only within one file system, so the device must agree as well. The
    // link count must also own up to a second name.
    return statusOf(first, named) && statusOf(second, linked) && named.st_ino == linked.st_ino
        && named.st_dev == linked.st_dev && named.st_nlink > 1;
}

bool showsSecondNames(const QString& directory)
{
    const QString first = QDir(directory).filePath("probe.lnk");
    const QString second = QDir(directory).filePath("probe2.lnk");
    QFile file(first);
    // Each step runs only if the one before it succeeded, so a directory that cannot be written to
    // or linked in gives false.
    const bool linked = file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush()
        && ::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()) == 0;
    file.close();
    const bool shows = linked && showsAsOneFile(first, second);
    QFile::remove(first);
    QFile::remove(second);
    return shows;
}

int operationsSeen()
{
    return trap.seen;
}

} // namespace tambu::test

using tambu::test::around;
using tambu::test::FileOperation;
using tambu::test::isChosen;
using tambu::test::modeOf;
using tambu::test::next;

// What the program and Qt ask of the C library. Each goes on to the library's own.
extern "C" {

// The mode is handed on even when it is 0, since the library ignores it unless a file may be
// created.
int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    // Looked up on the first call and kept for the later ones.
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return around(isChosen(FileOperation::Open, path), [&] { return real(path, flags, mode); });
}

// A symbol of its own in the library: code built for 64-bit file offsets calls this one and would
// pass by the wrapper above.
int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return around(isChosen(FileOperation::Open, path), [&] { return real(path, flags, mode); });
}

int openat(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    // The pattern is held against the path as the caller gave it. For a relative path, the name of
    // the directory behind the descriptor is not looked at.
    return around(isChosen(FileOperation::Open, path), [&] { return real(directory, path, flags, mode); });
}

int openat64(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return around(isChosen(FileOperation::Open, path), [&] { return real(directory, path, flags, mode); });
}

int rename(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // Either name can spring the trap, so a test may choose a rename by its source or by its
    // target.
    return around(isChosen(FileOperation::Rename, from, to), [&] { return real(from, to); });
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return around(isChosen(FileOperation::Rename, from, to),
                  [&] { return real(fromDirectory, from, toDirectory, to); });
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    // Comes before isChosen, so a refused call is neither counted nor uses up the trap. Renames
    // without the flag go on as usual.
    if ((flags & RENAME_NOREPLACE) && tambu::test::refusesNoReplace) {
        errno = EINVAL;
        return -1;
    }
    return around(isChosen(FileOperation::Rename, from, to),
                  [&] { return real(fromDirectory, from, toDirectory, to, flags); });
}

int link(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return around(isChosen(FileOperation::Link, from, to), [&] { return real(from, to); });
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return around(isChosen(FileOperation::Link, from, to),
                  [&] { return real(fromDirectory, from, toDirectory, to, flags); });
}

int unlink(const char* path) noexcept
{
    static const auto real = next<int (*)(const char*)>("unlink");
    return around(isChosen(FileOperation::Unlink, path), [&] { return real(path); });
}

int unlinkat(int directory, const char* path, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    // With AT_REMOVEDIR this removes a directory, which counts as an Unlink too.
    return around(isChosen(FileOperation::Unlink, path), [&] { return real(directory, path, flags); });
}

} // extern "C"
