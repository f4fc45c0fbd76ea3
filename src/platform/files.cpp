#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include <fcntl.h>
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

QString matchIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QString parent = nameStart == 0 ? QString() : matchIgnoringCase(path.left(nameStart - 1)) + u'/';
    const QString name = path.mid(nameStart);
    if (QFileInfo::exists(parent + name))
        return parent + name;

    const QDir directory(parent, {}, QDir::NoSort, QDir::AllEntries | QDir::Hidden);
    for (const QString& entry : directory.entryList()) {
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

bool commit(QSaveFile& file)
{
    // QSaveFile::commit() overlooks a failure to write what is still buffered, as on a full disk.
    if (!file.flush() || !file.commit())
        return false;
    syncDirectoryOf(file.fileName());
    return true;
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
    return QFileInfo(resolvePath(path)).isDir();
}

bool fileExists(const QString& path)
{
    return QFileInfo(resolvePath(path)).isFile();
}

std::vector<FileEntry> listFiles(const QString& directory, const QString& pattern)
{
    std::vector<FileEntry> files;
    for (const QFileInfo& file : QDir(resolvePath(directory)).entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        // Joined to a directory, a name with a backslash in it would lead somewhere else.
        if (!file.fileName().contains(u'\\'))
            files.push_back({file.fileName(), file.size(), file.lastModified()});
    }
    return files;
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxSize)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

bool saveFile(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(resolvePath(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size() && commit(file);
}

bool copyFile(const QString& source, const QString& target)
{
    constexpr qint64 blockSize = 1 << 20;
    QFile from(resolvePath(source));
    QSaveFile to(resolvePath(target));
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
        return false;
    while (!from.atEnd()) {
        const QByteArray block = from.read(blockSize);
        if (block.isEmpty() || to.write(block) != block.size())
            return false;
    }
    return commit(to);
}

bool renameFile(const QString& source, const QString& target)
{
    const QString resolvedTarget = resolvePath(target);
    if (!QFile::rename(resolvePath(source), resolvedTarget))
        return false;
    syncDirectoryOf(resolvedTarget);
    return true;
}

bool moveFile(const QString& source, const QString& target)
{
    const QString from = resolvePath(source);
    const QString to = resolvePath(target);
    if (QFileInfo::exists(to))
        return false;
    // QFile::rename() would make its own copy between disks, and remove the source before that is safe.
    const bool renamed = !QFileInfo(from).isSymLink()
        && ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE)
            == 0;
    if (!renamed)
        return copyFile(from, to) && removeFile(from);
    syncDirectoryOf(to);
    return true;
}

bool createNewFile(const QString& path)
{
    return QFile(resolvePath(path)).open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool appendToFile(const QString& path, QByteArrayView bytes)
{
    QFile file(resolvePath(path));
    return file.open(QIODevice::Append) && file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
}

bool removeFile(const QString& path)
{
    const QString resolved = resolvePath(path);
    return QFile::remove(resolved) || !QFileInfo::exists(resolved);
}

} // namespace tambu
