#pragma once

#include "measuring.h"
#include "sample_data.h"

namespace tambu::benchmark {

/// Each from the user's choice or click until the screen has been painted.
struct ScreenFigures {
    Time startUp;
    Time chooser;
    Time invoiceList;
    Time viewer;
    Time searchByNumber;
    Time searchBySurname;
    Time searchBySettlement;
};

/// The database holds the batch, with or without a history; the searches find the same either way.
ScreenFigures measureScreens(const test::Installation& installation, const Batch& batch);

struct HitListFigures {
    int hits = 0;
    Time search;
    Time slowestSort;
    Time scroll; ///< to the far end
};

/// Lists all invoices of the batch's month and the nine before it, and sorts them by one heading after another.
HitListFigures measureHitList(const test::Installation& installation, const Batch& batch);

struct SharingFigures {
    Time search;
    double longestWait = 0; ///< in seconds, for a whole write with its commit
};

/// Searches the lines of every invoice, while a workstation in another process keeps writing.
SharingFigures measureBroadSearch(const test::Installation& installation);

} // namespace tambu::benchmark
