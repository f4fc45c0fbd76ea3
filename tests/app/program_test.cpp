/*
 * Runs the program with its real windows, from the menus down to single dialogs, and checks what
 * the user meets and what is left in the database and the files. A test starts a RunningProgram on
 * an Installation, then calls `operate` with an action and the steps for the dialogs it opens, in
 * their order. A step's handler works its dialog, and calls `operate` again when that dialog opens
 * another on top. The tests cover menus, refusals and errors, a shutdown by the system, the stop
 * keys during long work, and a start that lacks data.
 */
#include "running_program.h"

#include "exchange/screens/send_dialog.h"
#include "exchange/send_desk.h"
#include "frame/override_code.h"
#include "platform/shutdown_signals.h"
#include "support/screen_driver.h"
#include "support/settlement_files.h"

#include <QLabel>
#include <QTest>

#include <csignal>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// The empty name stands for a plain message box. The text is copied into the handler, which is
// called after this function has returned. It need only be a part of what the box shows.
Step message(const QString& text)
{
    return {"", [text](const Screen& box) { EXPECT_TRUE(box.shows(text)) << text.toStdString(); }};
}

QStringList skippedBars(RunningProgram& program)
{
    QStringList captions;
    for (const QAction* bar : program.bars()) {
        // A bar that the user cannot choose is a disabled action.
        if (!bar->isEnabled())
            captions << RunningProgram::captionOf(bar);
    }
    return captions;
}

void expectWired(const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        // The backup bars are excused from having an action, though one with an action would pass
        // too. Case is ignored because the word begins one caption with a capital and ends the
        // other without.
        const bool isBackup = item.caption.contains("sikkerhetskopi", Qt::CaseInsensitive);
        EXPECT_TRUE(item.action || item.caption.isEmpty() || !item.items.empty() || isBackup)
            << item.caption.toStdString();
        expectWired(item.items);
    }
}

TEST(Menus, EveryBarButTheBackupsDoesSomething)
{
    for (const Edition edition : {Edition::Workshop, Edition::LocalOffice, Edition::HeadOffice})
        expectWired(menuOf(edition));
}

TEST(Menus, BarsAreSkippedWithoutACurrentSettlementOrWriteRight)
{
    const Installation installation;
    RunningProgram workshop(Edition::Workshop);
    ASSERT_TRUE(workshop.start(installation.iniPath()));
    EXPECT_THAT(skippedBars(workshop),
                UnorderedElementsAre("Vis regning", "Utskrift", "Kontroller valgte oppgjør", "Skriv samleregning",
                                     "Skriv detaljliste", "Sende valgte oppgjør til HUX", "For valgte oppgjør",
                                     "Endre ortopedisk verksted/HUX kontornr"));
    // The three editions open the same installation, so the settlement added here can be made
    // current by its id in the programs below.
    const int id = addSettlement(workshop.app());
    workshop.app().SettCurr(id);
    EXPECT_THAT(skippedBars(workshop), IsEmpty());

    RunningProgram headOffice(Edition::HeadOffice);
    ASSERT_TRUE(headOffice.start(installation.iniPath()));
    EXPECT_THAT(skippedBars(headOffice),
                UnorderedElementsAre("Vis regning", "Utskrift", "Kontroller valgte oppgjør", "Skriv samleregning",
                                     "Skriv detaljliste", "For valgte oppgjør", "Endre ortopedisk verksted/TK"));
    headOffice.app().SettCurr(id);
    EXPECT_THAT(skippedBars(headOffice), IsEmpty());

    RunningProgram ownOffice(Edition::LocalOffice);
    ASSERT_TRUE(ownOffice.start(installation.iniPath()));
    EXPECT_THAT(skippedBars(ownOffice),
                UnorderedElementsAre("Vis regning", "Utskrift", "Kontroller valgte oppgjør", "Godkjenn valgte oppgjør",
                                     "Skriv samleregning", "Skriv detaljliste", "For valgte oppgjør",
                                     "Endre ortopedisk verksted/Ktr.nr", "Sikkerhetskopi",
                                     "Hent tilbake sikkerhetskopi"));

    // With another login name the user lacks the right to write. The settlement is current, so
    // viewing and printing are open, while reading, control, mass deletion, reindexing and merging
    // stay skipped. The two backup bars were skipped for the office's own user as well, and say
    // nothing about the right.
    Environment stranger = testEnvironment();
    stranger.loginName = "TST9901";
    RunningProgram office(Edition::LocalOffice, stranger);
    ASSERT_TRUE(office.start(installation.iniPath()));
    office.app().SettCurr(id);
    EXPECT_THAT(skippedBars(office),
                UnorderedElementsAre("Automatisk innlesing og kontroll", "Automatisk innlesing og kontroll fra diskett",
                                     "Kontroller valgte oppgjør", "Masseslett", "Reindekser databasen",
                                     "Fusjoner inn annen TAMBU-database", "Sikkerhetskopi",
                                     "Hent tilbake sikkerhetskopi"));
}

