#pragma once

#include "platform/lock_file.h"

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

    FileClaim(FileClaim&&) noexcept = default;
    FileClaim& operator=(FileClaim&&) noexcept = default;
    ~FileClaim() = default;

private:
    explicit FileClaim(std::unique_ptr<LockFile> file);

    std::unique_ptr<LockFile> m_file;
};

} // namespace tambu
