/*
 * Checks how approvals of a settlement are recorded, for part one as a whole and for part two
 * country by country. Some tests call recordPartOne and recordCountry directly, and others drive
 * the approval screen and the selection screen that leads to it. The Approving fixture stores
 * settlements, runs the screen with a scripted user and reads the rows back, so that what is shown
 * and what is stored are checked separately. Answers and error choices are queued in ui before the
 * screen opens and are used up in order, and the messages are compared afterwards.
 */
#include "exchange/approvals.h"
#include "exchange/screens/approval_screen.h"
#include "exchange/screens/approval_selection.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QAbstractButton>

namespace tambu::test {
namespace {

using testing::ElementsAre;

// The same index serves countries and the sum and del2 arrays of a settlement. value() throws if
// the code is not in the table.
const std::size_t spain = indexOfCode(countries, u"E").value();
const std::size_t ireland = indexOfCode(countries, u"IRL").value();
const Approval approvedToday{true, "TST1234", testDay};

struct Approving : testing::Test {
    /// A settlement with amounts for Spain and Ireland.
    int add(
        const QString& number, const std::function<void(Oppgjoer&)>& change = [](Oppgjoer&) {})
    {
        // change runs last, so a test can override the number, the amounts or any other field
        // before the row is stored.
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = number;
        settlement.sum[spain] = 1200_kr;
        settlement.sum[ireland] = -75_kr - 50_oere;
        change(settlement);
        return addSettlement(goApp, settlement);
    }

    Oppgjoer stored(int id) const { return findOppgjoer(office.db(), id).value(); }

    // Reads the row from the database again and lists, in the order of countries, the codes that
    // have an approval of their own but are not approved. Seventeen countries have one, so 17
    // means that nothing is approved in part two.
    QStringList unapprovedCountries(int id) const
    {
        const Oppgjoer settlement = stored(id);
        QStringList codes;
        for (std::size_t country = 0; country < countries.size(); ++country) {
            if (countries[country].hasOwnApproval() && !settlement.del2[country].aksept)
                codes << countries[country].codeText();
        }
        return codes;
    }

    // Opens the approval screen for the given ids and runs work on it once it appears under the
    // name TAMB4310.
    void open(const std::vector<int>& ids, const std::function<void(const Screen&)>& work)
    {
        operate([&] { tamb4310(goApp, ids); }, {{"TAMB4310", work}});
    }

