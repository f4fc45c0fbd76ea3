#pragma once

#include <QString>

#include <functional>

namespace tambu {

/// Runs every step above the stored version on the database of the data directory, and writes the new version, all
/// in one transaction. `mayCancel` is called between the statements, and cancels by throwing.
/// Throws Failure when a step is refused. The caller must have the database to itself.
void JusterDb(const QString& dataDirectory, int storedVersion, const std::function<void()>& mayCancel);

} // namespace tambu
