#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

/// The invoice search, over all valid settlements. It leaves the current settlement as it was.
void tamb3200(TAMBUApp& goApp);
/// The same, opened on the invoices of this patient in the current department.
void tamb3200(TAMBUApp& goApp, const QString& foedselsnr);

} // namespace tambu
