#pragma once

#include "frame/app.h"

// Each settings screen writes its own fields of the settings row and no others, since the row also holds the counters.
// What the running program keeps a copy of takes effect at once.

namespace tambu {

inline constexpr int highestFileFormat = 3;

struct GeneralSettings {
    QString kataloginn;
    QString katalogut;
    int ediformatnr = 0;
};

void saveGeneralSettings(TAMBUApp& goApp, const GeneralSettings& settings);

/// Stores the seven switches of the automatic prints and the control.
void saveSwitches(TAMBUApp& goApp, const Oppsett& switches);

struct InvoiceNumberSettings {
    int faktauto = 0;
    QString fakturadel1;
    QString fakturadel2;
    std::optional<std::int64_t> pafaktnr; ///< nothing leaves the counter, which another workstation may have advanced
};

/// Returns what is wrong with the settings, or an empty text when they were stored.
QString saveInvoiceNumberSettings(TAMBUApp& goApp, const InvoiceNumberSettings& settings);

} // namespace tambu