/// Each pad with its bars in their places, access keys marked and separators as "-".
QStringList padsOf(RunningProgram& program)
{
    const auto captions = [](const QList<QAction*>& items) {
        QStringList found;
        for (const QAction* item : items)
            found << (item->isSeparator() ? "-" : item->text());
        return found.join(" | ");
    };
    QStringList pads;
    for (const QAction* pad : program.window().menuBar()->actions()) {
        QString line = pad->text();
        if (pad->menu())
            line += ": " + captions(pad->menu()->actions());
        // A submenu shows up twice: by its title among the pad's bars, which gives its place, and
        // again in brackets with its own bars. A pad without a menu, such as "&Avslutt", is its
        // text alone.
        for (const QMenu* inner : pad->menu() ? pad->menu()->findChildren<QMenu*>() : QList<QMenu*>())
            line += " [" + inner->title() + ": " + captions(inner->actions()) + ']';
        pads << line;
    }
    return pads;
}

TEST(Menus, EachEditionHasItsOwnBarsInTheirPlaces)
{
    // Common to the three editions. It is added at the end of the "&Oppgjør" line because `padsOf`
    // writes submenus after the pad's own bars.
    const QString report = " [&Oppgjørsrapport: For valgte oppgjør | For flere oppgjør]";
    const QString workshops = "Ortopedisk &verksted: Ortopedisk verksted-informasjon";
    const std::pair<Edition, QStringList> cases[] = {
        {Edition::Workshop,
         {"&Avslutt", "&Regning: &Vis regning | &Utskrift | &Søk",
          "&Oppgjør: &Velg oppgjør | &Oppgjørsrapport | &Automatisk innlesing og kontroll | &Kontroller valgte oppgjør"
          " | - | &Skriv samleregning | Skriv &detaljliste | - | Sende valgte oppgjør til &HUX | -"
          " | Endre ortopedisk verksted/HUX kontornr | Masseslett"
              + report,
          workshops, "&Tabeller: ICD-10 diagnoser | HUX lokalt | Kommune | Produkt",
          "&Diverse: &Faste data | &Automatisk utskrift/kontroll | &Påføring av fakturanummer | - | &Reindekser "
          "databasen"
          " | - | Fusjoner inn annen TAMBU-database | - | Åpne for foreldede regninger"}},
        {Edition::HeadOffice,
         {"&Avslutt", "&Regning: &Vis regning | &Utskrift",
          "&Oppgjør: &Velg oppgjør | &Oppgjørsrapport | &Automatisk innlesing og kontroll | &Kontroller valgte oppgjør"
          " | - | &Skriv samleregning | Skriv &detaljliste | - | Endre ortopedisk verksted/TK | Masseslett"
              + report,
          workshops, "&Tabeller: ICD-10 diagnoser | Trygdekontor | Kommune | Produkt",
          "&Diverse: &Faste data | &Automatisk utskrift/kontroll | - | &Reindekser databasen | - | &List mottatte "
          "oppgjør"}},
        {Edition::LocalOffice,
         {"&Avslutt", "&Regning: &Vis regning | &Utskrift | &Søk",
          "&Oppgjør: &Velg oppgjør | &Oppgjørsrapport | &Automatisk innlesing og kontroll"
          " | Vis &liste over uinnleste oppgjør | Automatisk innlesing og kontroll fra diskett"
          " | &Kontroller valgte oppgjør | - | &Godkjenn valgte oppgjør | &Skriv samleregning | Skriv &detaljliste | -"
          " | Endre ortopedisk verksted/Ktr.nr | Masseslett"
              + report,
          workshops, "&Tabeller: ICD-10 diagnoser | HUX lokalt | Kommune | Produkt",
          "&Diverse: &List mottatte oppgjør | - | &Sikkerhetskopi | Hent tilbake sikkerhetskopi | &Reindekser databasen"
          " | - | Dagens nødkode | - | &Automatisk utskrift/kontroll | - | HUX Midrakontoret | -"
          " | Fusjoner inn annen TAMBU-database"}},
    };
    const Installation installation;
    for (const auto& [edition, pads] : cases) {
        RunningProgram program(edition);
        ASSERT_TRUE(program.start(installation.iniPath()));
        const QStringList shown = padsOf(program);
        // Must stop the test on a difference, as the loop uses one index for both lists.
        ASSERT_EQ(shown.size(), pads.size());
        for (qsizetype pad = 0; pad < pads.size(); ++pad)
            EXPECT_EQ(shown[pad], pads[pad]) << static_cast<int>(edition);
    }
}

