#include "platform/file_claim.h"

#include "platform/failure.h"
#include "platform/file_names.h"
#include "platform/files.h"

#include <sys/stat.h>

namespace tambu {
namespace {

/// Far past the data of any file that is claimed, since an SMB server keeps others from reading locked bytes.
constexpr LockFile::Range claimByte = {std::int64_t{1} << 40, 1};

bool hasSeveralNames(const QString& path)
{
    struct stat status = {};
    return ::stat(toSystemPath(resolvePath(path)).constData(), &status) == 0 && status.st_nlink > 1;
}

} // namespace

FileClaim::FileClaim(std::unique_ptr<LockFile> file)
    : m_file(std::move(file))
{
}

std::optional<FileClaim> FileClaim::take(const QString& path)
{
    std::unique_ptr<LockFile> file;
    try {
        file = std::make_unique<LockFile>(path, LockFile::Access::ReadWrite);
    } catch (const Failure&) {
        return std::nullopt;
    }
    // The one who held it may have moved it away, or deleted it, while this one waited to open it.
    if (!file->lock(claimByte, std::chrono::milliseconds(0)) || !file->isStillNamed(path))
        return std::nullopt;
    return FileClaim(std::move(file));
}

std::optional<FileClaim> FileClaim::take(const QString& path, const QStringList& movedTo)
{
    std::optional<FileClaim> claim = take(path);
    if (!claim || !hasSeveralNames(path))
        return claim;
    const QString source = resolvePath(path);
    for (const QString& target : movedTo) {
        if (resolvePath(target) != source && claim->m_file->isStillNamed(target)) {
            removeFile(path);
            return std::nullopt;
        }
    }
    return claim;
}

} // namespace tambu
