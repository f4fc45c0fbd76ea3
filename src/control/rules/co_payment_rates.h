#pragma once

#include "platform/amount.h"

#include <QDate>

#include <optional>

namespace tambu {

/// The most that a patient pays for one activity aid.
inline constexpr Amount activityAidCeiling = 4000_kr;

/// What the patient pays for one unit delivered on that day; nothing for a code without a fixed rate.
std::optional<Amount> coPaymentRate(QStringView egenbetalingtype, QDate delivered);

} // namespace tambu
