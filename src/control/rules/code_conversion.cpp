/*
 * Translates article numbers, country codes and booking codes between the forms used in different
 * places. The functions are independent of each other. An article number or country code without a
 * translation comes back, the latter trimmed, whereas an unknown booking code or account gives an
 * empty string.
 */
#include "control/rules/code_conversion.h"

#include "database/countries.h"
#include "platform/text.h"

namespace tambu {
namespace {

struct CountryAlias {
    QStringView inFile;
    QStringView code;
};

constexpr CountryAlias countryAliases[] = {
    {u"AT", u"A"},   {u"AU", u"AUS"}, {u"BE", u"B"}, {u"DE", u"D"},   {u"EE", u"EST"}, {u"ES", u"E"},
    {u"FI", u"FIN"}, {u"FR", u"F"},   {u"HU", u"U"}, {u"IE", u"IRL"}, {u"IT", u"I"},   {u"LI", u"FL"},
    {u"LU", u"L"},   {u"MT", u"M"},   {u"PT", u"P"}, {u"SE", u"S"},   {u"SI", u"SLO"},
};

} // namespace

int konvprod(int artikkelnr)
{
    constexpr int firstPlace = 100'000;
    const int firstDigit = artikkelnr / firstPlace;
    // 234567 becomes 134567, and 034567, whose first digit is 0, becomes 934567. An odd first
    // digit is left alone, so converting twice does no harm; numbers below 1 or above six digits
    // are also returned as they are.
    if (artikkelnr <= 0 || firstDigit > 9 || firstDigit % 2 == 1)
        return artikkelnr;
    return firstDigit == 0 ? artikkelnr + 9 * firstPlace : artikkelnr - firstPlace;
}

QString konvland(const QString& code)
{
    const QStringView trimmed = withoutLeadingBlanks(withoutTrailingBlanks(code));
    if (trimmed.isEmpty())
        return {};
    // The comparison is exact, so a code in small letters is not translated.
    for (const CountryAlias& alias : countryAliases) {
        if (alias.inFile == trimmed)
            return alias.code.toString();
    }
    return trimmed.toString();
}

QString bokfkode(QStringView text, bool toCode)
{
    const QString wanted = uppern(trimBlanks(text));
    for (const BookingCode& booking : bookingCodes) {
        // Accounts are compared as text, so one written with a leading zero is not found.
        const QString account = QString::number(booking.account);
        if (wanted == (toCode ? account : booking.codeText()))
            return toCode ? booking.codeText() : account;
    }
    return {};
}

} // namespace tambu