    // The order matters: office is built from installation, and goApp and ui refer to members of
    // office.
    Installation installation;
    Workstation office{installation, Edition::LocalOffice};
    TAMBUApp& goApp = office.goApp;
    ScriptedUi& ui = office.ui;
};

TEST_F(Approving, CountriesWithoutAnAmountInPartTwoFollowPartOne)
{
    const int inPartTwo = add("20250201");
    // With irladel1 set, Ireland's amount belongs to part one, so Ireland follows part one here.
    // In the other settlement it needs its own approval.
    const int inPartOne = add("20250202", [](Oppgjoer& row) { row.irladel1 = true; });
    const std::size_t malta = indexOfCode(countries, u"M").value();
    const auto earlier = recordCountry(goApp, inPartTwo, malta, true);
    // The clock moves a day so that an approval stamped again would differ from the earlier one.
    // Malta must keep its first date when part one is approved.
    office.now = office.now.addDays(1);

    ASSERT_TRUE(recordPartOne(goApp, inPartTwo, true) && recordPartOne(goApp, inPartOne, true));
    EXPECT_THAT(unapprovedCountries(inPartTwo), ElementsAre("IRL", "E"));
    EXPECT_THAT(unapprovedCountries(inPartOne), ElementsAre("E"));
    EXPECT_EQ(stored(inPartTwo).del2[malta], earlier);

    ASSERT_TRUE(recordCountry(goApp, inPartOne, spain, true) && recordPartOne(goApp, inPartOne, false));
    // Withdrawing part one takes back the countries that follow it. Spain has an amount and its
    // own approval, so it stays approved: 17 - 1 = 16. Ireland gets a new stamp with the later
    // day.
    EXPECT_EQ(unapprovedCountries(inPartOne).size(), 16);
    EXPECT_TRUE(stored(inPartOne).del2[spain].aksept);
    EXPECT_EQ(stored(inPartOne).del2[ireland], (Approval{false, "TST1234", testDay.addDays(1)}));
}

TEST_F(Approving, IrelandAndAustriaAreShownInOnePartOnly)
{
    const auto amountsIn = [](const Screen& screen, const QString& part) {
        const Screen frame = screen.within(part);
        return frame.text("Irland") + '|' + frame.text("Østerrike");
    };
    for (const bool irladel1 : {false, true}) {
        const int id = add(irladel1 ? "20250201" : "20250202", [&](Oppgjoer& row) {
            row.irladel1 = irladel1;
            row.sum[indexOfCode(countries, u"A").value()] = 250_kr;
        });
        open({id}, [&](const Screen& screen) {
            // The amounts are those set by add() and the change above. The part that doesn't hold
            // them must show two empty texts, which leaves just the separator.
            EXPECT_EQ(amountsIn(screen, irladel1 ? "Del 1" : "Del 2"), "-75,50|250,00");
            EXPECT_EQ(amountsIn(screen, irladel1 ? "Del 2" : "Del 1"), "|");
        });
    }
}

TEST_F(Approving, IsStoredOnlyWhenConfirmed)
{
    const int id = add("20250201");
    // The answers go, in order, to Godkjenn (no), Spania (no), Spania (yes), Godkjenn (yes) and
    // Liechtenstein (yes). A further question would need another answer here.
    ui.answers = {false, false, true, true, true};
    open({id}, [&](const Screen& screen) {
        EXPECT_EQ(screen.text("Ortopedisk verksted :"), "999999999/00001 TESTVERKSTED TESTAVDELING");
        EXPECT_EQ(screen.text("Spania"), "1200,00");
        screen.click("Godkjenn");
        screen.click("Spania");
        // After a refused confirmation the button must go back, or the screen would show an
        // approval that is not in the database.
        EXPECT_FALSE(screen.button("Spania").isChecked());
        EXPECT_EQ(unapprovedCountries(id).size(), 17);
        ui.shown.clear();

        screen.click("Spania");
        EXPECT_TRUE(screen.button("Spania").isChecked());
        screen.click("Godkjenn");
        EXPECT_TRUE(screen.button("Del 1 godkjent").isChecked());
        screen.click("Liectenstein");
        screen.click("Avbryt");
    });

    EXPECT_THAT(ui.shown,
                ElementsAre("Bekreft godkjenning av del 2 for Spania", "Bekreft godjenning av del 1.",
                            "Oppgjørets del1 data er oppdatert i databasen",
                            "Bekreft fjerning av godkjenning av del 2 for Liechtenstein"));
    EXPECT_EQ(stored(id).del1, approvedToday);
    EXPECT_EQ(stored(id).del2[spain], approvedToday);
    // Spain was approved by itself, Ireland has an amount and was not touched, and Liechtenstein
    // had followed part one until its approval was removed.
    EXPECT_THAT(unapprovedCountries(id), ElementsAre("IRL", "FL"));

    ui.shown.clear();
    ui.answers = {false, true};
    open({id}, [&](const Screen& screen) {
        screen.click("Forkast");
        EXPECT_EQ(stored(id).del1, approvedToday);
        screen.click("Forkast");
        // Malta has no amount and loses its approval together with part one, while Spain keeps the
        // one it was given separately.
        EXPECT_FALSE(screen.button("Del 1 godkjent").isChecked() || screen.button("Malta").isChecked());
        EXPECT_TRUE(screen.button("Spania").isChecked());
    });
    const QString question = "Bekreft fjerning av godkjenning av del 1.";
    EXPECT_THAT(ui.shown, ElementsAre(question, question, "Oppgjørets del1 data er oppdatert i databasen"));
    EXPECT_EQ(stored(id).del1, (Approval{false, "TST1234", testDay}));
    EXPECT_EQ(unapprovedCountries(id).size(), 16);
}

TEST_F(Approving, AChangeThatIsNotStoredIsNeitherAnnouncedNorShown)
{
    const int id = add("20250201");
    const Oppgjoer before = stored(id);
    // The trigger makes the database refuse an update that leaves part one or Spain approved.
    // Deleting rows is not affected, which the end of the test relies on.
    office.db().execute("CREATE TRIGGER refusal BEFORE UPDATE ON oppgjoer WHEN new.aksept_del1 OR new.aksept_e "
                        "BEGIN SELECT raise(ABORT, 'refused'); END");
    ui.answers = {true, true, true};
    // One choice for each of the two refused updates. The third click finds no row to update,
    // which gives a message and not a database error.
    ui.errorChoices = {ErrorChoice::Ignore, ErrorChoice::Ignore};
    open({id}, [&](const Screen& screen) {
        screen.click("Godkjenn");
        screen.click("Spania");
        EXPECT_FALSE(screen.button("Spania").isChecked());
        EXPECT_EQ(stored(id), before);

        office.db().execute("DELETE FROM oppgjoer");
        screen.click("Godkjenn");
    });
    // No message says that the data were updated, since none of the three changes was stored.
    EXPECT_THAT(ui.shown,
                ElementsAre(HasText("Bekreft"), HasText("Bekreft"), HasText("Bekreft"), HasText("ikke funnet")));
}

TEST_F(Approving, AReadOnlyUserChangesNothingAndIsNotAsked)
{
    const int id = add("20250201");
    // No answers are queued, because a read-only user must not be asked to confirm.
    goApp.BareLese = true;
    open({id}, [&](const Screen& screen) {
        EXPECT_FALSE(screen.button("Godkjenn").isEnabled() || screen.button("Forkast").isEnabled());
        screen.click("Spania");
        EXPECT_FALSE(screen.button("Spania").isChecked());
    });
    EXPECT_EQ(unapprovedCountries(id).size(), 17);
}

TEST_F(Approving, NoSettlementIsShownWithTheValuesOfAnother)
{
    const int unregistered = add("20250202", [](Oppgjoer& row) {
        row.orgnummer = "888888888";
        row.trygdekontor = "0001";
    });
    // With both tables empty the screen has no workshop name to show, so the number must stand
    // alone and not beside the name from another settlement.
    office.db().execute("DELETE FROM avdeling");
    office.db().execute("DELETE FROM leverandoer");
    open({add("20250201"), unregistered, 77}, [&](const Screen& screen) {
        // Adds three booleans: 0 means that no approval button is enabled and 3 that all of them
        // are.
        const auto mayApprove = [&] {
            return screen.button("Godkjenn").isEnabled() + screen.button("Forkast").isEnabled()
                + screen.button("Spania").isEnabled();
        };
        screen.click("Forrige oppgjør");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Starter forfra igjen"));

        // Ok moves on from the first settlement to the unregistered one.
        screen.click("Ok");
        EXPECT_THAT(ui.takeShown(), ElementsAre(HasText("Godkjenning sperret")));
        EXPECT_EQ(screen.text("Ortopedisk verksted :"), "888888888/00001");
        EXPECT_EQ(screen.text("HUX Midrakont.:"), "0001");
        EXPECT_EQ(mayApprove(), 0);

        screen.click("Neste oppgjør");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Oppgjør 77 ikke funnet i databasen"));
        // The joined text is empty just when all three fields are, so nothing may remain from the
        // settlement shown before.
        EXPECT_EQ(screen.text("Ortopedisk verksted :") + screen.text("Oppgj. nr.:") + screen.text("Spania"), "");
        EXPECT_EQ(mayApprove(), 0);

        screen.click("Neste oppgjør");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Starter forfra igjen"));
        EXPECT_EQ(screen.dialog().windowTitle(), "Godkjenning av oppgjør : 20250201");
        // Returning to the first settlement must enable the buttons again after two settlements
        // where they were disabled.
        EXPECT_EQ(mayApprove(), 3);
    });
}

TEST_F(Approving, OpeningEndsTheHoldsAndIsLoggedEvenWhenItFails)
{
    const int id = add("20250201");
    const Workstation other(installation, Edition::HeadOffice);
    // Leaves a hold on the settlement from this workstation. The other workstation can lock it at
    // the end only if opening the screen has released that hold.
    goApp.locks().lockSettlement(id).keep();
    // The first id doesn't exist, so no screen is expected and the list of screens is empty. The
    // use must still be logged once.
    operate([&] { tamb4310(goApp, {77, id}); }, {});

    EXPECT_THAT(ui.shown, ElementsAre("Oppgjør 77 ikke funnet i databasen"));
    EXPECT_EQ(office.db().value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'FTAMB4310'"), 1);
    EXPECT_TRUE(other.goApp.locks().lockSettlement(id));
}

TEST_F(Approving, EveryPrintIsTriedAndTheScreenClosesThoughOneFails)
{
    ui.answers = {true};
    ui.errorChoices = {ErrorChoice::Ignore, ErrorChoice::Ignore};
    open({add("20250201"), add("20250202")}, [&](const Screen& screen) {
        screen.click("Ok");
        // The table disappears before the last Ok, so the prints made when the screen closes fail.
        // Both error choices being used up shows that the second print was tried after the first
        // had failed.
        office.db().execute("DROP TABLE avdeling");
        screen.click("Ok");
        EXPECT_FALSE(screen.isOpen());
    });
    EXPECT_TRUE(ui.errorChoices.empty());
}

TEST_F(Approving, TheSelectionOffersUntouchedSettlementsAndRestoresTheCurrentOne)
{
    add("20250209");
    add("20250201");
    // Each of the next rows differs in one way that must keep it out: invalid, a date in part one
    // though it is not approved, another department, and another period.
    add("20250202", [](Oppgjoer& row) { row.ugyldig = true; });
    add("20250203", [](Oppgjoer& row) { row.del1.akseptdato = testDay; });
    add("20250204", [](Oppgjoer& row) { row.avdelingsnr = "00002"; });
    const int current = add("20250101");
    goApp.SettCurr(current);

    const auto approve = [&](const Screen& screen) {
        screen.click("Ok");
        screen.click("Ok");
        EXPECT_FALSE(screen.isOpen());
    };
    const auto select = [&](const Screen& screen) {
        screen.choose("Ortopedisk verksted", "999999999/00001");
        // December 2025 is a valid period without settlements, so the selection must report that
        // and stay open for another try.
        screen.type("Oppgjørsperiode :", "202512");
        screen.click("OK");
        EXPECT_THAT(ui.takeShown(), ElementsAre(HasText("Det finnes ingen oppgjør")));
        screen.type("Oppgjørsperiode :", "202502");
        // The approval screen opens from within the click, so operate is nested and returns when
        // that screen has closed.
        operate([&] { screen.click("OK"); }, {{"TAMB4310", approve}});
        EXPECT_FALSE(screen.isOpen());
    };
    ui.answers = {true};
    operate([&] { tamb4320(goApp); }, {{"KIRU4320", select}});

    ASSERT_EQ(ui.printed.size(), 2);
    // The prints come in the order in which the rows were added, not in the order of their
    // numbers.
    EXPECT_THAT(textOf(ui.printed[0]), HasText("20250209"));
    EXPECT_THAT(textOf(ui.printed[1]), HasText("20250201"));
    // The settlement from January was not among those approved, so finding it current again shows
    // that it was restored.
    EXPECT_EQ(goApp.CurrOppgjoerId, current);
}

TEST(ApprovalSearch, NeedsADepartmentAndASensiblePeriod)
{
    const DepartmentKey department{"999999999", "1"};
    EXPECT_EQ(approvalSearchError({}, "", testDay), "Ingen periode valgt");
    // The missing department is reported before the format of the period is examined, but after an
    // empty period.
    EXPECT_EQ(approvalSearchError({}, "x", testDay), "Ortopedisk verksted er ikke valgt");
    const std::pair<QString, QString> cases[] = {
        {"20251", "Feil format"}, {"199912", "Årstall"}, {"202601", "Årstall"},
        {"2025ab", "Måned"},      {"202513", "Måned"},
    };
    for (const auto& [period, error] : cases)
        EXPECT_THAT(approvalSearchError(department, period, testDay), HasText(error));
    // An empty text means that the search may go ahead. January 2000 is accepted while December
    // 1999 is refused, and 2026 lies after the year of testDay.
    EXPECT_EQ(approvalSearchError(department, "200001", testDay), "");
}

} // namespace
} // namespace tambu::test
