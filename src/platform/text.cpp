/*
 * Folds, compares, pads and parses text, without keeping any state. upper() holds the one rule for
 * case, which uppern() applies to a whole text and compareNorwegian() reaches through
 * sortWeight(). Dates are written with zeroFilled() and read back with isDigits() and
 * leadingNumber().
 */
#include "platform/text.h"

#include <algorithm>

namespace tambu {
namespace {

QChar upper(QChar character)
{
    const char16_t code = character.unicode();
    if (code < 0x80)
        return code >= u'a' && code <= u'z' ? QChar(code - 32) : character;
    // The capitals of these two lie outside the code page.
    return code == u'µ' || code == u'ƒ' ? character : character.toUpper();
}

int sortWeight(QChar character)
{
    // Lies above every UTF-16 code unit, so the three letters sort after any other character,
    // whose weight is its own code.
    constexpr int afterAllOthers = 0x10000;
    switch (const char16_t code = upper(character).unicode()) {
    case u'Æ':
        return afterAllOthers;
    case u'Ø':
        return afterAllOthers + 1;
    case u'Å':
        return afterAllOthers + 2;
    default:
        return code;
    }
}

} // namespace

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

QStringView withoutLeadingBlanks(QStringView text)
{
    return {std::find_if(text.begin(), text.end(), [](QChar c) { return c != u' '; }), text.end()};
}

QStringView withoutTrailingBlanks(QStringView text)
{
    // base() of the reverse iterator points just past the last character that is no blank; in a
    // text of blanks only it is the beginning, which gives an empty view.
    return {text.begin(), std::find_if(text.rbegin(), text.rend(), [](QChar c) { return c != u' '; }).base()};
}

QString trimBlanks(QStringView text)
{
    return withoutTrailingBlanks(withoutLeadingBlanks(text)).toString();
}

QString leftAligned(QStringView text, qsizetype width)
{
    return text.toString().leftJustified(width, u' ', true);
}

QString rightAligned(QStringView text, qsizetype width)
{
    return text.toString().rightJustified(width, u' ', true);
}

QString rightAligned(std::int64_t number, qsizetype width)
{
    return QString::number(number).rightJustified(width);
}

QString zeroFilled(std::int64_t number, qsizetype width)
{
    return QString::number(number).rightJustified(width, u'0');
}

std::int64_t leadingNumber(QStringView text)
{
    // Seventeen digits, so that one more step, times ten plus nine, still fits in 64 bits. A
    // longer number stays at this limit instead of overflowing.
    constexpr std::int64_t limit = 99'999'999'999'999'999;
    text = withoutLeadingBlanks(text);
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative || (!text.isEmpty() && text.front() == u'+'))
        text = text.sliced(1);

    std::int64_t value = 0;
    for (const QChar character : text) {
        if (!isDigit(character))
            break;
        value = std::min(value * 10 + (character.unicode() - u'0'), limit);
    }
    return negative ? -value : value;
}

QString uppern(QString text)
{
    for (QChar& character : text)
        character = upper(character);
    return text;
}

std::weak_ordering compareNorwegian(QStringView a, QStringView b)
{
    const qsizetype shared = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (a[i] == b[i])
            continue;
        // "a" and "A" differ but weigh the same, so the comparison goes on; texts that differ in
        // case alone end as equivalent.
        if (const auto order = sortWeight(a[i]) <=> sortWeight(b[i]); std::is_neq(order))
            return order;
    }
    return a.size() <=> b.size();
}

QStringList splitLines(QStringView text)
{
    // The pair must be replaced first, or each "\r\n" would become two line feeds and add an empty
    // line.
    QStringList lines = text.toString().replace("\r\n", "\n").replace(u'\r', u'\n').split(u'\n');
    // split() gives at least one part, so last() exists. "a\n" gives "a" and an empty part, which
    // is no line of its own; an empty text gives no lines.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString dateText(QDate date)
{
    if (!date.isValid())
        return {};
    return zeroFilled(date.day(), 2) + u'.' + zeroFilled(date.month(), 2) + u'.' + zeroFilled(date.year(), 4);
}

QString paddedDateText(QDate date)
{
    return date.isValid() ? dateText(date) : "  .  .    ";
}

QString compactDateText(QDate date)
{
    return date.isValid() ? periodOf(date) + zeroFilled(date.day(), 2) : QString();
}

QDate parseCompactDate(QStringView text)
{
    if (text.size() != 8 || !isDigits(text))
        return {};
    const auto digits = static_cast<int>(leadingNumber(text));
    // 20250214 gives 2025, then 202502 % 100 = 2, then 14. Eight digits fit in an int, and a month
    // such as 13 makes the QDate invalid.
    return {digits / 10000, digits / 100 % 100, digits % 100};
}

QString periodOf(QDate date)
{
    return zeroFilled(date.year(), 4) + zeroFilled(date.month(), 2);
}

QDate firstOfMonth(QDate date)
{
    return {date.year(), date.month(), 1};
}

} // namespace tambu
