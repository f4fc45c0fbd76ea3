#pragma once

#include <QString>

namespace tambu {

/// Makes the directories, the database and the ini file under `base`, with the reference tables of
/// `referenceDirectory`, or the built-in ones when that is empty. In an existing installation it replaces only the
/// reference tables given, never with the built-in ones.
/// Throws Failure, naming file and line for a bad row, and has then changed nothing.
void install(const QString& base, const QString& referenceDirectory = {});

} // namespace tambu
