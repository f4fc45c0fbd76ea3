/*
 * Checks the value types that need no files: amounts counted in hundredths, the Norwegian sort
 * order, and text to and from the code page.
 */
#include "platform/amount.h"
#include "platform/code_page.h"
#include "platform/text.h"
#include "support/printers.h"

namespace tambu::test {
namespace {

TEST(Amount, ReadsTheLeadingNumberAndRoundsHalfAwayFromZero)
{
    // Reading stops at the first character that cannot continue the number, so "12,50" gives 12
    // and "7 8" gives 7. The third decimal decides the rounding: 0.005 becomes 1 hundredth and
    // 0.0049 becomes 0.
    const std::pair<QString, std::int64_t> cases[] = {
        {"      12.50", 1250},
        {"-250", -25000},
        {"+.5", 50},
        {"0.005", 1},
        {"-0.005", -1},
        {"0.0049", 0},
        {"12,50", 1200},
        {"7 8", 700},
        {"x1", 0},
        {"", 0},
        {"-", 0},
        {"99999999999", 9'999'999'999'900},
    };
    for (const auto& [text, hundredths] : cases)
        EXPECT_EQ(Amount::parse(text).hundredths(), hundredths) << text.toStdString();

    // 1.50 times 0.01 is 0.015, which is rounded to 0.02.
    EXPECT_EQ(150_oere * 1_oere, 2_oere);
    EXPECT_EQ(-150_oere * 1_oere, -2_oere);
    EXPECT_EQ((-250_oere).roundedToWhole(), -3);
}

TEST(Amount, HostileSizesStayAtTheLimit)
{
    const Amount nines = Amount::parse(u"99999999999");
    // The product is near 10^24 hundredths, far beyond 64 bits, so it stops at the limit instead
    // of wrapping around.
    const Amount limit = nines * nines;
    EXPECT_GT(limit, nines);
    EXPECT_EQ(limit + limit, limit);
    EXPECT_EQ(-limit * 99, -limit);
    EXPECT_EQ(Amount::parse(QString(100, u'9')), limit);
}

TEST(Amount, IsWrittenInThreeWays)
{
    const Amount amount = -1234567_kr - 80_oere;
    EXPECT_EQ(amount.text(), "-1234567,80");
    EXPECT_EQ(amount.groupedText(), "-1.234.567,80");
    EXPECT_EQ(amount.fileText(), "-1234567.80");
    // The sign must survive although the whole part is 0.
    EXPECT_EQ((-5_oere).groupedText(), "-0,05");
    EXPECT_EQ((999_kr).groupedText(), "999,00");
}

TEST(Text, NorwegianLettersSortLastAndInTheirOwnOrder)
{
    QStringList names = {"Ås", "øye", "Ærlig", "zoo", "Aas", "Aa"};
    // By code point Å comes before Æ and Ø, whereas the alphabet ends in Æ, Ø, Å.
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return std::is_lt(compareNorwegian(a, b)); });
    EXPECT_THAT(names, testing::ElementsAre("Aa", "Aas", "zoo", "Ærlig", "øye", "Ås"));
}

TEST(CodePage, EveryByteSurvivesARoundTripAlsoInUpperCase)
{
    QByteArray bytes;
    for (int code = 0; code < 256; ++code)
        bytes += static_cast<char>(code);
    EXPECT_EQ(toCodePage(fromCodePage(bytes)), bytes);
    // The one question mark is the byte 63 of the input. A capital without a place in the code
    // page would add another.
    EXPECT_EQ(toCodePage(uppern(fromCodePage(bytes))).count('?'), 1);
    EXPECT_EQ(fromUtf8OrCodePage("bl\xC3\xA5"), "blå");
    // A lone E5 is not valid UTF-8, so it is read in the code page.
    EXPECT_EQ(fromUtf8OrCodePage("bl\xE5"), "blå");
}

} // namespace
} // namespace tambu::test
