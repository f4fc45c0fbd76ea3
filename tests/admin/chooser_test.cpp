/*
 * Tests the choosing of settlements, both by operating the chooser's screen and by calling the
 * functions behind it directly. The fixture has two workstations on one installation, so one can
 * hold a lock or change rows while the other works. Most tests store settlements with add(), then
 * hand open() a callback that works the screen. Answers to questions are put in `ui.answers`
 * before the click that asks, and messages are read from `ui.shown` afterwards.
 */
#include "admin/screens/settlement_chooser.h"

#include "admin/settlement_actions.h"
#include "admin/settlement_list.h"
#include "control/rules/settlement_control.h"
#include "frame/error_handler.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QPointer>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const QString numbers = "Oppgjørsnr *";

struct Chooser : testing::Test {
    // Stores a valid settlement with only these two fields changed, and returns the id that the
    // SQL and the lock calls take.
    int add(const QString& number, const QString& avdelingsnr = "1")
    {
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = number;
        settlement.avdelingsnr = avdelingsnr;
        return addSettlement(goApp, settlement);
    }

    // Runs `work` on the chooser's screen, at the fixture's own station unless another is given.
    void open(const std::function<void(const Screen&)>& work, Workstation* at = nullptr)
    {
        operate([&] { tamb4000(at ? at->goApp : goApp); }, {{"TAMB4000", work}});
    }

    // Tries the lock from the office, so it tells whether `station` holds the settlement. The lock
    // is a temporary and is not kept past the call.
    bool isFree(int id) { return static_cast<bool>(office.goApp.locks().lockSettlement(id)); }

    // Must be declared before the stations, which are constructed from it and must be destroyed
    // before it.
    Installation installation;
    Workstation station{installation, Edition::Workshop};
    Workstation office{installation, Edition::LocalOffice};
    // These three refer to `station`, so they must come after it.
    TAMBUApp& goApp = station.goApp;
    ScriptedUi& ui = station.ui;
    Store& db = station.db();
};

TEST(SendFilter, MatchesStatesByTheirBeginningEndOrWhole)
{
    const QStringList states = {"", "X-", "X-X", "XX", "XXX-", "XXXXX"};
    // NEI and FEIL are words, not patterns: NEI finds the empty state, FEIL those that end in a
    // dash. XX alone finds nothing although the list has that state, and *XXXXXX is longer than
    // any state.
    const std::pair<QString, QStringList> cases[] = {
        {"*", states},
        {"XX*", {"XX", "XXX-", "XXXXX"}},
        {"*X-", {"X-", "XXX-"}},
        {"*XXXXXX", {}},
        {"NEI", {""}},
        {"FEIL", {"X-", "XXX-"}},
        {"XX", {}},
        {"XXXXX", {"XXXXX"}},
    };
    for (const auto& [filter, expected] : cases) {
        QStringList matching;
        for (const QString& state : states) {
            if (matchesSendFilter(state, filter))
                matching << state;
        }
        EXPECT_EQ(matching, expected) << filter.toStdString();
    }
}

TEST_F(Chooser, DoesNotOpenWithoutSettlements)
{
    // The script names no screen, since only the message is expected.
    operate([&] { tamb4000(goApp); }, {});
    EXPECT_THAT(ui.shown, ElementsAre("Ingen oppgjør registrert"));
}

TEST_F(Chooser, SortsByTwoKeysWithADirectionEach)
{
    add("20250101", "2");
    add("20250201", "1");
    add("20250102", "1");
    add("20250201", "2");
    open([&](const Screen& screen) {
        // At first the workshop is the first key and the number the second, both ascending: the
        // two of workshop 1 come before the two of workshop 2.
        EXPECT_THAT(screen.column(numbers), ElementsAre("20250102", "20250201", "20250101", "20250201"));
        // The clicked column becomes the first key and, being ascending already, turns to
        // descending. The workshop decides between the two equal numbers, still ascending, so
        // workshop 1 is on top.
        screen.clickHeading(numbers);
        EXPECT_THAT(screen.column(numbers), ElementsAre("20250201", "20250201", "20250102", "20250101"));
        EXPECT_TRUE(screen.column("Verksted *")[0].startsWith("999999999/1 "));
        // Now the workshop leads and is reversed, while the number keeps its descending order as
        // second key: 2 comes before 1, and within each the later number is first.
        screen.clickHeading("Verksted *");
        EXPECT_THAT(screen.column(numbers), ElementsAre("20250201", "20250101", "20250201", "20250102"));
    });
}

