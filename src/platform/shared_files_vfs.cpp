#include "platform/shared_files_vfs.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/lock_file.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu {
namespace {

using Path = std::filesystem::path;

/// Those that SQLite itself locks, and keeps free of data; so its shell waits its turn too. They are in the database
/// file because NFS forgets what it has read of a file only when that very file is locked.
constexpr LockFile::Range lockBytes = {0x40000000, 512};

constexpr std::chrono::milliseconds pauseForDeletion(10);

/// Does all the work but the locking.
sqlite3_vfs& plainVfs()
{
    static sqlite3_vfs* const vfs = sqlite3_vfs_find("unix-none");
    return *vfs;
}

/// What we know of an open file. It lies behind the plain layer's own record.
struct OpenFile {
    Path path;
    const sqlite3_io_methods* plainMethods = nullptr;
    sqlite3_io_methods methods = {};
    std::optional<LockFile> locks; ///< for a database
    LockFile::Mode mode = LockFile::Mode::Exclusive;
    bool isLocked = false;
    bool awaitsListing = false; ///< a transaction's journal, not yet seen in its directory since it was made

    static OpenFile* behind(sqlite3_file* file)
    {
        return reinterpret_cast<OpenFile*>(reinterpret_cast<std::byte*>(file) + plainVfs().szOsFile);
    }
};

/// The journals of a transaction over several files name each other by the paths that their writer saw. They lie in
/// one directory, which is this one from the moment that one of them is opened for playback until the next lock.
thread_local Path playbackDirectory;

Path locate(const char* name)
{
    return playbackDirectory.empty() ? Path(name) : playbackDirectory / Path(name).filename();
}

/// No exception may pass through SQLite.
template <class Work>
int guarded(int failure, const Work& work) noexcept
{
    try {
        return work();
    } catch (const std::exception&) {
        return failure;
    }
}

int lockFile(sqlite3_file* file, int)
{
    return guarded(SQLITE_IOERR_LOCK, [&open = *OpenFile::behind(file)] {
        if (open.isLocked || !open.locks)
            return SQLITE_OK;
        playbackDirectory.clear();
        open.isLocked = open.locks->lock(lockBytes, {}, open.mode);
        if (!open.isLocked)
            return SQLITE_BUSY;
        open.locks->refreshLength();
        return SQLITE_OK;
    });
}

int unlockFile(sqlite3_file* file, int level)
{
    return guarded(SQLITE_IOERR_UNLOCK, [&open = *OpenFile::behind(file), level] {
        if (level == SQLITE_LOCK_NONE && std::exchange(open.isLocked, false))
            open.locks->unlock(lockBytes);
        return SQLITE_OK;
    });
}

int closeFile(sqlite3_file* file)
{
    OpenFile* const open = OpenFile::behind(file);
    const int result = open->plainMethods->xClose(file);
    std::destroy_at(open);
    return result;
}

/// Nothing when the directory cannot be read.
std::optional<bool> isListed(const Path& path)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.parent_path().c_str()), ::closedir);
    if (!directory)
        return std::nullopt;
    const Path name = path.filename();
    errno = 0;
    while (const dirent* const entry = ::readdir(directory.get())) {
        if (name.native() == entry->d_name)
            return true;
    }
    return errno == 0 ? std::optional(false) : std::nullopt;
}

/// Whether the file can be had by its name. A workstation that holds a lease on it answers from memory.
bool isReachable(const Path& path)
{
    struct statx status = {};
    return ::statx(AT_FDCWD, path.c_str(), AT_STATX_FORCE_SYNC, 0, &status) == 0 || errno != ENOENT;
}

// On SMB a file that one workstation has deleted stays listed, and can be neither opened nor made anew, until every
// workstation that had it open has let go of it, and one that still holds it may find it there. After a workstation
// had been killed, that took up to a second. Such a file is as good as gone, and this waits until it is.
std::optional<bool> settledPresence(const Path& path)
{
    for (const QDeadlineTimer deadline(journalRelease);; std::this_thread::sleep_for(pauseForDeletion)) {
        const std::optional<bool> listed = isListed(path);
        if (!listed || !*listed || isReachable(path) || deadline.hasExpired())
            return listed;
    }
}

