/*
 * Deletes settlements through both entry points, deleteSettlements for chosen ids and deletePeriod
 * for a whole period, and checks what is left in the database and what the user was told. A test
 * adds rows through a Workstation, queues the answers to the coming questions in ui.answers, makes
 * the call and then reads the tables and ui.shown. Two workstations built on the same Installation
 * work on one database, which is how a lock or a change by another user is staged.
 */
#include "admin/deletion.h"

#include "admin/settlement_actions.h"
#include "frame/error_handler.h"
#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

using enum Edition;
using testing::ElementsAre;

// Overrides the fields that the deletion rules look at. Left out, the date is null and the state
// empty, as for a settlement that has not been sent.
int addWith(Workstation& station, const QString& number, QDate sent = {}, const QString& state = {},
            bool ugyldig = false)
{
    Oppgjoer settlement = validSettlement();
    settlement.oppgjoernr = number;
    settlement.senddato = sent;
    settlement.sendtstatus = state;
    settlement.ugyldig = ugyldig;
    return addSettlement(station.goApp, settlement);
}

int addOldWithContents(Workstation& station, const QString& number)
{
    const int id = addWith(station, number, QDate(2010, 6, 1));
    addInvoice(station.goApp, id);
    station.db().insert(Oppgjrapp{id, "rapport"});
    station.db().insert(Kredit{.kreditnotaoid = id});
    return id;
}

std::vector<int> idsIn(Workstation& station, const std::string& table)
{
    return station.db().query<int>("SELECT oppgjoerid FROM " + table + " ORDER BY 1");
}

// The ids must be given in ascending order, and each must own exactly one row per table. The
// credit table is left out because its rows outlast the settlement they name.
void expectOnlyContentsOf(Workstation& station, const std::vector<int>& ids)
{
    for (const char* table : {"oppgjoer", "regning", "varelinj", "oppgjrapp"})
        EXPECT_EQ(idsIn(station, table), ids) << table;
}

// The sent date counts before the period in the number: 20230101 sent on 7 March 2025 is kept,
// although the period is old. Being invalid helps the workshop only while the state is empty, and
// does not help the local office. For a young settlement the head office gets a second question,
// whose answer decides. The dates are literals, so the cases hold only while the program counts
// from the same day.
TEST(Deletion, FollowsTheEditionsAgeRule)
{
    const struct {
        const char* name;
        Edition edition;
        const char* number;
        QDate sent;
        const char* state;
        bool ugyldig;
        std::deque<bool> answers;
        bool deleted;
    } cases[] = {
        {"the day before the limit", LocalOffice, "20240301", {2024, 3, 13}, "", false, {true}, true},
        {"on the limit", LocalOffice, "20240301", {2024, 3, 14}, "", false, {true}, false},
        {"old period sent lately", Workshop, "20230101", {2025, 3, 7}, "X", false, {true}, false},
        {"no date at all", LocalOffice, "ukjent", {}, "", false, {true}, true},
        {"invalid and unsent", Workshop, "20250301", {}, "", true, {true}, true},
        {"invalid but sent", Workshop, "20250301", {}, "X", true, {true}, false},
        {"invalid at the office", LocalOffice, "20250201", {}, "", true, {true}, false},
        {"young, and the head office insists", HeadOffice, "20250201", {}, "", false, {true, true}, true},
        {"young, and it does not", HeadOffice, "20250201", {}, "", false, {true, false}, false},
    };
    // Shared by the cases, so a refused settlement stays in the database during the later ones;
    // the check therefore goes by id.
    const Installation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation station(installation, c.edition);
        const int id = addWith(station, c.number, c.sent, c.state, c.ugyldig);
        station.ui.answers = c.answers;

        deleteSettlements(station.goApp, {id});

        EXPECT_EQ(!findOppgjoer(station.db(), id), c.deleted);
        EXPECT_EQ(station.ui.shown.last(),
                  c.deleted ? "1 oppgjør slettet"
                            : "Oppgjør " + QString(c.number) + "  fyller ikke vilkårene for å kunne slettes.");
    }
}

