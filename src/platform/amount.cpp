/*
 * Converts amounts to text and back. The three writers differ only in what they pass to format().
 * Grouped text cannot be read back: with a decimal comma, parse() stops at the period of
 * "1.234,50" and gives 1.
 */
#include "platform/amount.h"

#include "platform/text.h"

namespace tambu {
namespace {

QString format(Amount amount, QChar decimalPoint, QStringView thousandsSeparator)
{
    // Three digits at least, so that 5 hundredths become "005" and then "0,05".
    QString text = QString::number(amount.abs().hundredths()).rightJustified(3, u'0');
    const qsizetype wholeDigits = text.size() - 2;
    text.insert(wholeDigits, decimalPoint);
    for (qsizetype at = wholeDigits - 3; at > 0; at -= 3)
        text.insert(at, thousandsSeparator);
    return amount.isNegative() ? u'-' + text : text;
}

} // namespace

Amount Amount::parse(QStringView text, QChar decimalPoint)
{
    text = withoutLeadingBlanks(text);
    const auto* at = text.begin();
    const auto* const end = text.end();
    const bool negative = at != end && *at == u'-';
    if (at != end && (negative || *at == u'+'))
        ++at;

    const auto atDigit = [&] { return at != end && isDigit(*at); };
    const auto takeDigit = [&] { return atDigit() ? (at++)->unicode() - u'0' : 0; };

    Wide value = 0;
    // The limit is applied at each digit, so that no run of digits, however long, overflows before
    // the constructor clamps.
    while (atDigit())
        value = std::min(value * 10 + takeDigit(), limit);
    value *= 100;
    if (at != end && *at == decimalPoint) {
        ++at;
        value += Wide(10) * takeDigit();
        value += takeDigit();
        // The third decimal rounds the value before its sign is applied, so "-1.005" becomes -101
        // hundredths.
        if (takeDigit() >= 5)
            ++value;
    }
    return Amount(negative ? -value : value);
}

QString Amount::text() const
{
    return format(*this, u',', {});
}

QString Amount::groupedText() const
{
    return format(*this, u',', u".");
}

QString Amount::fileText() const
{
    return format(*this, u'.', {});
}

} // namespace tambu
