/*
 * Checks what happens to settlements, departments and workshops when they are moved, given new
 * dates or deleted, partly by direct calls and partly through the screens. Each test fills an
 * empty register with add(), which also brings the workshop and department rows into being, queues
 * the user's answers in ui.answers, and then makes the call. The outcome is read back from the
 * database with placeOf() and registered(), from the messages in ui.shown and from the current
 * settlement in goApp. The answers have to be queued before the call that asks for them.
 */
#include "admin/moving.h"

#include "admin/departments.h"
#include "admin/screens/mass_deletion_screen.h"
#include "admin/screens/move_screen.h"
#include "admin/screens/workshop_register.h"
#include "admin/settlement_actions.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QAbstractButton>

namespace tambu::test {
namespace {

using testing::ElementsAre;

// home and sister belong to the same workshop and away to another, so a move can stay within a
// workshop or leave it.
const DepartmentKey home = {"999999999", "00001"};
const DepartmentKey sister = {"999999999", "00002"};
const DepartmentKey away = {"888888888", "00007"};
const QString inUse = "Oppgjør er opptatt av annen bruker. Prøv igjen senere.";

struct Registers : testing::Test {
    explicit Registers(Edition edition = Edition::Workshop)
        : station(installation, edition)
    {
    }

    // Starts from a valid settlement, so that only the place and the number differ between the
    // settlements of a test. Returns the id, which stays the same when the settlement is moved or
    // renumbered.
    int add(const DepartmentKey& department, const QString& number)
    {
        Oppgjoer settlement = validSettlement();
        settlement.orgnummer = department.orgnummer;
        settlement.avdelingsnr = department.avdelingsnr;
        settlement.oppgjoernr = number;
        return addSettlement(goApp, settlement);
    }

    // Puts key and number into one string, such as "999999999/00001 20250201", so that one
    // comparison covers all three columns.
    QString placeOf(int id)
    {
        return db.value<QString>(
            "SELECT orgnummer || '/' || avdelingsnr || ' ' || oppgjoernr FROM oppgjoer WHERE oppgjoerid = ?", id);
    }

    /// Workshops, then departments.
    std::vector<QString> registered()
    {
        // UNION ALL keeps duplicates, so a row stored twice would show. Nothing orders the rows
        // within either half, so a test that expects several of a kind must compare without regard
        // to order.
        return db.query<QString>("SELECT orgnummer FROM leverandoer"
                                 " UNION ALL SELECT orgnummer || '/' || avdelingsnr FROM avdeling");
    }

    // The order of these members matters: station is built on installation, and the references
    // below it are bound to parts of station.
    Installation installation;
    Workstation station;
    TAMBUApp& goApp = station.goApp;
    ScriptedUi& ui = station.ui;
    Store& db = station.db();
};

// The same registers in the local office's edition, where a number that is taken gets a letter, as
// in 20250201A, while the workshop's edition changes its digits, as in 20250241.
struct OfficeRegisters : Registers {
    OfficeRegisters()
        : Registers(Edition::LocalOffice)
    {
    }