TEST_F(Chooser, NarrowsTheListAndKeepsItWhenThePeriodIsReversed)
{
    add("20241201");
    add("20250101");
    db.execute("UPDATE oppgjoer SET ugyldig = 1 WHERE oppgjoerid = ?", add("20250102"));
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X' WHERE oppgjoerid = ?", add("20250103"));
    add("20250104", "12");
    add("20250201");
    open([&](const Screen& screen) {
        // The blank at the end tells workshop 1 from workshop 12, which 20250104 belongs to.
        screen.choose("Ortopedisk verksted :", "999999999/1 ");
        // A year alone will do as a limit: "2025" shuts out 20241201, and "202501" shuts out
        // 20250201 but keeps all of January.
        screen.type("Oppgjørsperiode fra", "2025");
        screen.type("til", "202501");
        EXPECT_THAT(screen.column(numbers), ElementsAre("20250101", "20250102", "20250103"));
        // The box is ticked from the start, so this click hides the invalid 20250102; "nei" then
        // removes 20250103, which has a state.
        screen.click("Vis også ugyldiggjorte oppgjør");
        screen.type("Sendt", "nei");
        EXPECT_THAT(screen.column(numbers), ElementsAre("20250101"));

        // The mark shows whether the rows were kept. Neither typing the same filter again nor a
        // period that ends before it begins may lose it.
        screen.clickCell(0, "Markert");
        screen.type("Sendt", "nei");
        screen.type("til", "202401");
        EXPECT_THAT(screen.column("Markert"), ElementsAre("x"));
        EXPECT_THAT(ui.shown, ElementsAre("\"Oppgjørsperiode fra\" er etter \"Oppgjørsperiode til\" i tid."));
    });
}

TEST_F(Chooser, TheChosenSettlementStaysLockedUntilTheNextChoice)
{
    const int first = add("20250101");
    const int invalid = add("20250201");
    db.execute("UPDATE oppgjoer SET ugyldig = 1 WHERE oppgjoerid = ?", invalid);
    open([&](const Screen& screen) {
        screen.doubleClickCell(0, "Sum");
        EXPECT_FALSE(screen.isOpen());
    });
    EXPECT_EQ(goApp.CurrOppgjoerId, first);

    // Gives the office a current settlement beforehand, so that the 0 below shows that a failed
    // choice clears it and does not fall back on the old one.
    office.goApp.SettCurr(invalid);
    office.ui.stripHistory.clear();
    EXPECT_FALSE(chooseSettlement(office.goApp, first));
    EXPECT_THAT(office.ui.shown, ElementsAre("OBS: Oppgjøret er opptatt av annen bruker. Prøv igjen senere"));
    EXPECT_EQ(office.goApp.CurrOppgjoerId, 0);
    // Through the wait it shows the settlement that is being tried.
    EXPECT_THAT(office.ui.stripHistory, ElementsAre(HasText("Oppgjør: 20250101"), ""));

    // An invalid settlement can be chosen, with a notice. The new choice also gives up the lock on
    // the first one.
    EXPECT_TRUE(chooseSettlement(goApp, invalid));
    EXPECT_THAT(ui.shown, ElementsAre("OBS: Du valgte et ugyldiggjort oppgjør!"));
    EXPECT_TRUE(isFree(first));
    EXPECT_FALSE(isFree(invalid));
}

TEST_F(Chooser, ASettlementDeletedSinceItWasListedCannotBeChosen)
{
    const int id = add("20250101");
    open([&](const Screen& screen) {
        // Deleted from the other station while the screen still lists it, so the double click
        // meets a row that is gone.
        office.db().execute("DELETE FROM oppgjoer");
        screen.doubleClickCell(0, "Sum");
        EXPECT_TRUE(screen.isOpen());
    });
    EXPECT_THAT(ui.shown, ElementsAre("Oppgjøret finnes ikke lenger."));
    EXPECT_EQ(goApp.CurrOppgjoerId, 0);
    // The failed choice must leave no lock behind.
    EXPECT_TRUE(isFree(id));
}

TEST_F(Chooser, ApprovalGetsAllTheMarkedSettlementsLockedOrNone)
{
    const std::vector<int> ids = {add("20250101"), add("20250201")};
    int approvals = 0;
    const auto approve = [&] {
        ++approvals;
        // Both locks must be held while the approval runs, not just while it is being prepared.
        EXPECT_TRUE(!isFree(ids[0]) && !isFree(ids[1]));
    };
    handToApproval(goApp, ids, approve);
    // Succeeds only if the first approval has released its locks. Now one of the two settlements
    // is taken, so the next call must not reach `approve`.
    ASSERT_TRUE(chooseSettlement(office.goApp, ids[1]));
    handToApproval(goApp, ids, approve);

    EXPECT_EQ(approvals, 1);
    EXPECT_THAT(ui.shown, ElementsAre("Oppgjør er opptatt av annen bruker. Prøv igjen senere."));
    // The settlement that was free must not stay locked because the other one was taken.
    EXPECT_TRUE(isFree(ids[0]));
}

