#pragma once

#include <QString>

// A workstation that dies at a chosen moment of its work, as a power cut would end it. The test program stands between
// the code and the C library's file calls, so that a child process can be killed just before or just after one of
// them, on a local disk and on a file server's mount alike.

namespace tambu::test {

enum class FileOperation {
    Open,   ///< a file that Qt saves whole is opened as its directory, and named by a link or a rename
    Rename, ///< either path
    Link,   ///< either path
    Unlink,
};

enum class Moment {
    Before,
    After,
};

/// For a child process: kills it (SIGKILL) just before or just after the (skip + 1)-th such operation on a path that
/// contains `pattern`. Until then, and in every process that never calls it, the calls go through untouched.
void dieAt(FileOperation operation, const QString& pattern, Moment moment, int skip = 0);

/// For a child process: stops it (SIGSTOP) at such a moment instead, with all it holds, until it is sent SIGCONT.
void stopAt(FileOperation operation, const QString& pattern, Moment moment, int skip = 0);

/// Makes the (skip + 1)-th such operation fail with the error, as a fault of the disk or the server would, and lets
/// every other go through.
void failAt(FileOperation operation, const QString& pattern, int error, int skip = 0);

/// From now on, in this process, a rename that must not replace a file fails as it does on NFS, so that the program
/// gives the new name by a link and takes the old one away by an unlink.
void renameAsNfsDoes();

/// Whether the file system shows the two names as one file with more than one name, as a move by a link leaves it.
bool showsAsOneFile(const QString& first, const QString& second);

/// Whether a file that a move by a link and an unlink left half way shows as one file under two names in the
/// directory. Where it does not, the file system renames without links, as an SMB client does, and cannot leave a file
/// so.
bool showsSecondNames(const QString& directory);

/// How many such operations the process has made since dieAt() or countFrom(); for choosing a skip.
int operationsSeen();

/// Counts the operations without killing.
void countFrom(FileOperation operation, const QString& pattern);

} // namespace tambu::test
