/*
 * Pins how birth dates, check digits, ages and register codes are derived from raw input, with
 * cases on both sides of the limits. The functions are called directly with plain values, and the
 * tests share no state.
 */
#include "control/rules/code_conversion.h"
#include "control/rules/identity_number.h"
#include "support/printers.h"

namespace tambu::test {
namespace {

TEST(IdentityNumber, GivesTheBirthDate)
{
    // In an eleven-digit number, digits seven to nine choose the century together with the year:
    // 500 with year 55 gives 1855, 749 with year 54 gives 2054. Forty added to day or month is
    // taken off, so 7145 is 31 May. Eight digits end in the century, where 17 falls back to the
    // 1900s.
    const std::pair<QString, QDate> cases[] = {
        {"01017049900", {1970, 1, 1}},
        {"01015550000", {1855, 1, 1}},
        {"01015474900", {2054, 1, 1}},
        {"01019975000", {2099, 1, 1}},
        {"01013990000", {2039, 1, 1}},
        {"01014090000", {1940, 1, 1}},
        {"01019999900", {1999, 1, 1}},
        {"41017010000", {1970, 1, 1}},
        {"35017010000", {1970, 1, 1}},
        {"71457010000", {1970, 5, 31}},
        {"010170", {1970, 1, 1}},
        {"01017018", {1870, 1, 1}},
        {"01017017", {1970, 1, 1}},
        {"01010520", {2005, 1, 1}},
        {"014570", {}},
        {"31047010000", {}},
        {"01X17010000", {}},
        {"0101", {}},
    };
    for (const auto& [number, birth] : cases)
        EXPECT_EQ(fnr2dato(number), birth) << number.toStdString();
}

TEST(IdentityNumber, IsCheckedByItsDigitsAndDate)
{
    EXPECT_TRUE(sjekkfnr(u"01417010153"));
    // All zeros satisfy the check digits, so it is the date that rejects them.
    for (const QStringView wrong : {u"01417010163", u"01417010154", u"0141701015X", u"00000000000"})
        EXPECT_FALSE(sjekkfnr(wrong, false)) << wrong.toString().toStdString();

    EXPECT_FALSE(sjekkfnr(u"010170"));
    EXPECT_TRUE(sjekkfnr(u"010170", false));
    EXPECT_FALSE(sjekkfnr(u"010170101", false));
    EXPECT_FALSE(sjekkfnr(u"290200", false));
    // 1900 had no 29 February but 2000 did, so the century decides.
    EXPECT_TRUE(sjekkfnr(u"290200", false, 20));
}

TEST(IdentityNumber, AgeTurnsOnTheBirthday)
{
    const QDate leapDay(2000, 2, 29);
    EXPECT_EQ(alder(leapDay, {2001, 2, 28}), 0);
    EXPECT_EQ(alder(leapDay, {2001, 3, 1}), 1);
    // A day before the birth, an age of 151 and an invalid date all count as unknown.
    for (const QDate day : {QDate(2000, 2, 28), QDate(2151, 3, 1), QDate()})
        EXPECT_EQ(alder(leapDay, day), unknownAge);
}

TEST(CodeConversion, MapsArticlesCountriesAndAccounts)
{
    // An even first digit goes down by one, 221000 to 121000. 21000 is read as 021000 and wraps
    // round to 921000; zero and negative numbers are left alone.
    for (const auto& [article, inRegister] :
         {std::pair(0, 0), {121000, 121000}, {221000, 121000}, {21000, 921000}, {899999, 799999}, {-5, -5}})
        EXPECT_EQ(konvprod(article), inRegister);
    EXPECT_EQ(konvland("SI "), "SLO");
    EXPECT_EQ(konvland(" NO"), "NO");
    EXPECT_EQ(bokfkode(u" 2519000"), "OS");
    EXPECT_EQ(bokfkode(u"af", false), "2510004");
    EXPECT_EQ(bokfkode(u"251000"), "");
}

} // namespace
} // namespace tambu::test