TEST_F(Chooser, ItsButtonsActOnTheMarkedRowsAndListAgain)
{
    add("20100101");
    add("20100201");
    db.execute("UPDATE oppgjoer SET kontrollert = 1, senddato = NULL");
    const auto close = [](const Screen&) {};
    const auto approve = [&](const Screen& screen) {
        screen.clickCell(0, "Markert");
        operate([&] { screen.click("Godkjenn"); }, {{"TAMB4310", close}});
    };
    open(approve, &office);
    open([&](const Screen& screen) {
        screen.clickCell(0, "Markert");
        operate([&] { screen.click("Send"); }, {{"TAMB4600", close}});
        // The list is read again when the sending screen has closed, which takes away the mark set
        // above.
        EXPECT_THAT(screen.column("Markert"), ElementsAre("", ""));

        ui.answers = {true};
        // Marks the later settlement, so 20100101 is the one left after the confirmed deletion.
        screen.clickCell(1, "Markert");
        screen.click("Slett");
        EXPECT_THAT(screen.column(numbers), ElementsAre("20100101"));
    });
}

TEST_F(Chooser, PrintsEveryListedRowWithTheOfficesApprovalState)
{
    Oppgjoer approved = validSettlement();
    approved.del1.aksept = true;
    approved.del2.fill({.aksept = true});
    // 1200 kroner and 3450 øre make the 1234,50 in the printed line.
    approved.sumdel1 = 1200_kr;
    approved.sumdel2 = 3450_oere;
    approved.antallregn = 12;
    approved.antallgodkjent = 11;
    approved.ugyldig = true;
    approved.fakturanr = "F-1";
    addSettlement(goApp, approved);
    // One acceptance alone makes the row "Delvis"; the settlement added after it has none and
    // shows "Nei".
    db.execute("UPDATE oppgjoer SET aksept_slo = 1 WHERE oppgjoerid = ?", add("20250101"));
    add("20250102");

    const auto print = [&](const Screen& screen) {
        // The approved settlement is first despite its later number, because its workshop 00001
        // sorts before 1.
        EXPECT_THAT(screen.column("Godkj."), ElementsAre("  Ja  ", "Delvis", " Nei  "));
        // Nothing is marked yet, so this gives only the message checked below.
        screen.click("Godkjenn");
        // One row is marked, yet all three must be printed: the printout follows the list, not the
        // marks.
        screen.clickCell(1, "Markert");
        screen.click("Skriv listet utvalg");
    };
    open(print, &office);

    EXPECT_THAT(office.ui.shown, ElementsAre("Ingen oppgjør er markert"));
    ASSERT_EQ(office.ui.printed.size(), 1U);
    const QStringList lines = std::get<Report::Listing>(office.ui.printed[0].blocks.at(0)).lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              "999999999/00001 TESTVERKSTED                   20250201       12     11     1234,50   Ja   U   "
              "F-1            ");
}

TEST_F(Chooser, ValidityChangesOnlyOnAMarkedRowAndAfterEveryConfirmation)
{
    const int id = add("20250101");
    open([&](const Screen& screen) {
        // Clicks the validity cell with these answers ready, checks that the screen agrees with
        // the database, and returns whether the settlement is now invalid.
        const auto clickAnswering = [&](std::deque<bool> answers) {
            ui.answers = std::move(answers);
            screen.clickCell(0, "Ugyldig");
            const bool stored = findOppgjoer(db, id)->ugyldig;
            EXPECT_THAT(screen.column("Ugyldig"), ElementsAre(stored ? "x" : ""));
            return stored;
        };
        EXPECT_FALSE(clickAnswering({}));
        EXPECT_THAT(ui.shown, ElementsAre("Oppgjøret må markeres før det kan gyldig-/ugyldiggjøres"));
        screen.clickCell(0, "Markert");
        // Making it invalid takes one confirmation, and a no leaves it valid.
        EXPECT_FALSE(clickAnswering({false}));
        EXPECT_TRUE(clickAnswering({true}));
        // Making it valid again takes two. A no to the second leaves it invalid, as stored by the
        // step before.
        EXPECT_TRUE(clickAnswering({true, false}));
        EXPECT_FALSE(clickAnswering({true, true}));

        goApp.BareLese = true;
        // With `BareLese` set the click changes nothing, and no answer is supplied for a question.
        EXPECT_FALSE(clickAnswering({}));
        goApp.BareLese = false;
        ASSERT_TRUE(chooseSettlement(office.goApp, id));
        // The user confirms, but the office holds the lock, so the settlement stays valid.
        EXPECT_FALSE(clickAnswering({true}));
        EXPECT_EQ(ui.shown.last(), "Oppgjør er opptatt av annen bruker. Prøv igjen senere.");
    });
}

