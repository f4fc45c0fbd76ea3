#pragma once

#include <chrono>

namespace tambu {

/// The name of the file layer (VFS) through which SQLite must open every database, so that it can lie on an SMB or
/// NFS server and be used by several accounts. It differs from SQLite's own layer for Unix in five ways:
///
/// - A transaction takes one lock and keeps it to its end, since an SMB server cannot convert a lock. The lock is
///   exclusive, for readers too, unless the file is open read-only.
/// - The server is asked for the file's length and whether there is a journal, whatever this machine remembers.
/// - A journal is played back also where the directory has another path than it had for the one who wrote it.
/// - A transaction's journal must be a new file, and be seen in its directory before the database is written.
/// - New files are open to the group of their directory.
const char* sharedFilesVfs();

/// How long a transaction may wait for a file server to let go of a journal that another workstation deleted, or left
/// behind when it died. The transaction keeps the database meanwhile.
constexpr std::chrono::seconds journalRelease(10);

} // namespace tambu