// A journal is synced before the database is first written. One that is not listed in its directory by then would not
// be found after a crash, and could undo nothing: then the transaction fails while the database is still as it was.
// See makeJournal(); once seen there, nobody takes it away while the transaction holds its lock.
int syncFile(sqlite3_file* file, int flags)
{
    return guarded(SQLITE_IOERR_FSYNC, [file, flags, &open = *OpenFile::behind(file)] {
        const int result = open.plainMethods->xSync(file, flags);
        if (result != SQLITE_OK || !std::exchange(open.awaitsListing, false))
            return result;
        return isListed(open.path).value_or(true) ? result : SQLITE_IOERR_FSYNC;
    });
}

/// Opens the file in the plain layer, and gives it our methods.
int openAndWrap(const char* name, sqlite3_file* file, int flags, int& grantedFlags)
{
    OpenFile& open = *std::construct_at(OpenFile::behind(file));
    if (name && (flags & SQLITE_OPEN_SUPER_JOURNAL) && !(flags & SQLITE_OPEN_CREATE)) {
        open.path = locate(name);
        name = open.path.c_str();
    }
    const int result = plainVfs().xOpen(&plainVfs(), name, file, flags, &grantedFlags);
    if (!file->pMethods) {
        std::destroy_at(&open);
        return result;
    }
    open.plainMethods = file->pMethods;
    open.methods = *file->pMethods;
    open.methods.xLock = lockFile;
    open.methods.xUnlock = unlockFile;
    open.methods.xClose = closeFile;
    open.methods.xSync = syncFile;
    file->pMethods = &open.methods;
    return result;
}

bool isEmpty(sqlite3_file* file)
{
    sqlite3_int64 size = 0;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0;
}

void closeIfOpen(sqlite3_file* file)
{
    if (file->pMethods)
        file->pMethods->xClose(file);
    file->pMethods = nullptr;
}

