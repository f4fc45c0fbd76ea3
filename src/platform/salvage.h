#pragma once

#include <QStringList>

#include <chrono>

// What can be done for a damaged database file. Nobody else may have the files open, but where putInPlace() says.

namespace tambu {

/// Cuts off a last page that is not whole, and writes the number of pages into the header.
/// Throws Failure when the file is no database at all.
void fitHeaderToLength(const QString& path);

/// Makes the new file `sound` with every table, row and index that can still be read from `damaged`.
/// Returns the tables that could not be read to their end. Throws Failure when `sound` cannot be written.
QStringList salvageRows(const QString& damaged, const QString& sound);

/// Writes the pages of `sound` into `damaged` in one transaction of the damaged file, which takes the locks that every
/// writer takes: a failure or a kill leaves it as it was, and whoever has it open keeps it. Waits up to `busyWait` for
/// another who reads it, as a backup does, and then throws Failure; so too when it cannot be written.
void putInPlace(const QString& sound, const QString& damaged, std::chrono::milliseconds busyWait);

} // namespace tambu
