#pragma once

#include "control/file/record_layout.h"

namespace tambu {

class TAMBUApp;

/// Brings the registers of workshops and departments up to date from a file's header, and logs the changes of names
/// and bank account. What the header leaves blank stays as it is. Joins the caller's transaction.
void updateRegisters(TAMBUApp& goApp, const SettlementHeader& header);

} // namespace tambu
