#pragma once

#include "frame/app.h"

namespace tambu {

/// Takes a case officer through the settlements, to approve part 1 and each country of part 2, and at the end offers
/// to print their combined invoices. Ends the workstation's holds on settlements, and takes none.
void tamb4310(TAMBUApp& goApp, std::vector<int> oppgjoerids);

} // namespace tambu
