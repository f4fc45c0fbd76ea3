#pragma once

namespace tambu {

class TAMBUApp;

/// The diagnosis codes.
void tamb6000(TAMBUApp& goApp);
/// The agency's offices.
void tamb6250(TAMBUApp& goApp);
/// The municipalities.
void tamb6300(TAMBUApp& goApp);
/// The product register.
void tamb6400(TAMBUApp& goApp);

} // namespace tambu
