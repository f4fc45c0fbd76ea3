#pragma once

#include "platform/lock_file.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tambu {

/// A file in a directory that several workstations take from, held by this one until it has moved or deleted it.
/// Of all who try at the same moment, on this machine or another, one gets the claim; the others are refused without
/// waiting. The claim ends with the object or with the process.
class FileClaim {
public:
    /// Nothing when another holds the file, when it has gone or has been replaced under its name, or when this user
    /// may not write it.
    static std::optional<FileClaim> take(const QString& path);
    /// As take(), for a file that this program moves to one of `movedTo`. Where the file system cannot rename without
    /// replacing, a move is a link and an unlink, which a workstation that dies between them leaves undone with the
    /// file under both names; whoever moves it holds it, so a file that can be claimed has no live mover. When one of
    /// `movedTo` names the same file, the move is finished here: `path` is removed, and nothing is claimed.
    static std::optional<FileClaim> take(const QString& path, const QStringList& movedTo);

    FileClaim(FileClaim&&) noexcept = default;
    FileClaim& operator=(FileClaim&&) noexcept = default;
    ~FileClaim() = default;

private:
    explicit FileClaim(std::unique_ptr<LockFile> file);

    std::unique_ptr<LockFile> m_file;
};

} // namespace tambu
