#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu {
namespace {

constexpr auto nowhere = "/dev/null/missing";

bool hasDrive(QStringView path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

QString driveDirectory(QChar letter)
{
    const QString directory = qEnvironmentVariable(qPrintable("TAMBU_DRIVE_" + QString(letter.toUpper())));
    if (!directory.isEmpty())
        return directory;
    return letter.toUpper() == u'C' ? QDir::homePath() : nowhere;
}

using FileStatus = struct stat;

std::optional<FileStatus> statusOf(const QString& resolved)
{
    FileStatus status{};
    return ::stat(toSystemPath(resolved).constData(), &status) == 0 ? std::optional(status) : std::nullopt;
}

bool isLink(const QString& resolved)
{
    FileStatus status{};
    return ::lstat(toSystemPath(resolved).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

/// Nothing when the directory cannot be listed.
std::optional<QStringList> namesIn(const QString& resolved)
{
    DIR* const directory = ::opendir(toSystemPath(resolved).constData());
    if (!directory)
        return std::nullopt;
    QStringList names;
    while (const dirent* entry = ::readdir(directory))
        names << fromSystemName(static_cast<const char*>(entry->d_name));
    ::closedir(directory);
    return names;
}

QString matchIgnoringCase(const QString& path)
{
    if (path.isEmpty() || statusOf(path))
        return path;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QString parent = nameStart == 0 ? QString() : matchIgnoringCase(path.left(nameStart - 1)) + u'/';
    const QString name = path.mid(nameStart);
    if (statusOf(parent + name))
        return parent + name;

    for (const QString& entry : namesIn(parent).value_or(QStringList())) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return parent + entry;
    }
    return parent + name;
}

// A new name is not safe from a power cut until its directory has been written too.
void syncDirectoryOf(const QString& file)
{
    const int directory = ::open(QFile::encodeName(QFileInfo(file).path()).constData(), O_RDONLY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

constexpr mode_t fileRights = 0660;
/// With the set-group-ID bit, what other programs put there belongs to the group too.
constexpr mode_t directoryRights = 02770;

void shareWithGroup(int descriptor, const QString& resolved)
{
    const auto directory = statusOf(QFileInfo(resolved).path());
    FileStatus own{};
    if (!directory || ::fstat(descriptor, &own) != 0)
        return;
    // Refused to one who is not of that group; the file then stays with the user's own.
    if (own.st_gid != directory->st_gid)
        std::ignore = ::fchown(descriptor, static_cast<uid_t>(-1), directory->st_gid);
    ::fchmod(descriptor, S_ISDIR(own.st_mode) ? directoryRights : fileRights);
}

bool begin(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    shareWithGroup(file.handle(), file.fileName());
    return true;
}

bool commit(QSaveFile& file)
{
    // QSaveFile::commit() overlooks a failure to write what is still buffered, as on a full disk.
    if (!file.flush() || !file.commit())
        return false;
    syncDirectoryOf(file.fileName());
    return true;
}

/// Within one disk. Never replaces a file.
bool giveName(const QString& from, const QString& to)
{
    const QByteArray oldName = toSystemPath(from);
    const QByteArray newName = toSystemPath(to);
    if (::renameat2(AT_FDCWD, oldName.constData(), AT_FDCWD, newName.constData(), RENAME_NOREPLACE) != 0) {
        // NFS does not know the flag, but makes a link only under a free name.
        if (errno != EINVAL)
            return false;
        if (::link(oldName.constData(), newName.constData()) == 0) {
            if (::unlink(oldName.constData()) != 0) {
                ::unlink(newName.constData());
                return false;
            }
        } else if (statusOf(to) || ::rename(oldName.constData(), newName.constData()) != 0) {
            return false;
        }
    }
    syncDirectoryOf(to);
    return true;
}

/// A name beside the file that no other file has, and that listFiles() passes over.
QString hiddenNameBeside(const QString& resolved)
{
    return QFileInfo(resolved).path() + "/." + QUuid::createUuid().toString(QUuid::Id128) + ".tmp";
}

/// Has `write` make the file whole under a name, and gives it that name. An earlier file of the name is moved aside
/// first and removed after, since an SMB server refuses a rename onto a file that another holds open, and Linux's
/// client then deletes that file, while the new one does not get the name either. A kill between the two moves leaves
/// the earlier file under a hidden name beside it.
bool writeWhole(const QString& resolved, const std::function<bool(const QString&)>& write)
{
    const bool isTaken = statusOf(resolved).has_value();
    if (!isTaken && toSystemPath(resolved) == QFile::encodeName(resolved))
        return write(resolved);

    // So too where Qt cannot write under the name.
    const QString draft = hiddenNameBeside(resolved);
    const QString aside = hiddenNameBeside(resolved);
    const bool isWritten = write(draft);
    const bool isAside = isWritten && isTaken && giveName(resolved, aside);
    const bool isNamed = isWritten && isAside == isTaken && giveName(draft, resolved);
    // The caller may tell the user what the system said of the failure.
    const int answer = errno;
    if (isAside && !isNamed)
        std::ignore = giveName(aside, resolved);
    ::unlink(toSystemPath(isNamed ? aside : draft).constData());
    errno = answer;
    return isNamed;
}

bool copyContents(const QString& source, const QString& resolvedTarget)
{
    constexpr qint64 blockSize = 1 << 20;
    QFile from;
    QSaveFile to(resolvedTarget);
    if (!openFile(from, source, QIODevice::ReadOnly) || !begin(to))
        return false;
    while (!from.atEnd()) {
        const QByteArray block = from.read(blockSize);
        if (block.isEmpty() || to.write(block) != block.size())
            return false;
    }
    return commit(to);
}

} // namespace

QString nativePath(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

QString withoutTrailingSeparator(const QString& path)
{
    const QString native = nativePath(path);
    return native.size() > 1 && native.endsWith(u'/') ? native.chopped(1) : native;
}

QString joinPath(const QString& directory, const QString& name)
{
    const QString native = nativePath(directory);
    return native.endsWith(u'/') ? native + name : native + u'/' + name;
}

bool isRelativePath(const QString& path)
{
    return !hasDrive(path) && !nativePath(path).startsWith(u'/');
}

bool isOnDiskette(QStringView path)
{
    return path.startsWith(u"A:", Qt::CaseInsensitive) || path.startsWith(u"B:", Qt::CaseInsensitive);
}

QString resolvePath(const QString& path)
{
    // The system would read a name only as far as a zero byte, and so find another file.
    if (path.isEmpty() || path.contains(QChar::Null))
        return nowhere;
    QString native = nativePath(path);
    if (hasDrive(native))
        native = QDir::cleanPath(driveDirectory(native[0]) + u'/' + native.mid(2));
    // Absolute, since Qt takes a path that begins with ":" for a built-in resource.
    return matchIgnoringCase(native.startsWith(u'/') ? native : joinPath(QDir::currentPath(), native));
}

bool isDirectory(const QString& path)
{
    const auto status = statusOf(resolvePath(path));
    return status && S_ISDIR(status->st_mode);
}

bool isReadableDirectory(const QString& path)
{
    return namesIn(resolvePath(path) + "/.").has_value();
}

bool fileExists(const QString& path)
{
    const auto status = statusOf(resolvePath(path));
    return status && S_ISREG(status->st_mode);
}

std::vector<FileEntry> listFiles(const QString& directory, const QString& pattern)
{
    const QString resolved = resolvePath(directory);
    const QRegularExpression wanted = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    QStringList names = namesIn(resolved).value_or(QStringList());
    names.sort();

    std::vector<FileEntry> files;
    for (const QString& name : std::as_const(names)) {
        if (!wanted.match(name).hasMatch() || isTemporaryName(name))
            continue;
        if (const auto status = statusOf(resolved + u'/' + name); status && S_ISREG(status->st_mode))
            files.push_back({name, status->st_size, QDateTime::fromSecsSinceEpoch(status->st_mtime)});
    }
    return files;
}

QString FileStamp::text() const
{
    return QString::number(size) + u'/' + QString::number(modified);
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    // An NFS client may answer a stat() from what it saw seconds ago, but asks the server at an open.
    const int descriptor = ::open(toSystemPath(resolvePath(path)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FileStatus status{};
    const bool known = descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (descriptor >= 0)
        ::close(descriptor);
    if (!known)
        return std::nullopt;
    return FileStamp{status.st_size, std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

bool openFile(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    const int access = mode.testFlag(QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    const int descriptor =
        fileExists(path) ? ::open(toSystemPath(resolvePath(path)).constData(), access | O_CLOEXEC) : -1;
    return descriptor >= 0 && file.open(descriptor, mode, QFile::AutoCloseHandle);
}

bool isWritableFile(const QString& path)
{
    const auto status = statusOf(resolvePath(path));
    QFile file;
    return status && (status->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
        && openFile(file, path, QIODevice::ReadWrite);
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxSize)
{
    QFile file;
    if (!openFile(file, path, QIODevice::ReadOnly) || file.size() > maxSize)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

bool saveFile(const QString& path, QByteArrayView bytes)
{
    return writeWhole(resolvePath(path), [&](const QString& name) {
        QSaveFile file(name);
        return begin(file) && file.write(bytes.data(), bytes.size()) == bytes.size() && commit(file);
    });
}

bool copyFile(const QString& source, const QString& target)
{
    return writeWhole(resolvePath(target), [&](const QString& name) { return copyContents(source, name); });
}

bool fillFile(const QString& source, const QString& target)
{
    constexpr qint64 blockSize = 1 << 20;
    QFile from;
    if (!openFile(from, source, QIODevice::ReadOnly))
        return false;
    const int descriptor = ::open(toSystemPath(resolvePath(target)).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool filled = true;
    while (filled && !from.atEnd()) {
        const QByteArray block = from.read(blockSize);
        filled = !block.isEmpty();
        for (qsizetype written = 0; filled && written < block.size();) {
            const ssize_t part = ::write(descriptor, block.constData() + written, block.size() - written);
            filled = part > 0 || (part < 0 && errno == EINTR);
            written += std::max<ssize_t>(part, 0);
        }
    }
    filled = filled && ::fsync(descriptor) == 0;
    // A part of a send file would keep its name from being taken again, and would lie about with its password.
    if (!filled)
        std::ignore = ::ftruncate(descriptor, 0);
    return ::close(descriptor) == 0 && filled;
}

bool renameFile(const QString& source, const QString& target)
{
    return giveName(resolvePath(source), resolvePath(target));
}

bool moveFile(const QString& source, const QString& target)
{
    const QString from = resolvePath(source);
    const QString to = resolvePath(target);
    if (statusOf(to))
        return false;
    return (!isLink(from) && giveName(from, to)) || (copyFile(from, to) && removeFile(from));
}

bool makeDirectory(const QString& path)
{
    if (::mkdir(toSystemPath(resolvePath(path)).constData(), directoryRights) != 0)
        return isDirectory(path);
    shareWithGroup(path);
    return true;
}

bool createNewFile(const QString& path)
{
    const QString resolved = resolvePath(path);
    const int descriptor =
        ::open(toSystemPath(resolved).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileRights);
    if (descriptor < 0)
        return false;
    shareWithGroup(descriptor, resolved);
    ::close(descriptor);
    return true;
}

bool appendToFile(const QString& path, QByteArrayView bytes)
{
    std::ignore = createNewFile(path);
    QFile file(resolvePath(path));
    return file.open(QIODevice::Append | QIODevice::ExistingOnly)
        && file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
}

bool removeFile(const QString& path)
{
    const QString resolved = resolvePath(path);
    return ::unlink(toSystemPath(resolved).constData()) == 0 || !statusOf(resolved);
}

bool emptyFile(const QString& path)
{
    return ::truncate(toSystemPath(resolvePath(path)).constData(), 0) == 0;
}

void shareWithGroup(const QString& path)
{
    const QString resolved = resolvePath(path);
    const int descriptor = ::open(toSystemPath(resolved).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0) {
        shareWithGroup(descriptor, resolved);
        ::close(descriptor);
    }
}

} // namespace tambu
