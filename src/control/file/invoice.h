#pragma once

#include "database/settlement_rows.h"

#include <vector>

namespace tambu {

/// An invoice with its lines, in the order of their line numbers.
struct Invoice {
    Regning regning;
    std::vector<Varelinj> lines;

    bool operator==(const Invoice&) const = default;
};

/// Invoices are counted far faster than anyone can read, so only some of the counts are put into words.
constexpr bool isWorthShowing(int invoiceCount)
{
    return invoiceCount < 25 || invoiceCount % 25 == 0;
}

} // namespace tambu