struct WorkshopProgram : testing::Test {
    void SetUp() override { ASSERT_TRUE(program.start(installation.iniPath())); }

    Installation installation;
    RunningProgram program{Edition::Workshop};
    TAMBUApp& goApp = program.app();
};

TEST_F(WorkshopProgram, OutdatedInvoicesNeedTheDaysCode)
{
    const auto enterCode = [](const Screen& screen) {
        // The code belongs to a day: the one for the day after `testDay` is refused, the one for
        // `testDay` itself is accepted.
        screen.type("Nødkode", QString::number(bernodn(testDay.addDays(1))));
        operate([&] { screen.click("Aksepter kode"); }, {message("Ugyldig kode")});
        // Esc must leave this screen open, so that a right code can still be given after a wrong
        // one. The way out without a code is "Avbryt", as the first opening below shows.
        screen.press(Qt::Key_Escape);
        ASSERT_TRUE(screen.isOpen());
        screen.type("Nødkode", QString::number(bernodn(testDay)));
        screen.click("Aksepter kode");
    };
    const auto open = [&] { program.choose("Åpne for foreldede regninger"); };

    // Giving up leaves the flag as it was, and brings no message.
    operate(open, {{"BLM0050", [](const Screen& screen) { screen.click("Avbryt"); }}});
    EXPECT_FALSE(goApp.Foreldede);
    // The box about the wrong code is met inside `enterCode`. The two messages here come after the
    // right code has been accepted and the screen has closed.
    operate(open, {{"BLM0050", enterCode}, message("du har nå åpnet"), message("når du er ferdig")});
    EXPECT_TRUE(goApp.Foreldede);
    EXPECT_THAT(program.window().findChild<QLabel*>("lblForeldede")->text(), HasText("foreldede regninger"));
}

TEST_F(WorkshopProgram, AbortInTheErrorDialogClosesTheScreensAndEndsTheProgram)
{
    const auto searchInVain = [&](const Screen& screen) {
        // Without its table the search fails however often it is tried, so "Prøv igjen" brings the
        // error dialog back.
        goApp.db().execute("DROP TABLE produkt");
        operate([&] { screen.click("Søk"); },
                {{"KIRU0300", [](const Screen& error) { error.click("Prøv igjen"); }},
                 {"KIRU0300", [](const Screen& error) { error.click("Overse"); }}});
        // "Overse" gives up the search but not the screen, which is needed for the second attempt.
        ASSERT_TRUE(screen.isOpen());
        // "Avbryt" closes the screen beneath the error dialog too, before this call returns to the
        // handler.
        operate([&] { screen.click("Søk"); }, {{"KIRU0300", [](const Screen& error) { error.click("Avbryt"); }}});
        EXPECT_FALSE(screen.isOpen());
    };
    operate([&] { program.choose("Produkt"); }, {{"KIRU6400", searchInVain}});

    EXPECT_TRUE(goApp.glAvbrytSystem);
    EXPECT_FALSE(program.window().isVisible());
    // One entry for each failure: the first try, the repeated one, and the second search. The
    // answer given in the dialog makes no difference to the log.
    EXPECT_EQ(installation.read("feillogg.txt").count("KIRU6400"), 3);
    // An aborted program does not log the ordinary end, PAVSLUTT, which the shutdown tests
    // require.
    EXPECT_THAT(goApp.db().query<QString>("SELECT funksjon FROM loggbruk"), ElementsAre("PSTART", "FKIRU6400"));
}

