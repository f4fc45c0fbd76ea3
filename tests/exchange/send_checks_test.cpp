/*
 * Alters settlements by SQL, one condition at a time, and looks at whether mayBeSent lets them
 * through and what the user is told. The table rows go through SendDesk::send, so they also show
 * that a refusal leaves no file. The fixture tests call mayBeSent directly, because there the
 * answers and the status of an earlier sending matter. The SQL counts on the ids 1 and 2, which
 * follow from the order in which settlements are added to a fresh database.
 */
#include "exchange/send_checks.h"
#include "send_desk.h"

namespace tambu::test {
namespace {

using testing::IsEmpty;

struct CheckCase {
    const char* change;   ///< to settlement 1; settlement 2 is a twin of it under another number
    QString refusal = {}; ///< a part of the message or the question; empty when there is none
    // SQL run after the change, for settlement 2 or for tables that the change cannot reach.
    const char* setup = nullptr;
    QDate today = testDay;
};

const char* const format0 = "UPDATE oppsett SET ediformatnr = 0";
// The same pair stands there twice, so the check has to cope with a repeated credit.
const char* const credits2 = "INSERT INTO kredit (kreditnotaoid, kreditertoid) VALUES (1, 2), (1, 2)";

// Several rows stand on either side of a limit. With 14 March 2025 as today, a fristutfra of
// 2024-09-01 passes and 2024-08-31 does not, so the six months reach back to the first of a month.
// A fristutfra that passes also outweighs a regndatofra from 2020.
const CheckCase checkCases[] = {
    {"ugyldig = 1, kontrollert = 0", "er ugyldiggjort"},
    {"kontrollert = 0", "er ikke kontrollert"},
    {"antallavvist = 1", "ingen godkjente regninger"},
    {"orgnummer = '1'", "Navn på ortopedisk verksted mangler"},
    {"trygdekontor = '0412'", "0412 er ikke gyldig lenger. Du må benytte nytt ktr-nr fra 01.12.2004."},
    {"trygdekontor = '0412'", {}, nullptr, {2004, 11, 30}},
    {"trygdekontor = '2001'", "ktr-nr fra 01.11.2004", nullptr, {2004, 11, 1}},
    {"trygdekontor = '2320'", "er ikke gyldig før 01.12.2004", nullptr, {2004, 11, 30}},
    {"trygdekontor = '2370'", "2370 er ikke gyldig. "},
    {"sum_aus = 1", "minst 1. Se Diverse/Faste data", format0},
    {"sum_irl = 1, sum_a = 1", {}, format0},
    {"oppgjoernr = '20240801'"},
    {"oppgjoernr = '20240799'", "er foreldet"},
    {"sendtstatus = 'XX', sendtok = '2025-03-14'", "tidligere i dag"},
    {"sendtstatus = 'X-', sendtok = '2025-03-14'", "er forsøkt sendt tidligere"},
    {"sendtstatus = 'XXX', sendtok = '2025-03-13'", "er sendt tidligere. Sender du"},
    {"fristutfra = '2024-09-01', regndatofra = '2020-01-01'"},
    {"fristutfra = '2024-08-31'", "eldre enn 6 måneder"},
    {"regndatofra = '2024-08-31'", "eldre enn 6 måneder"},
    {"kreditnota = 1", "Oppgjørsnr 20250202 er ikke bekreftet mottatt", credits2},
    {"kreditnota = 0", "minst ett kreditoppgjør",
     "UPDATE oppgjoer SET kreditnota = 1, sendtstatus = 'Nei' WHERE oppgjoerid = 2"},
    {"kreditnota = 0", {}, "UPDATE oppgjoer SET kreditnota = 1, ugyldig = 1 WHERE oppgjoerid = 2"},
    {"oppgjoernr = '20250202A'", "samme oppgjørsperiode", "UPDATE oppgjoer SET sendtstatus = 'X' WHERE oppgjoerid = 2"},
    {"oppgjoernr = '20250202A'"},
};

struct SendChecks : testing::Test, SendDesk {
    bool passes()
    {
        // The row is read anew for every call, so that SQL run since the last one counts.
        goApp.SettCurr(id);
        return mayBeSent(goApp, row(id));
    }
    QString shown() { return user.ui.takeShown().join('|'); }
};

TEST(SendCheckCases, RefuseWithOneMessageThatNamesTheSettlement)
{
    for (const CheckCase& test : checkCases) {
        SCOPED_TRACE(test.change);
        SendDesk desk;
        addSendable(desk.goApp, "20250202");
        desk.db.execute(std::string("UPDATE oppgjoer SET ") + test.change + " WHERE oppgjoerid = 1");
        if (test.setup)
            desk.db.execute(test.setup);
        desk.user.now.setDate(test.today);
        // Some checks ask instead of refusing; the no turns those into refusals too.
        desk.user.ui.answers = {false};

        const int expected = test.refusal.isEmpty() ? 1 : 0;
        EXPECT_EQ(desk.send({1}), expected);
        EXPECT_EQ(desk.sendFiles().size(), expected);
        ASSERT_EQ(desk.user.ui.shown.size(), 1);
        const QString message = desk.user.ui.shown[0];
        // An empty refusal is found in any text, so for the rows that pass it is the counts above
        // and the ending below that decide.
        EXPECT_TRUE(message.contains(test.refusal)) << message.toStdString();
        EXPECT_EQ(message.endsWith(" Oppgjørsnr : " + desk.row(1).oppgjoernr), expected == 0);
    }
}

TEST_F(SendChecks, AskForTheFormatThatTheInvoicesNeed)
{
    Regning aesthetic = validInvoice(2);
    aesthetic.konvelektronisk = "F";
    addInvoice(goApp, id, aesthetic, {validLine(), validLine()});
    // The message names the next format, not the highest one needed: at 1 it asks for 2, at 2 for
    // 3.
    for (const int format : {1, 2}) {
        db.execute("UPDATE oppsett SET ediformatnr = ?", format);
        EXPECT_FALSE(passes());
        EXPECT_TRUE(shown().contains("må være minst " + QString::number(format + 1)));
    }
    db.execute("UPDATE oppsett SET ediformatnr = 3");
    EXPECT_TRUE(passes());
}

TEST_F(SendChecks, LetACreditNoteFollowASettlementThatWasReadIn)
{
    addSendable(goApp, "20250202");
    db.execute(credits2);
    db.execute("UPDATE oppgjoer SET kreditnota = 1 WHERE oppgjoerid = 1");
    // With a blank status on settlement 2 the same credit is refused in the table above; the mark
    // in the fifth place is what lets it pass.
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X   X' WHERE oppgjoerid = 2");
    EXPECT_TRUE(passes());
}

TEST_F(SendChecks, LeaveOutdatedSettlementsToTheUserOnceOpenedFor)
{
    db.execute("UPDATE oppgjoer SET oppgjoernr = '20200101', fristutfra = '2020-01-01'");
    goApp.Foreldede = true;
    // Number and deadline are both outdated, yet one question covers them: a second one would take
    // the no and fail the first call.
    user.ui.answers = {true, false};
    EXPECT_TRUE(passes());
    EXPECT_FALSE(passes());
}

TEST_F(SendChecks, WantTheOverrideCodeToRepeatWhatWasReceived)
{
    db.execute("UPDATE oppgjoer SET sendtstatus = 'XXXX'");
    // The first call uses up the no and ends there. The second needs two yeses, which the empty
    // list at the end confirms.
    user.ui.answers = {false, true, true};
    EXPECT_FALSE(passes());
    EXPECT_TRUE(shown().endsWith("kan derfor ikke sendes om igjen. Oppgjørsnr : 20250201"));
    EXPECT_TRUE(passes());
    EXPECT_THAT(user.ui.answers, IsEmpty());
}

} // namespace
} // namespace tambu::test
