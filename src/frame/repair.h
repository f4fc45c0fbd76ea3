#pragma once

#include "platform/store.h"

namespace tambu {

class TAMBUApp;

/// Throws the Failure of a damaged file when the length of an open file is not what its header says. SQLite itself
/// overlooks a file that is too long, and would write new pages over rows. `name` is "main", or what it is attached as.
void checkLength(Store& db, const std::string& name, const QString& path);

/// Throws the Failure of a damaged file when a repair of it was begun and not finished, whatever its length says, or
/// when `damaged` names it.
void checkNotDamaged(const QString& path, const QStringList& damaged);

/// Records that SQLite has found a file of the database damaged while the program worked with it, for the next start
/// that has the database alone.
void recordDamage(const QString& dataDirectory);

/// Where damage was recorded, and this workstation has the database alone: the names of its files that are damaged.
/// The record is forgotten once every file is sound.
QStringList damagedFiles(TAMBUApp& goApp);

/// Removes what a repair that was killed left beside the files of the database: its drafts, which hold all their data,
/// and a copy aside that it had not finished. Only while this workstation has the database open, when no repair can
/// be running, since a repair needs it alone.
void removeForgottenRepairs(const QString& dataDirectory);

/// Offers to repair a damaged file of the database, which must be closed, and tells how it went. The damaged file is
/// first copied aside; it is replaced, and the result is true, only when the repaired one is sound.
bool fixdbf(TAMBUApp& goApp, const QString& path);

} // namespace tambu
