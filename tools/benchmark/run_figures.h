#pragma once

#include "measuring.h"
#include "sample_data.h"

namespace tambu::benchmark {

struct RunFigures {
    Time time;
    double longestStall = 0; ///< seconds without a repaint
    double peakMegabytes = 0;
};

/// The workshop's automatic run over the batch, in its real windows, from the user's "Ja" until the menu is back.
RunFigures measureRun(const test::Installation& installation, const Batch& batch);

/// The least that such a run could cost: the invoices and lines that it stored in `source` are copied by the database
/// itself, in one transaction a settlement, through a connection with the program's own settings.
Time measureBareInsertion(const test::Installation& installation, const test::Installation& source);

} // namespace tambu::benchmark