TEST(Deletion, TakesThePatientsDataAlongAndSkipsWhatAnotherUserHolds)
{
    const Installation installation;
    Workstation station(installation, Workshop);
    Workstation other(installation, Workshop);
    const int held = addOldWithContents(station, "20100101");
    const int current = addOldWithContents(station, "20100201");
    ASSERT_TRUE(chooseSettlement(other.goApp, held));
    ASSERT_TRUE(chooseSettlement(station.goApp, current));
    // The no is for the first call, which must then return false and delete nothing; the yes is
    // for the second.
    station.ui.answers = {false, true};

    EXPECT_FALSE(deleteSettlements(station.goApp, {held, current}));
    expectOnlyContentsOf(station, {held, current});
    station.ui.takeShown();
    deleteSettlements(station.goApp, {held, current});

    EXPECT_THAT(station.ui.shown,
                ElementsAre("Vil du slette 2 oppgjør ?",
                            "Oppgjør 20100101  kan ikke slettes - ikke tilgang. Opptatt av annen bruker.",
                            "1 oppgjør slettet"));
    expectOnlyContentsOf(station, {held});
    // The credit row of the deleted settlement is still there, unlike its invoice and report.
    EXPECT_EQ(station.db().value<int>("SELECT count(*) FROM kredit"), 2);
    EXPECT_EQ(station.goApp.CurrOppgjoerId, current);
    // The settlement is gone, yet its id can be locked by the other user: the deletion gave up the
    // lock taken when it was chosen here.
    EXPECT_TRUE(other.goApp.locks().lockSettlement(current));
}

TEST(Deletion, SkipsASettlementThatChangedAfterItWasJudged)
{
    struct SlowUser : ScriptedUi {
        std::function<void()> meanwhile;

        bool messageBox(const MessageBox& box) override
        {
            // Makes the change fall after the settlement was judged and before it is deleted. An
            // empty function would throw here, so meanwhile must be set before the first question.
            if (box.buttons == MessageBox::Buttons::YesNo)
                meanwhile();
            return ScriptedUi::messageBox(box);
        }
    } ui;
    const Installation installation;
    Workstation other(installation, HeadOffice);
    const int id = addWith(other, "20990101", {}, {}, true);
    // Built by hand because the app must talk to SlowUser, while a Workstation brings its own ui.
    TAMBUApp goApp(HeadOffice, ui, testEnvironment());
    goApp.Init(installation.iniPath());
    ui.answers = {true, true};
    ui.meanwhile = [&] { other.db().execute("UPDATE oppgjoer SET ugyldig = 0"); };

    deleteSettlements(goApp, {id});

    EXPECT_TRUE(findOppgjoer(other.db(), id));
    EXPECT_EQ(ui.shown.last(), "Oppgjør 20990101  kan ikke slettes - ikke tilgang. Opptatt av annen bruker.");
}

TEST(Deletion, AFailureLeavesTheSettlementWholeAndUncounted)
{
    const Installation installation;
    Workstation station(installation, HeadOffice);
    const int id = addOldWithContents(station, "20100101");
    // ABORT undoes just the failing DELETE, so rows already removed from other tables come back
    // only if the whole deletion is one transaction that is rolled back. The check of all four
    // tables below depends on that.
    station.db().execute("CREATE TRIGGER broken BEFORE DELETE ON oppgjoer BEGIN SELECT RAISE(ABORT, 'feil'); END");
    station.ui.answers = {true};
    // One choice for each call. The first call ends quietly after it, while deletePeriod passes
    // the skip on as an exception.
    station.ui.errorChoices = {ErrorChoice::Ignore, ErrorChoice::Ignore};

    deleteSettlements(station.goApp, {id});
    EXPECT_THROW(deletePeriod(station.goApp, {.period = "201001"}), OperationSkipped);

    expectOnlyContentsOf(station, {id});
    EXPECT_THAT(station.ui.shown, ElementsAre("Vil du slette 1 oppgjør ?"));
}

TEST(MassDeletion, RefusesWhatIsNoPeriod)
{
    const Installation installation;
    Workstation station(installation, Workshop);
    // A period is year and month: five digits, month 00 and month 13 are refused, and so is
    // January 2110. An empty period with includesOlder must not mean everything.
    for (const char* period : {"", "20101", "201000", "201013", "211001"}) {
        deletePeriod(station.goApp, {.period = period, .includesOlder = true});
        EXPECT_THAT(station.ui.takeShown(), ElementsAre("Periode er ugyldig.")) << period;
    }
}

