#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

/// The older, simpler search for the invoices of a patient, which no menu opens. The settlement of a hit that the
/// user opens stays current.
void tamb3020(TAMBUApp& goApp, const QString& foedselsnr = {});

} // namespace tambu
