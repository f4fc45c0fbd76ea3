#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tambu {

/// The number that the text begins with; 0, which no invoice has, when that cannot be a running number.
int readRunningNumber(QStringView text);

/// The numbers of an entry such as "1,3,5-8", in the order written and with repeats. A range stops at `last`.
/// Nothing when a comma has nothing at all before it.
std::optional<std::vector<int>> parseRunningNumbers(const QString& entry, int last);

} // namespace tambu