// A settlement sent on the limit is kept, one sent the day before goes. The head office limit lies
// two years before the workshop's, the local office's nine. For the workshop age alone is not
// enough: with five X and backupok unset the settlement stays, as does one without a sent date.
TEST(MassDeletion, FollowsTheEditionsRetentionRule)
{
    const struct {
        Edition edition;
        QDate sent;
        const char* state;
        bool backupok;
        bool deleted;
    } cases[] = {
        {Workshop, {2024, 3, 13}, "XXXX-", false, true},
        {Workshop, {2024, 3, 13}, "X", false, true},
        {Workshop, {2024, 3, 13}, "XXXXX", false, false},
        {Workshop, {2024, 3, 14}, "X", true, false},
        {Workshop, {}, "", false, false},
        {HeadOffice, {2022, 3, 13}, "XXXXX", false, true},
        {HeadOffice, {2022, 3, 14}, "", false, false},
        {LocalOffice, {2015, 3, 13}, "", false, true},
        {LocalOffice, {2015, 3, 14}, "", false, false},
        {LocalOffice, {}, "", true, true},
    };
    const Installation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Workstation station(installation, c.edition);
        // A settlement kept in an earlier case has the same period and would be counted in the
        // message.
        station.db().execute("DELETE FROM oppgjoer");
        const int id = addWith(station, "20100101", c.sent, c.state);
        station.db().execute("UPDATE oppgjoer SET backupok = ?", c.backupok);
        if (c.edition == Workshop)
            station.ui.answers = {true};

        deletePeriod(station.goApp, {.period = "201001"});

        EXPECT_EQ(!findOppgjoer(station.db(), id), c.deleted);
        EXPECT_EQ(station.ui.shown.last(),
                  c.deleted ? "1 oppgjør for oppgitt periode fjernet."
                            : "Ingen oppgjør for oppgitt periode funnet som kunne slettes jfr \"Sletteregler\".");
    }
}

TEST(MassDeletion, TakesOnlyTheSelectionAndLogsEachSettlement)
{
    const Installation installation;
    Workstation station(installation, HeadOffice);
    const int older = addOldWithContents(station, "20100101");
    const int invalid = addOldWithContents(station, "20100201");
    const int valid = addOldWithContents(station, "20100202");
    const int elsewhere = addOldWithContents(station, "20100203");
    const int later = addOldWithContents(station, "20100301");
    // Gives elsewhere department 12 and the others 1, and makes all but valid invalid. As 12
    // begins with 1, a comparison by prefix would take elsewhere in the first call.
    station.db().execute("UPDATE oppgjoer SET avdelingsnr = iif(oppgjoerid = ?, '12', '1'), ugyldig = oppgjoerid <> ?",
                         elsewhere, valid);
    const DepartmentKey department = {"999999999", "1"};

    deletePeriod(station.goApp, {.department = department, .period = "201002", .onlyInvalid = true});
    expectOnlyContentsOf(station, {older, valid, elsewhere, later});
    deletePeriod(station.goApp, {.period = "201002", .includesOlder = true});
    expectOnlyContentsOf(station, {later});

    EXPECT_EQ(station.ui.shown.last(), "3 oppgjør for oppgitt periode fjernet.");
    // The log rows outlive the settlements they name; the first call's single deletion stands
    // before the three from the second.
    EXPECT_THAT(station.db().query<int>("SELECT oppgjoerid FROM logg WHERE kategori = 'Slettet oppgjør'"),
                ElementsAre(invalid, older, valid, elsewhere));
}

TEST(MassDeletion, IsBlockedByAnotherUsersSettlementButNotByOnesOwn)
{
    const Installation installation;
    Workstation station(installation, HeadOffice);
    Workstation other(installation, HeadOffice);
    const int old = addOldWithContents(station, "20100101");
    const int recent = addWith(station, "20250201");

    ASSERT_TRUE(chooseSettlement(other.goApp, recent));
    // The held settlement is from 2025, outside the chosen period, and still stops the whole
    // deletion.
    deletePeriod(station.goApp, {.period = "201001"});
    EXPECT_THAT(station.ui.shown, ElementsAre("Kunne ikke fjerne oppgjør da andre bruker databasen"));
    EXPECT_TRUE(findOppgjoer(station.db(), old));

    other.goApp.locks().releaseAll();
    ASSERT_TRUE(chooseSettlement(station.goApp, recent));
    deletePeriod(station.goApp, {.period = "201001"});
    EXPECT_FALSE(findOppgjoer(station.db(), old));
    // The user's own lock on recent must survive the mass deletion, so the other user is still
    // refused.
    EXPECT_FALSE(other.goApp.locks().lockSettlement(recent));
}

} // namespace
} // namespace tambu::test