    // Stores 27 settlements, the plain number and the number with each letter from A to Z, so that
    // a clash with it has no way out in the local office's edition.
    void takeEveryNumber(const DepartmentKey& department, const QString& number)
    {
        add(department, number);
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            add(department, number + letter);
    }
};

// Both departments hold number 20250201, so the move has to find another one.
TEST_F(Registers, TheMovingScreenRenumbersOnAClashAndChangesTheOffice)
{
    add(away, "20250201");
    const int id = add(home, "20250201");
    goApp.SettCurr(id);
    ui.answers = {true};

    const auto move = [&](const Screen& screen) {
        EXPECT_EQ(screen.text("Ortopedisk verksted registert i oppgjør :"), "999999999/00001 TESTVERKSTED");
        // With nothing chosen yet, saving must neither close the screen nor ask or tell the user
        // anything.
        screen.click("Lagre");
        EXPECT_TRUE(screen.isOpen() && ui.shown.isEmpty());
        // The organisation number is enough here: the settlement ends up in 00007, the department
        // that add(away) registered.
        screen.choose("Eller velg en annen :", "888888888");
        screen.choose("Eller velg et annet :", "2360");
        screen.click("Lagre");
        EXPECT_FALSE(screen.isOpen());
    };
    operate([&] { tamb4700(goApp); }, {{"KIRU4700", move}});

    EXPECT_EQ(placeOf(id), "888888888/00007 20250241");
    EXPECT_EQ(placementOf(db, id).office, "2360 Nord");
    EXPECT_EQ(
        ui.shown.last(),
        "Oppgjøret er oppdatert.\rOBS: Oppgjørsnummeret var opptatt og er derfor\rendret fra 20250201  til 20250241");
    // The program's current settlement has to follow the move, or later work would go on with the
    // old number and workshop.
    EXPECT_EQ(goApp.CurrOppgjoerNr + goApp.CurrOrgNummer, "20250241888888888");
}

// The target is the department where the settlement already is, so its own number must not count
// as a clash and only the office changes.
TEST_F(Registers, AnOfficeAloneLeavesKeysAndNumber)
{
    const int id = add(home, "20250201");
    goApp.SettCurr(id);
    ui.answers = {true};

    EXPECT_TRUE(moveCurrentSettlement(goApp, {home, "2310"}));

    EXPECT_EQ(placeOf(id), "999999999/00001 20250201");
    EXPECT_EQ(findOppgjoer(db, id)->trygdekontor, "2310");
    EXPECT_EQ(ui.shown.last(), "Oppgjøret er oppdatert.");
}

// A settlement chosen at one workstation blocks both its own move and that of its whole department
// from another.
TEST_F(Registers, NothingMovesWhileAnotherUserHasTheSettlement)
{
    // Registers the target department, so that the refusals below are not about a department that
    // does not exist.
    add(away, "20250101");
    const int free = add(home, "20250201");
    const int held = add(home, "20250202");
    Workstation other(installation, Edition::Workshop);
    ASSERT_TRUE(chooseSettlement(other.goApp, held));
    goApp.SettCurr(held);
    // One answer for each of the two calls, since the question comes before the refusal.
    ui.answers = {true, true};

    EXPECT_FALSE(moveCurrentSettlement(goApp, {away}));
    EXPECT_EQ(ui.shown.last(), inUse);
    EXPECT_FALSE(saveDepartment(goApp, {home, away}));
    EXPECT_EQ(ui.shown.last(), inUse);

    // This settlement was held by nobody, yet it stays too: a department moves with all its
    // settlements or not at all.
    EXPECT_EQ(placeOf(free), "999999999/00001 20250201");
    EXPECT_EQ(placeOf(held), "999999999/00001 20250202");
}

TEST_F(OfficeRegisters, WithoutAFreeNumberNothingMoves)
{
    // Takes 20250202 and all its lettered forms, but leaves 20250201 free, so only one of the two
    // settlements below is in trouble.
    takeEveryNumber(away, "20250202");
    const int first = add(home, "20250201");
    const int clashing = add(home, "20250202");
    const auto before = registered();
    goApp.SettCurr(clashing);
    ui.answers = {true, true};

    // The result is true although nothing was stored, whereas a settlement in use gives false. A
    // caller cannot tell from it whether the settlement has moved.
    EXPECT_TRUE(moveCurrentSettlement(goApp, {away}));
    EXPECT_TRUE(ui.shown.last().endsWith("ledig nytt oppgjørsnr. Endringen er ikke lagret."));
    EXPECT_FALSE(saveDepartment(goApp, {home, away, testDay}));
    EXPECT_TRUE(ui.shown.last().endsWith("ledig nytt oppgjørsnr. Endringen er ikke lagret."));

    // This one had a free number at the target, so its staying put shows that the failure of the
    // other holds back the whole department.
    EXPECT_EQ(placeOf(first), "999999999/00001 20250201");
    EXPECT_EQ(placeOf(clashing), "999999999/00001 20250202");
    EXPECT_EQ(registered(), before);
}

// The target has a 20250201 already, so one settlement is renumbered to 20250201A and the other
// keeps its number.
TEST_F(OfficeRegisters, ADepartmentJoinsAnotherWithItsSettlements)
{
    add(away, "20250201");
    const int clashing = add(home, "20250201");
    const int other = add(home, "20250101");
    // A choice made at the same workstation does not block the move, unlike one made at another.
    ASSERT_TRUE(chooseSettlement(goApp, clashing));
    ui.answers = {true};

    EXPECT_TRUE(saveDepartment(goApp, {home, away, testDay}));

    EXPECT_EQ(placeOf(clashing), "888888888/00007 20250201A");
    EXPECT_EQ(placeOf(other), "888888888/00007 20250101");
    // The old department is empty after the move and its row goes, and so does the row of its
    // workshop, which had no other department.
    EXPECT_THAT(registered(), ElementsAre("888888888", "888888888/00007"));
    // The target's row existed before, and the date given with the change is written to it.
    EXPECT_EQ(findAvdeling(db, away.orgnummer, away.avdelingsnr)->fradato, testDay);
    EXPECT_TRUE(ui.shown.last().startsWith("Endringen er lagret.\rOBS: Ett eller flere"));
    EXPECT_EQ(goApp.CurrOrgNummer + goApp.CurrAvdelingsNr + goApp.CurrOppgjoerNr, "8888888880000720250201A");
}

// The workshop's row must outlive the move because sister still refers to it. The target is not
// registered beforehand, so the move also creates its workshop and department.
TEST_F(Registers, AWorkshopThatKeepsADepartmentKeepsItsRow)
{
    const int id = add(home, "20250201");
    // The same number in another department is no clash, so the moved settlement can keep its own.
    add(sister, "20250201");
    ui.answers = {true};

    EXPECT_TRUE(saveDepartment(goApp, {home, away}));

    EXPECT_THAT(registered(),
                testing::UnorderedElementsAre("888888888", "999999999", "888888888/00007", "999999999/00002"));
    EXPECT_EQ(placeOf(id), "888888888/00007 20250201");
    EXPECT_EQ(ui.shown.last(), "Endringen er lagret.");
}

// After the first move home no longer exists, and it must serve neither as the source of a
// department's move nor as the target of a settlement's.
TEST_F(Registers, NothingIsMovedFromOrToADepartmentThatHasMovedAway)
{
    const int id = add(home, "20250201");
    add(sister, "20250202");
    // One answer for each of the three calls. The two refusals are given only after the user has
    // said yes.
    ui.answers = {true, true, true};
    ASSERT_TRUE(saveDepartment(goApp, {home, sister, testDay, testDay}));
    ui.shown.clear();

    EXPECT_FALSE(saveDepartment(goApp, {home, sister}));
    goApp.SettCurr(id);
    moveCurrentSettlement(goApp, {home, {}});

    const QString gone = "Avdelingen finnes ikke. Endringen er ikke lagret.";
    EXPECT_THAT(ui.shown, ElementsAre(HasText("Ønsker du"), gone, HasText("Bekreft"), gone));
    // The refused change carried no dates, so an empty date here would mean that it had been
    // stored after all.
    EXPECT_EQ(findAvdeling(db, sister.orgnummer, sister.avdelingsnr)->fradato, testDay);
    EXPECT_EQ(placeOf(id), "999999999/00002 20250201");
}

// Where both keys are equal only the dates change, and no question is asked. The third date may
// equal the fourth but not be later, and a to-date needs a from-date.
TEST_F(OfficeRegisters, ChecksTheDatesAndReportsOnlyWhatWasStored)
{
    add(home, "20250201");
    const std::pair<DepartmentChange, QString> cases[] = {
        {{home, home, {}, testDay}, "Direkte oppgjør fra-dato er ikke utfylt"},
        {{home, home, testDay.addDays(1), testDay}, "Direkte oppgjør fra-dato er etter til-dato."},
        {{away, away, testDay}, "Avdelingen finnes ikke. Endringen er ikke lagret."},
        {{home, home, testDay, testDay}, "Verksted data oppdatert"},
    };
    for (const auto& [change, message] : cases) {
        const bool stored = saveDepartment(goApp, change);
        EXPECT_THAT(ui.takeShown(), ElementsAre(message));
        // The to-date is unset until the last case, and the faulty cases for home carry testDay as
        // well, so any of them that was stored would show here.
        EXPECT_EQ(stored, findAvdeling(db, home.orgnummer, home.avdelingsnr)->tildato == testDay);
    }
}

TEST_F(Registers, OnlyWhatHasNoSettlementIsDeleted)
{
    add(home, "20250201");
    add(sister, "20250201");
    add(away, "20250201");
    // Settlements marked as invalid still count as settlements and keep workshop and department
    // from being deleted.
    db.execute("UPDATE oppgjoer SET ugyldig = 1");
    deleteWorkshop(goApp, home.orgnummer);
    deleteDepartment(goApp, home);
    EXPECT_THAT(ui.takeShown(),
                ElementsAre("Kan ikke fjerne verksted da det er oppgjør knyttet til den",
                            "Kan ikke fjerne verksted avdeling da det er oppgjør knyttet til den"));

    db.execute("DELETE FROM oppgjoer");
    // In order: no to deleting the workshop, yes to home, yes to away, and yes to the workshop
    // when it is tried again.
    ui.answers = {false, true, true, true};
    deleteWorkshop(goApp, home.orgnummer);
    deleteDepartment(goApp, home);
    deleteDepartment(goApp, away);
    // away was the only department of its workshop, so the workshop went with it, while sister
    // keeps the other one.
    EXPECT_THAT(registered(), ElementsAre("999999999", "999999999/00002"));
    // Deleting the workshop takes its remaining department, sister, along.
    deleteWorkshop(goApp, home.orgnummer);
    EXPECT_THAT(registered(), testing::IsEmpty());
}

// The rows start in ascending order of organisation and department number, and a click on the
// heading reverses them.
TEST_F(Registers, TheOverviewSortsAndOpensTheClickedDepartment)
{
    for (const DepartmentKey& department : {sister, away, home})
        add(department, "20250201");
    // A workshop without departments has no row in the overview, so the columns below hold three
    // values and not four.
    db.insert(Leverandoer{"777777777", "UTEN AVDELING"});

    const auto details = [&](const Screen& screen) {
        EXPECT_EQ(screen.dialog().windowTitle(), "Ortopedisk verksted detaljer : 999999999 - TESTVERKSTED");
        EXPECT_EQ(screen.text("Dir. oppgjør fra :"), "01.01.2010");
        screen.type("Dir. oppgjør til :", "31.12.2026");
        screen.click("Lagre");
        EXPECT_FALSE(screen.isOpen());
    };
    const auto overview = [&](const Screen& screen) {
        EXPECT_THAT(screen.column("Avdelingsnr"), ElementsAre("00007", "00001", "00002"));
        screen.clickHeading("Org. nr. *");
        EXPECT_THAT(screen.column("Avdelingsnr"), ElementsAre("00002", "00001", "00007"));
        // Row 0 is sister only after the reversal, so this click tells whether the overview
        // follows the order shown. The date stored for sister at the end confirms it.
        operate([&] { screen.clickCell(0, "Avdelingsnavn"); }, {{"TAMB5010", details}});
    };
    operate([&] { tamb5000(goApp); }, {{"TAMB5000", overview}});

    EXPECT_EQ(findAvdeling(db, sister.orgnummer, sister.avdelingsnr)->tildato, QDate(2026, 12, 31));
}

// The list is read when the overview opens, so a row can outlive its department. Saving from such
// a row must be refused and leave the chosen target alone.
TEST_F(Registers, TheOverviewStoresNothingForADepartmentThatHasMovedAwaySinceItWasShown)
{
    add(home, "20250201");
    add(sister, "20250202");
    add(away, "20250203");

    const auto details = [&](const Screen& screen) {
        screen.choose("Ortopedisk verksted:", "888888888/00007");
        screen.click("Lagre");
        EXPECT_TRUE(screen.isOpen());
    };
    const auto overview = [&](const Screen& screen) {
        Workstation other(installation, Edition::Workshop);
        other.ui.answers = {true};
        ASSERT_TRUE(saveDepartment(other.goApp, {home, sister}));
        // The other workstation has just moved this department away, but its row is still on the
        // screen, between away and sister.
        ASSERT_EQ(screen.column("Avdelingsnr").value(1), "00001");
        operate([&] { screen.clickCell(1, "Avdelingsnavn"); }, {{"TAMB5010", details}});
    };
    // Answers the question asked at this workstation. The other one has a user interface and
    // answers of its own.
    ui.answers = {true};
    operate([&] { tamb5000(goApp); }, {{"TAMB5000", overview}});

    EXPECT_THAT(ui.shown, ElementsAre(HasText("Ønsker du"), "Avdelingen finnes ikke. Endringen er ikke lagret."));
    const Avdeling kept = findAvdeling(db, away.orgnummer, away.avdelingsnr).value();
    EXPECT_EQ(kept.fradato, QDate(2010, 1, 1));
    EXPECT_FALSE(kept.tildato.isValid());
}

// The two settlements differ only in their workshop, so the one that survives shows that the
// choice of workshop reached the deletion.
TEST_F(OfficeRegisters, TheMassDeletionScreenPassesOnItsSelection)
{
    const int older = add(home, "20100101");
    const int elsewhere = add(away, "20100101");
    db.execute("UPDATE oppgjoer SET backupok = 1");

    const auto remove = [&](const Screen& screen) {
        EXPECT_TRUE(screen.shows("yngre enn 10 år"));
        EXPECT_FALSE(screen.button("Slett oppgjør").isEnabled());
        screen.choose("Ortopedisk verksted :", "999999999");
        // The settlements are from January 2010 and the period is February, so they are covered
        // only because older ones are included as well.
        screen.type("Slett oppgjør for periode :", "201002");
        screen.click("Slett også alle eldre oppgjør");
        screen.click("Slett oppgjør");
        EXPECT_TRUE(screen.isOpen());
    };
    operate([&] { tamb4900(goApp); }, {{"KIRU4900", remove}});

    EXPECT_FALSE(findOppgjoer(db, older));
    EXPECT_TRUE(findOppgjoer(db, elsewhere));
}

} // namespace
} // namespace tambu::test
