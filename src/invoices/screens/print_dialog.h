#pragma once

namespace tambu {

class TAMBUApp;

/// Asks for running numbers of the current settlement, and hands each to the print program of the same name.
void tamb3100(TAMBUApp& goApp);

} // namespace tambu
