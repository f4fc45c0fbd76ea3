/*
 * Reads running numbers from typed text, with unusable single numbers turned into 0.
 */
#include "invoices/running_numbers.h"

#include "platform/text.h"

#include <utility>

namespace tambu {

int readRunningNumber(QStringView text)
{
    const std::int64_t number = leadingNumber(text);
    // A number too large for int, such as 3000000000, becomes 0 instead of wrapping.
    return number > 0 && std::in_range<int>(number) ? static_cast<int>(number) : 0;
}

std::optional<std::vector<int>> parseRunningNumbers(const QString& entry, int last)
{
    if (entry.startsWith(u',') || entry.contains(",,"))
        return std::nullopt;

    std::vector<int> numbers;
    for (const QString& part : entry.split(u',')) {
        const qsizetype hyphen = part.indexOf(u'-');
        if (hyphen < 0) {
            numbers.push_back(readRunningNumber(part));
            continue;
        }
        // With last 6, "5-8" gives 5 and 6, and "8-5" gives nothing; a number outside a range
        // isn't held to last.
        const std::int64_t end = std::min<std::int64_t>(leadingNumber(part.mid(hyphen + 1)), last);
        for (std::int64_t number = leadingNumber(part.left(hyphen)); number <= end; ++number)
            numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

} // namespace tambu
