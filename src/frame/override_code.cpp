#include "frame/override_code.h"

#include "platform/text.h"

namespace tambu {

// Offices read this code out to workshops that may run another release, so the formula must never change.
// It is never 0, which is what an empty entry reads as.
int bernodn(QDate day)
{
    auto mixed = static_cast<std::uint64_t>(day.toJulianDay()) * 0x9E3779B97F4A7C15U;
    mixed ^= mixed >> 29U;
    return static_cast<int>(mixed % 9999) + 1;
}

bool isOverrideCode(QStringView typed, QDate day)
{
    return leadingNumber(typed) == bernodn(day);
}

} // namespace tambu
