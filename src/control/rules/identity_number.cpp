/*
 * Reads birth dates out of identity numbers and their short forms, and tells whether these hold.
 * fnr2dato splits the digits and leaves the century to centuryOf; sjekkfnr adds the check digits
 * and relies on fnr2dato giving an empty date for an impossible one.
 */
#include "control/rules/identity_number.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <span>

namespace tambu {
namespace {

constexpr qsizetype fullLength = 11;
constexpr qsizetype dateLength = 6;
constexpr qsizetype longestShortForm = 8;

constexpr std::array firstWeights = {3, 7, 6, 1, 8, 9, 4, 5, 2};
constexpr std::array secondWeights = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};

int numberAt(QStringView text, qsizetype start, qsizetype length)
{
    return static_cast<int>(leadingNumber(text.mid(start, length)));
}

int centuryOf(QStringView number, int year)
{
    if (withoutTrailingBlanks(number).size() <= longestShortForm) {
        const int given = numberAt(number, dateLength, 2);
        return given >= 18 && given <= 20 ? given : 19;
    }
    const int individual = numberAt(number, dateLength, 3);
    if (individual < 500 || (individual >= 900 && year >= 40))
        return 19;
    // From 500 to 749 the year decides: 600 gives 1860 for year 60 and 2010 for year 10.
    return individual < 750 && year > 54 ? 18 : 20;
}

/// The check digit is the one after those that the weights cover. A result of 10 equals no digit.
bool checkDigitAgrees(QStringView digits, std::span<const int> weights)
{
    int sum = 0;
    qsizetype at = 0;
    for (const int weight : weights)
        sum += weight * (digits[at++].unicode() - u'0');
    // A remainder of 4 wants the digit 7; a remainder of 0 gives 11, which the outer modulo turns
    // into 0.
    return (11 - sum % 11) % 11 == digits[at].unicode() - u'0';
}

} // namespace

int alder(QDate birth, QDate day)
{
    if (!birth.isValid() || !day.isValid())
        return unknownAge;
    // Someone born on 29 February turns a year older on 1 March in a common year.
    const bool birthdayToCome = std::pair(birth.month(), birth.day()) > std::pair(day.month(), day.day());
    const int age = day.year() - birth.year() - (birthdayToCome ? 1 : 0);
    return age < 0 || age > 150 ? unknownAge : age;
}

QDate fnr2dato(QStringView number)
{
    if (number.size() < dateLength || !isDigits(number.first(dateLength)))
        return {};
    int day = numberAt(number, 0, 2);
    int month = numberAt(number, 2, 2);
    const int year = numberAt(number, 4, 2);
    // Only in a full number does day 45 become 5 and month 52 become 12; a short form keeps them
    // and fails.
    if (withoutTrailingBlanks(number).size() == fullLength) {
        // A D-number has 40 added to its day, an H-number to its month.
        if (day > 31)
            day = std::max(day - 40, 1);
        if (month >= 41 && month <= 52)
            month -= 40;
    }
    return {centuryOf(number, year) * 100 + year, month, day};
}

bool sjekkfnr(QStringView number, bool fullCheck, int sekel)
{
    const qsizetype length = withoutLeadingBlanks(withoutTrailingBlanks(number)).size();
    if (length >= fullLength) {
        // The digits are tested first, since the checks index and subtract without looking.
        return isDigits(number.first(fullLength)) && checkDigitAgrees(number, firstWeights)
            && checkDigitAgrees(number, secondWeights) && fnr2dato(number).isValid();
    }
    if (fullCheck || length > longestShortForm)
        return false;
    if (length == dateLength && sekel > 0)
        return fnr2dato(trimBlanks(number) + zeroFilled(sekel, 2)).isValid();
    return fnr2dato(number).isValid();
}

} // namespace tambu
