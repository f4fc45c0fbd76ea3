#pragma once

#include <QStringList>

// What can be done for a damaged database file. Nobody else may have the files open.

namespace tambu {

/// Cuts off a last page that is not whole, and writes the number of pages into the header.
/// Throws Failure when the file is no database at all.
void fitHeaderToLength(const QString& path);

/// Makes the new file `sound` with every table, row and index that can still be read from `damaged`.
/// Returns the tables that could not be read to their end. Throws Failure when `sound` cannot be written.
QStringList salvageRows(const QString& damaged, const QString& sound);

} // namespace tambu
