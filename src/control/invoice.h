#pragma once

#include "frame/settlement_rows.h"

#include <vector>

namespace tambu {

/// An invoice with its lines, in the order of their line numbers.
struct Invoice {
    Regning regning;
    std::vector<Varelinj> lines;

    bool operator==(const Invoice&) const = default;
};

} // namespace tambu
