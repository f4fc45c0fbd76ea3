#pragma once

#include "frame/app.h"

namespace tambu {

/// In the order of the screen's options, from 1.
enum class DetailOrder { RunningNumber = 1, IdentityNumber, Surname, DeliveryDate };

/// Sends the approved invoices of the current settlement to the screen, the printer or a file that the user names.
/// True when they were put on paper.
bool makeDetailList(TAMBUApp& goApp, DetailOrder order, Output output);

} // namespace tambu