TEST_F(Chooser, ValidityIsStoredTogetherWithTheCreditLinks)
{
    const int credited = add("20250101");
    const int creditNote = add("20250201");
    addInvoice(goApp, credited);
    addInvoice(goApp, creditNote);
    db.insert(Kredit{creditNote, 1, credited, 1});
    // Makes the update of the credit link fail, so the change of the settlement itself must be
    // undone with it.
    db.execute("CREATE TRIGGER broken BEFORE UPDATE ON kredit BEGIN SELECT RAISE(ABORT, 'feil'); END");
    // One confirmation for each of the two attempts below.
    ui.answers = {true, true};
    ui.errorChoices = {ErrorChoice::Ignore};

    EXPECT_THROW(changeValidity(goApp, creditNote, true), OperationSkipped);
    EXPECT_FALSE(findOppgjoer(db, creditNote)->ugyldig);

    db.execute("DROP TRIGGER broken");
    EXPECT_TRUE(changeValidity(goApp, creditNote, true));
    // value() gives false when there is no row, so true shows that the link exists and was
    // changed.
    EXPECT_TRUE(db.value<bool>("SELECT ugyldig FROM kredit"));
}

TEST_F(Chooser, AFailedSendingOffersItsErrorTexts)
{
    const int id = add("20250101");
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X-', edimelding = ?", "Ny feil\r\n\r\nEldre feil");
    ui.answers = {true};
    const auto read = [](const Screen& screen) {
        // The blank line between the two errors counts as a line of its own.
        EXPECT_EQ(screen.dialog().findChild<QListView*>()->model()->rowCount(), 3);
    };
    open([&](const Screen& screen) {
        screen.clickCell(0, "Sendt");
        // The click on the cell has put a button there that bears the state as its text.
        operate([&] { screen.click("X-"); }, {{"Kiru4010", read}});
    });
    EXPECT_THAT(ediMessageLines(db, id), ElementsAre("Ny feil", "", "Eldre feil"));
    // Only one settlement was stored, so the next id belongs to none.
    EXPECT_THAT(ediMessageLines(db, id + 1), IsEmpty());
}

TEST_F(Chooser, TheButtonInACellGoesWithTheFocusAndComesBack)
{
    add("20250101");
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X-'");
    open([](const Screen& screen) {
        // The second round shows that the button is made anew after the first has been deleted.
        for (int round = 0; round < 2; ++round) {
            screen.clickCell(0, "Sendt");
            const QModelIndex cell = screen.grid().currentIndex();
            const QPointer button = &screen.button("X-");
            screen.clickCell(0, "Antall");
            // A deferred deletion waits for the event loop, so it is delivered by hand here before
            // the pointer is checked.
            QCoreApplication::sendPostedEvents(button, QEvent::DeferredDelete);
            EXPECT_TRUE(button.isNull());
            ASSERT_EQ(screen.grid().indexWidget(cell), nullptr);
            // Paints the grid without the button, while the view must no longer refer to it.
            screen.grid().viewport()->repaint();
        }
    });
}

TEST(MakingValid, AsksForANewControlWhenARejectionHasEmptiedTheTotalsOfApprovedInvoices)
{
    const Installation installation;
    Workstation user(installation, Edition::Workshop);
    const int id = addSettlement(user.goApp);
    addInvoice(user.goApp, id);
    tamb4250(user.goApp, id);
    // The clock moves a year between two runs of the same control, so the second judges the same
    // invoice at a later date.
    user.now = user.now.addYears(1);
    tamb4250(user.goApp, id);
    // Making a settlement valid asks twice, and both questions are answered yes.
    user.ui.answers = {true, true};

    ASSERT_TRUE(changeValidity(user.goApp, id, false));

    // The settlement is valid again but no longer counts as controlled.
    EXPECT_FALSE(findOppgjoer(user.db(), id).value().kontrollert);
}

} // namespace
} // namespace tambu::test
