#pragma once

namespace tambu {

class TAMBUApp;

/// Lists the invoices of the current settlement, and opens the viewer on the one that the user picks.
void tamb3000(TAMBUApp& goApp);

} // namespace tambu