// Adds the system's signal to the workshop program. The tests differ in what is going on when it
// comes; how the program must end is the same for them and stands in TearDown.
struct SystemShutdown : WorkshopProgram {
    // Runs while the program object still exists, so the ending that it finds is the signal's work
    // and not the destructor's. The log must show one ordinary end, neither none nor two, and the
    // end must not count as an abort.
    void TearDown() override
    {
        EXPECT_FALSE(program.window().isVisible());
        EXPECT_FALSE(program.wasAborted());
        EXPECT_EQ(goApp.db().value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'PAVSLUTT'"), 1);
    }

    static void comes(const Screen& screen)
    {
        // `raise` returns after the handler has run in this same thread. A screen that is still
        // open then shows that the closing is left to the event loop.
        std::raise(SIGTERM);
        EXPECT_TRUE(screen.isOpen()) << "the handler itself does nothing";
        // `qWaitFor` turns the event loop while it waits, and so lets the shutdown through. The
        // minute is a limit for a slow machine, not a time that is spent.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isOpen(); }, 60'000));
    }

    static void agree(const Screen& question) { question.click("Ja"); }

    // Belongs to the derived class and is therefore destroyed before `program`, so no signal can
    // reach a program that is gone.
    ShutdownSignals listener{[this] { program.endWithSystem(); }};
};

// The signal comes with three levels open: the box about the refused code, the code screen and the
// main window. They must close from the top down, with no answer from the user.
TEST_F(SystemShutdown, UnwindsFromAMessageOverAScreen)
{
    const auto refused = [](const Screen& screen) {
        screen.type("Nødkode", "x");
        operate([&] { screen.click("Aksepter kode"); }, {{"", comes}});
    };
    operate([&] { program.choose("Åpne for foreldede regninger"); }, {{"BLM0050", refused}});
}

TEST_F(SystemShutdown, IsNoAnswerToAQuestion)
{
    SettlementFile file = validFile();
    // Written before the settlement is marked as sent below, so the file holds it unsent. The run
    // then meets a file for a settlement that the database already has as sent, which brings the
    // second question.
    installation.write("inn/a.txt", bytesOf(file));
    file.oppgjoer.sendtstatus = "X";
    addSettlement(goApp, file.oppgjoer);
    // The second button of this question would make the new settlement invalid.
    operate([&] { program.choose("Automatisk innlesing og kontroll"); }, {{"BLM0040", agree}, {"BLM0040", comes}});
    // The stored settlement and the one just read are both there, and both valid. Had the closing
    // of the question passed for its second button, one of them would be true.
    EXPECT_THAT(goApp.db().query<bool>("SELECT ugyldig FROM oppgjoer"), ElementsAre(false, false));
}

TEST_F(SystemShutdown, LetsARunFinishTheSettlementInHand)
{
    for (const char* name : {"inn/a.txt", "inn/b.txt"})
        installation.write(name, bytesOf(validFile()));
    // The clock is next read when the first file has been stored, and is about to be controlled.
    program.onClock = [&] {
        // One file left in inn means that the first has been taken and the second has not. The
        // flag keeps later clock readings from raising the signal again.
        if (installation.files("inn").size() == 1 && !goApp.glAvbrytSystem) {
            std::raise(SIGHUP);
            // Waits inside the clock reading until the shutdown is noted, so the run goes on with
            // the flag already set, at the same point each time.
            EXPECT_TRUE(QTest::qWaitFor([&] { return goApp.glAvbrytSystem; }, 60'000));
        }
    };
    operate([&] { program.choose("Automatisk innlesing og kontroll"); }, {{"BLM0040", agree}});
    // A single settlement, and controlled: the one in hand was finished, and the next file was not
    // begun.
    EXPECT_THAT(goApp.db().query<bool>("SELECT kontrollert FROM oppgjoer"), ElementsAre(true));
    EXPECT_THAT(installation.files("inn"), ElementsAre("b.txt"));
}

TEST_F(WorkshopProgram, LongWorkReadsTheStopKeysAndLetsNothingElseThrough)
{
    const StatusWindow status(goApp.ui(), {"Arbeider"});
    // Posted events lie in the queue until something reads them, as keys do that are pressed
    // during work. Qt takes over the event and deletes it, hence the `new` at each call.
    const auto post = [&](QEvent* event) { QCoreApplication::postEvent(&program.window(), event); };
    post(new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    post(new QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::ShiftModifier));
    post(new QCloseEvent);
    // Longer than the 50 ms between two readings of the keys. `qSleep` does not turn the event
    // loop, so the three events are still waiting when it ends.
    QTest::qSleep(60);

    EXPECT_TRUE(goApp.ui().escapePressed());
    // Esc and the stop key are remembered separately: asking for the one must not lose the other,
    // though both were in the queue.
    EXPECT_TRUE(goApp.ui().stopPressed());
    // A press is reported once, and asking for it uses it up.
    EXPECT_FALSE(goApp.ui().escapePressed());
    // The close event met during the work must not have ended the program.
    EXPECT_EQ(goApp.db().value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'PAVSLUTT'"), 0);
}

TEST(SendingWithRealKeys, EscStopsTheRunWhereverItIsPressed)
{
    const auto escape = [](const Screen& screen) { screen.press(Qt::Key_Escape); };
    const Step oneSent = message("1 oppgjørskrav er sendt");
    const Step giveNumber = {"KIRU4620", [](const Screen& screen) { screen.click("Lagre"); }};
    // Closing the number's dialog by its box is not a stop. In the first case the second
    // settlement's dialog is closed this way, yet all three are sent.
    const Step closeBox = {"KIRU4620", [](const Screen& screen) { screen.dialog().close(); }};
    const struct {
        const char* where;
        // SQL added to the update below. In ", ugyldig = oppgjoerid = 2" the second equals sign
        // compares, so settlement 2 alone becomes invalid and is refused.
        const char* change;
        std::vector<Step> steps;
        const char* sent;
        bool duringLockWait = false;
    } cases[] = {
        {"nowhere", "", {giveNumber, closeBox, giveNumber, message("3 oppgjørskrav")}, "1,2,3"},
        {"in the number's dialog", "", {giveNumber, {"KIRU4620", escape}, oneSent}, "1"},
        {"in a refusal", ", ugyldig = oppgjoerid = 2", {giveNumber, {"", escape}, oneSent}, "1"},
        {"while waiting for a lock", "", {}, "", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.where);
        const Installation installation;
        Environment patient = testEnvironment();
        // Longer than one interval between key readings, so at least one reading falls within the
        // wait for the lock.
        patient.lockWait = std::chrono::milliseconds(60); // the keys are read every 50 ms
        RunningProgram program(Edition::Workshop, patient);
        ASSERT_TRUE(program.start(installation.iniPath()));
        TAMBUApp& goApp = program.app();
        const std::vector ids = {addSendable(goApp), addSendable(goApp, "20250202"), addSendable(goApp, "20250203")};
        goApp.db().execute(std::string("UPDATE oppgjoer SET fakturanr = 'F'") + test.change);
        // With manual numbering the dialog KIRU4620 comes for a settlement before it is sent,
        // which gives Esc a place to be pressed.
        goApp.FaktAuto = invoiceNumberMode::manual;
        const Workstation other(installation, Edition::Workshop);

        const auto send = [&](const Screen& screen) {
            screen.type("EDI sertifikat id :", "SERTIFIKAT");
            screen.type("Passord", "hemmelig");
            if (test.duringLockWait) {
                // The lock is held by another workstation, and on the first settlement, so the run
                // meets it before anything has been sent. The lock object is a temporary, which is
                // why it is told to keep the lock.
                other.goApp.locks().lockSettlement(ids[0]).keep();
                // No dialog is open during the wait to press a key in, so Esc is queued
                // beforehand.
                QCoreApplication::postEvent(&screen.dialog(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
            }
            // Clicks the button object directly, which starts the sending without turning the
            // event loop first. The queued Esc is thus still there for the wait to find.
            operate([&] { screen.button("Fortsett").click(); }, test.steps);
        };
        operate([&] { tamb4600(goApp, ids); }, {{"TAMB4600", send}});

        EXPECT_EQ(goApp.db().value<QString>("SELECT group_concat(oppgjoerid) FROM oppgjoer WHERE sendtstatus = 'X'"),
                  test.sent);
        // "1,2,3" splits into three parts, one file for each. The empty text would split into one
        // empty part, so empty parts are skipped to get 0.
        EXPECT_EQ(installation.files("ut").size(), QString(test.sent).split(u',', Qt::SkipEmptyParts).size());
    }
}

// The key goes to the question's window, not to the main one, and the press must outlast the
// question: it is asked for after `okspm` has returned.
TEST_F(WorkshopProgram, TheStopKeyIsHeardWhileAQuestionIsOpen)
{
    const auto pressStop = [](const Screen& question) { question.press(Qt::Key_F3, Qt::ShiftModifier); };
    operate([&] { goApp.ui().okspm({{"Spørsmål"}}); }, {{"BLM0040", pressStop}});
    EXPECT_TRUE(goApp.ui().stopPressed());
}

TEST_F(WorkshopProgram, TheFileDialogStaysOpenUntilItHasADirectoryAndAName)
{
    const auto fillIn = [](const Screen& screen) {
        // The file name is still empty here as well, but the message is about the directory, which
        // is therefore checked first.
        screen.type("Katalog :", "/finnes/ikke");
        operate([&] { screen.click("Ok"); }, {message("Katalog /finnes/ikke finnes ikke")});
        // An empty directory is accepted and stands for the installation's own, as the path at the
        // end shows. What is refused now is the missing name.
        screen.type("Katalog :", "");
        operate([&] { screen.click("Ok"); }, {message("Intet filenavn oppgitt")});
        screen.type("Filnavn :", "x");
        screen.click("Ok");
    };
    QString path;
    operate([&] { path = goApp.ui().blm0030({}); }, {{"BLM0030", fillIn}});
    EXPECT_EQ(path, installation.path("x"));
}

TEST(Start, ALocalOfficeGivesItsDataAndAStrangerMustChooseARegion)
{
    const Installation installation;
    // The workstation is a temporary and is closed again at the end of the statement, before the
    // program starts on the same database. The empty office number is what makes the start ask for
    // the office's data.
    Workstation(installation, Edition::Workshop).db().execute("UPDATE oppsett SET tknr = ''");
    const auto fillIn = [](const Screen& screen) {
        screen.type("Kontornummer:", "2350");
        // Only the number was typed; the screen has found the name for it.
        EXPECT_EQ(screen.text("Navn"), "Midt-Norge");
        operate([&] { screen.click("Lagre"); }, {message("Data lagret i databasen")});
    };
    RunningProgram office(Edition::LocalOffice);
    // `start` runs inside `operate` because its dialogs come before it returns.
    operate([&] { EXPECT_TRUE(office.start(installation.iniPath())); },
            {message("Informasjon om HUX-kontor mangler."), {"BLM0500", fillIn}});
    EXPECT_EQ(readOppsett(office.app().db()).tknr, "2350");

    // Added after the first program has started, so that the choice of region meets the second one
    // alone.
    installation.addIniLine("regioninndeling=JA");
    Environment environment = testEnvironment();
    environment.loginName = "TST9901";
    RunningProgram stranger(Edition::LocalOffice, environment);
    const auto chooseRegion = [](const Screen& screen) {
        // "Ok" without a choice gives a message and leaves the dialog open for the choice that
        // follows.
        operate([&] { screen.click("Ok"); }, {message("Du må velge en region")});
        screen.click("Nord");
        screen.click("Ok");
    };
    // The choice of region does not save this start: a message naming 2360/DATA follows, then the
    // one about the broken start, and `start` returns false.
    operate([&] { EXPECT_FALSE(stranger.start(installation.iniPath())); },
            {{"BLM0700", chooseRegion}, message("2360/DATA"), message("TAMBU er avbrutt pga. feil under oppstart")});
}

} // namespace
} // namespace tambu::test
