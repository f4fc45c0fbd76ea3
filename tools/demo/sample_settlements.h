#pragma once

#include "control/file/settlement_file.h"
#include "database/rows.h"

namespace tambu {

/// The one department that the samples come from.
extern const Avdeling sampleDepartment;
extern const Leverandoer sampleWorkshop;

/// Three settlements for the month before `today`: a clean one, one with rejections and remarks, and one with
/// patients of part 2 and an activity aid. Their numbers and invoice ids are new to the database, and are counted
/// from `firstSerial`.
std::vector<SettlementFile> sampleSettlements(Store& db, QDate today, int firstSerial);

} // namespace tambu
