#pragma once

#include "database/settlement_rows.h"
#include "frame/blmapp.h"
#include "frame/report.h"

namespace tambu {

struct InvoicePrint {
    struct Line {
        Varelinj varelinj;
        QString artikkelnavn; ///< as on the day of delivery
    };

    Regning regning;
    std::vector<Line> lines;
};

/// An invoice of the current settlement.
Report tamr3100(const blmapp& goApp, const InvoicePrint& invoice);

} // namespace tambu
