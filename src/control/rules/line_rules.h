#pragma once

#include "control/file/invoice.h"
#include "control/rules/control_basis.h"
#include "control/rules/findings.h"
#include "control/rules/reference_data.h"

namespace tambu {

/// The sums over an invoice's lines. The first four are negative for a credit note, whatever sign its lines have.
struct LineSums {
    Amount lnsumvarelinjer;
    Amount lnsumvarelinjera; ///< the activity aids' share
    Amount lnsumvarelinjeregenandel;
    Amount lnsumvarelinjeregenandela;
    PerBookingCode<Amount> fakttmp;  ///< of the lines as they are stored
    PerBookingCode<Amount> fakttmpa; ///< the activity aids' share
};

struct CheckedLines {
    LineSums sums;
    std::vector<Varelinj> reclassified; ///< the lines that got their ISO 9999 class from the product register
};

/// The fixed price and the hours at their rates.
Amount labourCost(const Varelinj& line);

/// The amount as it counts: negative for a credit note, else positive.
Amount signedFor(const Regning& invoice, Amount amount);

/// Checks each line, and then the invoice against its lines.
CheckedLines checkLines(const Invoice& invoice, const ControlBasis& basis, const ReferenceData& reference,
                        Findings& findings);

} // namespace tambu
