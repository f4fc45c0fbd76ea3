#pragma once

namespace tambu {

class TAMBUApp;

/// Lists the approved invoices of the current settlement on the screen, on paper or in a file.
void tamb4510(TAMBUApp& goApp);

} // namespace tambu
