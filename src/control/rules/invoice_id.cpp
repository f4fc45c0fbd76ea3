#include "control/rules/invoice_id.h"

#include "platform/code_page.h"
#include "platform/text.h"

#include <algorithm>

namespace tambu {
namespace {

/// Written as the number itself would be: no plus sign, no leading zero, nothing after it.
bool isPlainNumber(QStringView id)
{
    const QStringView digits = id.startsWith(u'-') ? id.sliced(1) : id;
    return isDigits(digits) && (digits.front() != u'0' || id.size() == 1);
}

/// The whole part and the decimals of the number that the text begins with. An id has at most ten characters.
std::pair<std::int64_t, std::int64_t> leadingValue(QStringView text)
{
    const auto digitsOf = [](QStringView part) {
        return QStringView(part.begin(), std::find_if_not(part.begin(), part.end(), isDigit));
    };
    const QStringView rest = text.sliced(digitsOf(text).size());
    if (!rest.startsWith(u'.'))
        return {leadingNumber(text), 0};
    return {leadingNumber(text), leadingNumber(digitsOf(rest.sliced(1)).toString().leftJustified(10, u'0'))};
}

unsigned char codeAt(QStringView text, qsizetype at)
{
    return static_cast<unsigned char>(toCodePage(text.sliced(at, 1)).front());
}

} // namespace

std::weak_ordering compareInvoiceIds(QStringView a, QStringView b)
{
    if (isPlainNumber(a) && isPlainNumber(b))
        return leadingNumber(a) <=> leadingNumber(b);

    for (qsizetype at = 0; at < std::min(a.size(), b.size()); ++at) {
        if (isDigit(a[at]) && isDigit(b[at])) {
            if (const auto order = leadingValue(a.sliced(at)) <=> leadingValue(b.sliced(at)); std::is_neq(order))
                return order;
        } else if (a[at] != b[at]) {
            return codeAt(a, at) <=> codeAt(b, at);
        }
    }
    return a.size() <=> b.size();
}

} // namespace tambu
