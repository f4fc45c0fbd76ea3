#pragma once

#include "control/run/automatic_run.h"
#include "frame/app.h"

// Where the folders meet: the steps of the start, the menus' own procedures, and the callbacks through which an
// earlier folder starts something in a later one.

namespace tambu {

/// What the edition does after a successful start, before it has a menu.
void runStepsBeforeMenu(TAMBUApp& goApp);

/// What it does once the menu is there.
void runStepsAfterMenu(TAMBUApp& goApp);

RunHooks runHooks(TAMBUApp& goApp);

void controlCurrentSettlement(TAMBUApp& goApp);
void approveCurrentSettlement(TAMBUApp& goApp);

void showControlReport(TAMBUApp& goApp);

void openForOutdatedInvoices(TAMBUApp& goApp);

} // namespace tambu