/// Where the directory can be opened, puts a new name in it on disk.
void syncDirectoryOf(const Path& path)
{
    const int directory = ::open(path.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

// SQLite would make a super-journal with rights of its own, which stay where its maker dies before it has set them. So
// it is made here, and SQLite only opens it; then the name must be put on disk here too, as SQLite does for a new one.
// Returns the flags to open it by.
int makeWithRights(const char* name, int flags)
{
    if (!createNewFile(QFile::decodeName(name)))
        return flags;
    syncDirectoryOf(name);
    return flags & ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
}

// Makes the journal of a transaction. While the one before it is being deleted, its name can be neither opened nor
// made anew (see settledPresence()); and a Samba server that finishes such a deletion while the name is opened has
// been seen to hand over the old file, by then no longer listed. So the name is tried again only once it is let go of,
// and what is opened must be new, so empty, since any journal there was deleted first.
int makeJournal(const char* name, sqlite3_file* file, int flags, int& granted)
{
    // One that is there has been found to hold nothing, and its maker may have died before giving it its rights.
    plainVfs().xDelete(&plainVfs(), name, 0);
    if (flags & SQLITE_OPEN_SUPER_JOURNAL)
        flags = makeWithRights(name, flags);
    bool wasFreeAtOnce = false;
    for (const QDeadlineTimer deadline(journalRelease);;) {
        int result = openAndWrap(name, file, flags, granted);
        if (result == SQLITE_OK && isEmpty(file)) {
            OpenFile& open = *OpenFile::behind(file);
            open.path = name;
            open.awaitsListing = true;
            return result;
        }
        closeIfOpen(file);
        if (result == SQLITE_OK)
            result = SQLITE_CANTOPEN;
        bool wasHeld = false;
        std::optional<bool> listed;
        while ((listed = isListed(name)).value_or(false) && !deadline.hasExpired()) {
            wasHeld = true;
            std::this_thread::sleep_for(pauseForDeletion);
            // Which also makes this workstation let go of what it still holds of the name.
            plainVfs().xDelete(&plainVfs(), name, 0);
        }
        // A name found free at once may have been let go of just after the try; found so twice, the failure has
        // another cause.
        if (listed != false || (!wasHeld && wasFreeAtOnce))
            return result;
        wasFreeAtOnce = !wasHeld;
    }
}

/// Opens a journal for playback again while its name is held by a workstation that has not yet let go of what another
/// deleted (see settledPresence()). One that is gone by then held nothing to play back: an empty one stands in.
int openForPlayback(const char* name, sqlite3_file* file, int flags, int& granted, int result)
{
    const auto isOpen = [&] { return result == SQLITE_OK && !(granted & SQLITE_OPEN_READONLY); };
    for (const QDeadlineTimer deadline(journalRelease); !isOpen() && !deadline.hasExpired();) {
        const std::optional<bool> listed = isListed(name);
        if (!listed)
            break;
        closeIfOpen(file);
        std::this_thread::sleep_for(pauseForDeletion);
        const bool isGone = !*listed;
        if (isGone)
            plainVfs().xDelete(&plainVfs(), name, 0);
        result = openAndWrap(name, file, isGone ? flags | SQLITE_OPEN_CREATE : flags, granted);
        if (isGone && result == SQLITE_OK)
            shareWithGroup(QFile::decodeName(name));
    }
    return result;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    return guarded(SQLITE_CANTOPEN, [&] {
        const QString path = QFile::decodeName(name);
        const bool isDatabase = name && (flags & SQLITE_OPEN_MAIN_DB);
        const bool isJournal = name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL));
        const bool creates = flags & SQLITE_OPEN_CREATE;
        if (isDatabase && creates)
            std::ignore = createNewFile(path);

        int granted = 0;
        int result =
            isJournal && creates ? makeJournal(name, file, flags, granted) : openAndWrap(name, file, flags, granted);
        if (isJournal && !creates && (flags & SQLITE_OPEN_READWRITE))
            result = openForPlayback(name, file, flags, granted, result);
        if (result != SQLITE_OK)
            return result;
        if (outFlags)
            *outFlags = granted;

        const bool isWritable = granted & SQLITE_OPEN_READWRITE;
        if (isDatabase) {
            OpenFile& open = *OpenFile::behind(file);
            open.locks.emplace(path, isWritable ? LockFile::Access::ReadWrite : LockFile::Access::ReadOnly);
            open.mode = isWritable ? LockFile::Mode::Exclusive : LockFile::Mode::Shared;
        } else if (isJournal && creates) {
            shareWithGroup(path);
        } else if (isJournal && isWritable) {
            playbackDirectory = Path(name).parent_path();
        }
        return SQLITE_OK;
    });
}

// What is gone needs no deleting. A commit deletes its journal once the database has been written and synced, while
// the journal was still there when it was synced (see syncFile()): the transaction is committed.
int deleteFile(sqlite3_vfs*, const char* name, int syncDirectory)
{
    return guarded(SQLITE_IOERR_DELETE, [&] {
        const int result = plainVfs().xDelete(&plainVfs(), locate(name).c_str(), syncDirectory);
        return result == SQLITE_IOERR_DELETE_NOENT ? SQLITE_OK : result;
    });
}

// A workstation remembers that a name was missing, on NFS for up to a minute. It would overlook the journal of one who
// has died since, and work on a half-written database. A listing always comes from the server.
int testAccess(sqlite3_vfs*, const char* name, int question, int* answer)
{
    return guarded(SQLITE_IOERR_ACCESS, [&] {
        const Path path = locate(name);
        // SQLite also looks for a write-ahead log before each transaction, and we never have one.
        const bool matters = question == SQLITE_ACCESS_EXISTS && !path.native().ends_with("-wal");
        const std::optional<bool> listed = matters ? settledPresence(path) : std::nullopt;
        if (!listed)
            return plainVfs().xAccess(&plainVfs(), path.c_str(), question, answer);
        *answer = *listed;
        return SQLITE_OK;
    });
}

sqlite3_vfs* registerVfs()
{
    static sqlite3_vfs vfs = plainVfs();
    vfs.zName = "tambu";
    vfs.szOsFile += sizeof(OpenFile);
    vfs.xOpen = openFile;
    vfs.xDelete = deleteFile;
    vfs.xAccess = testAccess;
    sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

} // namespace

const char* sharedFilesVfs()
{
    static const sqlite3_vfs* const vfs = registerVfs();
    return vfs->zName;
}

} // namespace tambu
