#pragma once

#include "exchange/approvals.h"

class QBoxLayout;

namespace tambu {

struct ApprovalActions {
    std::function<void(bool approved)> partOne;       ///< empty for a user who may only read
    std::function<void(std::size_t country)> partTwo; ///< the box of this place in `countries` was clicked
};

/// Fills every field anew. Without a settlement they are emptied, and nothing can be approved.
using ShowSettlement = std::function<void(const std::optional<SettlementToApprove>&)>;

/// Adds the figures of a settlement to the layout, with the buttons and boxes that approve them.
ShowSettlement addApprovalSheet(QBoxLayout* layout, ApprovalActions actions);

} // namespace tambu
