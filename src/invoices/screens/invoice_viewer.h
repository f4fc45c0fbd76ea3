#pragma once

#include <optional>

namespace tambu {

class TAMBUApp;

enum class ViewerCaller {
    Other,
    InvoiceSearch, ///< its viewer offers no person search, or the two could open each other without end
};

/// Shows an invoice of the current settlement, and lets the user step through the others.
void tamb3010(TAMBUApp& goApp, std::optional<int> lopenr, ViewerCaller caller = ViewerCaller::Other);

} // namespace tambu
