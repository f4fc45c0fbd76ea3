#pragma once

#include "frame/app.h"

namespace tambu {

/// Leaves the receipt for a settlement in the receipt directory, where it waits for the upload.
/// The settlement must be the current one. Error number 71 tells the workshop that its program is outdated; any other
/// says that the settlement was read. A receipt that cannot be written is reported to the user and logged.
/// True when the receipt is written whole and recorded, or when none is to be written: until then the reading is not
/// answered, and a later run answers it.
/// For a file that gave no settlement, the settlement that it names bears the file's name and stamp (`innfil`,
/// `innfilid`), which the receipt's commit records in the settings (`kvittinnfil`).
[[nodiscard]] bool respons(TAMBUApp& goApp, const Oppgjoer& settlement, int errorNumber);

} // namespace tambu
