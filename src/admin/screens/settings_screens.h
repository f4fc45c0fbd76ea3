#pragma once

namespace tambu {

class TAMBUApp;

/// "Faste data": the input and output directories, and the format of the send file.
void tamb8000(TAMBUApp& goApp);

/// The switches of the automatic prints and the control.
void tamb8100(TAMBUApp& goApp);

/// How a settlement gets its invoice number when it is sent.
void tamb8200(TAMBUApp& goApp);

} // namespace tambu
