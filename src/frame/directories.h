#pragma once

#include "database/installation.h"

namespace tambu {

class TAMBUApp;

/// In the base directory; takes the prints on a machine without a printer.
inline constexpr auto printDirectoryName = "utskrift";

/// Gives every directory that the ini file left open its default, and in the local office moves them into the user's
/// region. Sets `Avbryt` when there is no data directory.
void InitKataloger(TAMBUApp& goApp);

/// A directory whose last level has the standard name, with the region put in before that level.
QString DirJust(const QString& directory, const QString& standardName, const QString& region);

/// Takes the input, output and temp directories from the settings row, unless the ini file named them, and writes
/// back those in use.
void settleDirectories(TAMBUApp& goApp);

void warnOfMissingDirectories(TAMBUApp& goApp);

/// Where the programs look for their databases when they are started with the ini file in `base`, or with the one that
/// a new installation gets there. Of a divided office's regions it takes those that have a data directory, and all of
/// them when none has.
InstallationPlan installationIn(const QString& base);

} // namespace tambu
