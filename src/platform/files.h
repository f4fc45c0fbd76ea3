#pragma once

#include "platform/file_names.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

// Paths as users and settings write them: "\" and "/" both separate, case does not matter, and "X:" is a drive.
// The functions here take such paths; everything else that opens a file needs resolvePath() first. A name from
// listFiles() may be one that Qt cannot reach (see file_names.h): the functions here find, change and move such a file.
//
// What they create is shared as by shareWithGroup(), whatever the user's umask.

namespace tambu {

/// The path as it is shown and stored: with this system's separator.
QString nativePath(QString path);
/// The native path without one separator at its end; the root stays.
QString withoutTrailingSeparator(const QString& path);
QString joinPath(const QString& directory, const QString& name);
/// True for a path that begins with neither a separator nor a drive.
bool isRelativePath(const QString& path);
/// True for a path that begins with "A:" or "B:".
bool isOnDiskette(QStringView path);

/// The path under which this system knows the file, or would create it. An empty path and one on a missing drive
/// give a path that cannot exist.
QString resolvePath(const QString& path);

bool isDirectory(const QString& path);
/// Whether this user may both list it and reach the files in it.
bool isReadableDirectory(const QString& path);
bool fileExists(const QString& path);

struct FileEntry {
    QString name;
    qint64 size = 0;
    QDateTime modified;
};

/// The ordinary files of a directory that match a pattern of "*" and "?", by name. Leaves out those that
/// isTemporaryName().
std::vector<FileEntry> listFiles(const QString& directory, const QString& pattern = "*");

/// What tells one state of a file's contents from another.
struct FileStamp {
    qint64 size = 0;
    qint64 modified = 0; ///< in nanoseconds since the epoch, as the file system keeps it

    /// For the database.
    QString text() const;
    bool operator==(const FileStamp&) const = default;
};

/// Nothing when the file cannot be looked at.
std::optional<FileStamp> fileStamp(const QString& path);

/// Opens an ordinary file that exists, for reading or for both reading and writing.
[[nodiscard]] bool openFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
/// False also for a file that is marked read-only, which an administrator could open.
bool isWritableFile(const QString& path);
/// Nothing when the file cannot be read, or is larger than the caller can use.
std::optional<QByteArray> readFile(const QString& path, qint64 maxSize);
/// Puts the bytes on disk under this name, whole or not at all; after a failure an earlier file is as it was. An
/// earlier file is moved aside for the new one and then removed, never renamed onto, since another program may hold it
/// open: a kill in between leaves it under a hidden name beside.
[[nodiscard]] bool saveFile(const QString& path, QByteArrayView bytes);
/// The target is complete and on disk, or as it was, as by saveFile().
[[nodiscard]] bool copyFile(const QString& source, const QString& target);
/// Writes the source into a file that exists, under its name as it is, and puts it on disk: a lock that is held on the
/// target stays with it, where a copy would replace it (which an SMB server refuses while the target is held). After a
/// failure the target is empty.
[[nodiscard]] bool fillFile(const QString& source, const QString& target);
/// Never replaces a file.
[[nodiscard]] bool renameFile(const QString& source, const QString& target);
/// Also to another disk, where the source goes only when the copy is complete and on disk. Never replaces a file.
[[nodiscard]] bool moveFile(const QString& source, const QString& target);
/// Makes a directory, unless it is there, in one that exists.
[[nodiscard]] bool makeDirectory(const QString& path);
/// Makes an empty file; false when the name is taken. Of several processes only one succeeds.
[[nodiscard]] bool createNewFile(const QString& path);
[[nodiscard]] bool appendToFile(const QString& path, QByteArrayView bytes);
/// True when the file is gone afterwards.
bool removeFile(const QString& path);
/// Takes the contents away, which needs no right to the directory.
[[nodiscard]] bool emptyFile(const QString& path);

/// Opens a file or directory that this user has just made to the group of the directory it lies in, and closes it to
/// everyone else. Where the file system has its own rule, as an SMB server has, that one holds.
void shareWithGroup(const QString& path);

} // namespace tambu
