#pragma once

#include "control/rules/settlement_control.h"
#include "control/run/waiting_files.h"
#include "database/settlement_rows.h"

#include <functional>

namespace tambu {

/// What a run starts in later folders. All but the control's are used by the local office alone.
struct RunHooks {
    ControlHooks control = {};
    /// Writes the receipt for a settlement, which is also the current one. False when the reading is not answered yet.
    std::function<bool(TAMBUApp&, const Oppgjoer&, int errorNumber)> respons = {};
    std::function<void(TAMBUApp&)> ftpsend = {};
    /// Lets the user choose among the files, and returns those chosen.
    std::function<std::vector<WaitingFile>(TAMBUApp&, const std::vector<WaitingFile>&)> tamb4220 = {};
};

/// Reads, tests and controls the files in this order, and then makes the prints that the settings ask for. A file that
/// another workstation holds, or that has gone since it was listed, is passed over without a word, and so is one that
/// another program is still writing. First it finishes the readings that runs before it stored and did not finish,
/// as they would have: their files are filed, their settlements controlled and answered, and they are rows of this
/// run. Shift+F3 ends it after the file at hand; Esc does too, and leaves out the settlements' prints.
/// Afterwards no settlement is current, and the workstation holds no record lock. False when it had nothing to do.
bool utfoerktrl(TAMBUApp& goApp, const RunHooks& hooks, const std::vector<WaitingFile>& files);

/// Whether a run has stored a reading that it has not finished, perhaps because its workstation died.
bool hasUnfinishedReadings(TAMBUApp& goApp);

/// A failure of the upload that the user ignores does not end the run.
void uploadReceipts(TAMBUApp& goApp, const RunHooks& hooks);

} // namespace tambu
