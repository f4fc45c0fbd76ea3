#pragma once

#include "platform/lock_file.h"

#include <memory>

namespace tambu {

class TAMBUApp;

/// The right to read files into a local office's database, which one user has at a time. It is a locked file in the
/// data directory that bears the user's ident, so that the others can be told who has it.
class ImportLock {
public:
    ImportLock(QString path, std::unique_ptr<LockFile> lockedFile);
    /// Removes the file.
    ~ImportLock();
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;

private:
    QString m_path;
    std::unique_ptr<LockFile> m_lockedFile;
};

/// Takes the import lock. Nothing when it is refused; the user has then been told.
std::unique_ptr<ImportLock> enerett(TAMBUApp& goApp);

} // namespace tambu
