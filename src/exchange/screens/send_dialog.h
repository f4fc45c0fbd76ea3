#pragma once

#include <vector>

namespace tambu {

class TAMBUApp;

/// Asks for the user's EDI certificate and password, and sends the settlements in this order.
void tamb4600(TAMBUApp& goApp, std::vector<int> oppgjoerids);

} // namespace tambu
