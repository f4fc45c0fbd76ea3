#include "control/run/import_lock.h"

#include "frame/app.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QFile>

namespace tambu {
namespace {

constexpr int identLength = 7;
constexpr auto ending = "i.les";

/// Far behind the text, which stays readable on file servers that enforce locks.
constexpr LockFile::Range lockedByte = {1 << 20};
/// Outlasts the moment for which another user, who is only looking, holds the file.
constexpr std::chrono::milliseconds glance(50);

std::unique_ptr<LockFile> tryLock(const QString& path, LockFile::Mode mode)
{
    try {
        const bool isOwn = mode == LockFile::Mode::Exclusive;
        auto file = std::make_unique<LockFile>(path, isOwn ? LockFile::Access::Create : LockFile::Access::ReadOnly);
        return file->lock(lockedByte, glance, mode) ? std::move(file) : nullptr;
    } catch (const Failure&) {
        return nullptr;
    }
}

std::unique_ptr<ImportLock> takeOwnFile(const QString& path, const QString& ident)
{
    auto locked = tryLock(path, LockFile::Mode::Exclusive);
    // Written in place, since a new file of the same name would not carry the lock. It is gone when the run that
    // held it ended while we waited.
    QFile file(resolvePath(path));
    if (!locked || !file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate))
        return nullptr;
    file.write(toCodePage(ident) + "\r\n");
    return std::make_unique<ImportLock>(path, std::move(locked));
}

/// A file that is not locked was left by a run that broke off.
std::optional<QString> otherImporter(const QString& directory, const QString& ownName)
{
    for (const FileEntry& file : listFiles(directory, QString(identLength, u'?') + ending)) {
        const QString path = joinPath(directory, file.name);
        if (file.name.compare(ownName, Qt::CaseInsensitive) != 0 && !tryLock(path, LockFile::Mode::Shared)
            && fileExists(path))
            return file.name.left(identLength);
    }
    return std::nullopt;
}

} // namespace

ImportLock::ImportLock(QString path, std::unique_ptr<LockFile> lockedFile)
    : m_path(std::move(path))
    , m_lockedFile(std::move(lockedFile))
{
}

ImportLock::~ImportLock()
{
    removeFile(m_path);
}

std::unique_ptr<ImportLock> enerett(TAMBUApp& goApp)
{
    const QString ident = leftAligned(goApp.BrukerId, 8);
    // The ident comes from outside, and must not lead out of the directory or hide the file from the others.
    QString name = nativePath(ident.left(identLength)).replace(u'/', u'_') + ending;
    if (name.startsWith(u'.'))
        name.front() = u'_';

    auto lock = takeOwnFile(joinPath(goApp.DirData, name), ident);
    const std::optional<QString> importer = lock ? otherImporter(goApp.DirData, name) : ident;
    if (!importer)
        return lock;
    lock.reset();
    goApp.ui().okmeld("En annen bruker leser inn oppgjør nå.", "Brukerident: " + *importer, "Prøv igjen senere.");
    return nullptr;
}

} // namespace tambu
