#pragma once

#include "database/installation.h"

namespace tambu {

class TAMBUApp;

/// In the base directory; takes the prints on a machine without a printer.
inline constexpr auto printDirectoryName = "utskrift";

/// The name, which no listing shows, under which a print of that name is written until it is whole. The workstation
/// that writes it holds it meanwhile.
QString printDraftName(const QString& name);
/// Removes the drafts that workstations left in the print directory when they died. One that was named already keeps
/// that name.
void removeForgottenPrintDrafts(const QString& directory);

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
