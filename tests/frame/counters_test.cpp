/*
 * Drives two counters in the settings row to their limits, and the search for a free settlement
 * number through a table of cases. Each test makes its own installation and starts workstations on
 * it, so the numbers follow from rows that the test has set or inserted just before the call.
 */
#include "frame/counters.h"

#include "support/workstation.h"

namespace tambu::test {
namespace {

TEST(Counters, StopOrWrapAtTheirLimitsAndGiveUpOnALockedRow)
{
    const Installation installation;
    Workstation user(installation, Edition::LocalOffice);
    user.db().execute("UPDATE oppsett SET oppgjoerid = 9999998, edinr = 9999");
    EXPECT_EQ(nyoppgid(user.goApp), 9'999'999);
    EXPECT_EQ(nyoppgid(user.goApp), counterFull);
    // Beyond 9999 this counter starts again at 0, whereas the id counter gives out 9999999 and
    // then answers counterFull.
    EXPECT_EQ(nyedinr(user.goApp), 0);

    const Workstation other(installation, Edition::LocalOffice);
    other.goApp.locks().lockSettings().keep();
    // The refused call uses up no number: 0 was the last one given, and after the release comes 1.
    EXPECT_EQ(nyedinr(user.goApp), settingsRowLocked);
    other.goApp.locks().releaseAll();
    EXPECT_EQ(nyedinr(user.goApp), 1);
}

TEST(Counters, AFreeSettlementNumberIsSoughtInTheEditionsOrder)
{
    struct Case {
        Edition edition;
        QString proposal;
        QStringList taken;
        QString expected;
    };
    QStringList upTo99 = {"05", "45"};
    for (int sequence = 72; sequence <= 99; ++sequence)
        upTo99 << QString::number(sequence);
    QStringList allLetters = {"05"};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        allLetters << "05" + QString(QLatin1Char(letter));
    // A proposal of five characters gives no number, six digits alone start at 01, and a malformed
    // sequence falls back to 00.
    const Case cases[] = {
        {Edition::Workshop, "20250", {}, ""},
        {Edition::Workshop, "202502", {}, "20250201"},
        {Edition::Workshop, "202502", {"01"}, "20250202"},
        {Edition::Workshop, "2025021", {}, "20250200"},
        {Edition::Workshop, "202502X5", {}, "20250200"},
        {Edition::Workshop, "20250205A", {}, "20250205"},
        {Edition::Workshop, "20250205", {"05"}, "20250245"},
        {Edition::Workshop, "20250205", {"05", "45"}, "20250272"},
        {Edition::Workshop, "20250205", upTo99, "20250200"},
        {Edition::Workshop, "20250240", {"40"}, "20250232"},
        {Edition::HeadOffice, "20250205", {"05", "05A"}, "20250205B"},
        {Edition::LocalOffice, "20250205", allLetters, ""},
    };

    const Installation installation;
    for (const Case& c : cases) {
        Workstation user(installation, c.edition);
        user.db().transaction([&] {
            user.db().execute("DELETE FROM oppgjoer");
            // The expected number already stands under avdelingsnr 12 and must still be given for
            // avdelingsnr 1, so only rows of the same avdelingsnr make a number taken.
            user.db().insert(Oppgjoer{.oppgjoernr = c.expected, .orgnummer = "999999999", .avdelingsnr = "12"});
            for (const QString& sequence : c.taken)
                user.db().insert(
                    Oppgjoer{.oppgjoernr = "202502" + sequence, .orgnummer = "999999999", .avdelingsnr = "1"});
        });
        EXPECT_EQ(NyOppgNr(user.goApp, "999999999", "1", c.proposal), c.expected) << c.proposal.toStdString();
    }
}

} // namespace
} // namespace tambu::test
