/*
 * Starts the program on a prepared installation and checks which directories, region and rights it
 * settles on, which files it makes, and what it clears up after runs that were killed.
 * Constructing a Workstation performs the start, so a test first arranges files, rows or the
 * environment, often through a temporary Workstation, and then constructs the one it examines.
 * Dead runs are staged with child processes that are killed or with leftover files written by
 * hand. Two tests stand apart: one parses ini text without a start, the other follows the current
 * settlement on the strip.
 */
#include "frame/error_handler.h"
#include "frame/ini_file.h"
#include "frame/office_info.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/workstation.h"

#include <QDir>

#include <csignal>
#include <thread>

#include <unistd.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(IniFile, TheFirstLineOfAWholeKeyWins)
{
    blmapp app;
    // The byte order mark stands directly before the first key, which therefore does not count as
    // kataloghoved. The lone carriage return ends the commented line, so that KatalogData begins a
    // line of its own after a tab.
    IniFile("\xEF\xBB\xBF"
            "kataloghoved=/lost\r\n[x]\n; katalogut=/no\r\tKatalogData = c:\\bl\xC3\xA5\\ \n"
            "kataloginnbu=/bu\nkatalogtemp=\nkatalogtemp=/late\nftppassord=a=b/\nregioninndeling= jA \n"
            "ingenrespons=JA takk\nlagretilstasjon=x:\\\\\ntestmodus=2a\n")
        .applyTo(app);
    EXPECT_EQ(app.DirData, "c:/blå");
    EXPECT_EQ(app.DirInnBu, "/bu");
    // The first katalogtemp line is empty and still wins over /late, so the directory stays empty
    // and does not count as given by the ini file.
    EXPECT_EQ(app.DirStd + app.DirUt + app.DirInn + app.DirTemp, "");
    EXPECT_FALSE(app.IniDirTemp);
    // The value runs from the first equals sign to the end of the line, and unlike a directory it
    // keeps its closing slash.
    EXPECT_EQ(app.gcFTPPassword, "a=b/");
    EXPECT_TRUE(app.Regionvis);
    // "JA takk" is no yes, whereas "jA" with blanks around it is. The number below is more
    // lenient: "2a" reads as 2.
    EXPECT_FALSE(app.IngenRespons);
    EXPECT_EQ(app.LagreTilStasjon, "x:");
    EXPECT_EQ(app.TestModus, 2);
    // No line break precedes the key, yet it must be found: the text is cut after 254 characters
    // and the rest counts as a new line. The byte E5 is not valid UTF-8 here and is read as
    // Latin-1.
    EXPECT_EQ(IniFile(QByteArray(254, 'x') + "ftpbruker=bl\xE5").LesIniLinje("ftpbruker"), "blå");
}

TEST(Start, EachRunHasItsOwnFilesAndRemovesThem)
{
    const Installation installation;
    installation.write("temp/0000.sem", ""); // of a run that was killed
    {
        Workstation user(installation, Edition::LocalOffice);
        EXPECT_THAT(user.ui.shown, IsEmpty());
        // The leftover file is held by nobody, so its number is taken over instead of passing on
        // to 0001.
        EXPECT_EQ(user.goApp.SesjonsNr, "0000");
        EXPECT_THAT(installation.files("brukere"), ElementsAre("2340_TST1234 .sem"));
        user.goApp.Avslutt();
        EXPECT_THAT(user.db().query<QString>("SELECT brukerid || ' ' || datotid || ' ' || funksjon FROM loggbruk"),
                    ElementsAre("TST1234 2025-03-14 10:30:00 PSTART", "TST1234 2025-03-14 10:30:00 PAVSLUTT"));
    }
    // Checked after the block, because the files go when the workstation is destroyed.
    EXPECT_THAT(installation.files("temp"), IsEmpty());
    EXPECT_THAT(installation.files("brukere"), IsEmpty());
}

TEST(Start, RemovesTheSendFilesOfRunsThatAreNoLongerRunningAndOnlyThose)
{
    const Installation installation;
    const Workstation running(installation, Edition::Workshop);
    ChildProcess killed([&] {
        const Workstation user(installation, Edition::Workshop);
        ASSERT_TRUE(saveFile(user.goApp.temporarySendFile(), "hemmelig"));
        // Keeps the child alive until it is killed, so that no destructor gets to remove its send
        // file.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    ASSERT_TRUE(eventually([&] { return installation.files("temp").contains("tmpu0001.tmp"); }));
    ASSERT_TRUE(saveFile(running.goApp.temporarySendFile(), "hemmelig"));
    // A send file whose number has no .sem file beside it at all, unlike the killed run's 0001,
    // which still has one.
    installation.write("temp/tmpu0007.tmp", "hemmelig");
    ASSERT_EQ(killed.kill(), ChildProcess::Ending::Killed);

    const Workstation next(installation, Edition::Workshop);

    EXPECT_EQ(next.goApp.SesjonsNr, "0001");
    // Number 0001 is taken again, but the send file of the killed run is gone, as is 0007. The
    // file tmpu0000.tmp stays since its run still holds 0000.
    EXPECT_THAT(installation.files("temp"), ElementsAre("0000.sem", "0001.sem", "tmpu0000.tmp"));
}

TEST(Start, ARunKilledAsItStartsLeavesItsNumberFree)
{
    struct Case {
        const char* moment;
        FileOperation operation;
        const char* pattern;
        Moment when;
    };
    // Two points on either side of claiming the number: in the first the file exists without a
    // holder, in the second the holder dies with its claim before the databases are opened.
    const Case cases[] = {
        {"its number's file made, not yet held", FileOperation::Open, "0000.sem", Moment::After},
        {"its number held", FileOperation::Open, "poststed.db", Moment::Before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        const Installation installation;
        const Installation elsewhere = installation.seenFrom(1);
        ChildProcess killed([&] {
            dieAt(c.operation, c.pattern, c.when);
            const Workstation user(elsewhere, Edition::Workshop);
        });
        ASSERT_EQ(killed.wait(), ChildProcess::Ending::Killed);
        // Makes sure that the child died late enough to leave its file; otherwise the next start
        // would get 0000 without having to take anything over.
        ASSERT_THAT(installation.files("temp"), ElementsAre("0000.sem"));

        const Workstation next(installation, Edition::Workshop);
        EXPECT_EQ(next.goApp.SesjonsNr, "0000");
        EXPECT_THAT(installation.files("temp"), ElementsAre("0000.sem"));
    }
}

TEST(Start, TwoThatStartAtTheSameMomentEachHaveANumberOfTheirOwn)
{
    const Installation installation;
    const Installation elsewhere = installation.seenFrom(1);
    installation.write("temp/0001.sem", ""); // of a run that was killed
    installation.write("temp/tmpu0001.tmp", "hemmelig");
    ChildProcess first([&] {
        // Written before the stop, since the parent needs the process id both to see that the
        // child has stopped and to let it continue.
        installation.write("pid", QByteArray::number(::getpid()));
        stopAt(FileOperation::Open, "0000.sem", Moment::After);
        const Workstation user(elsewhere, Edition::Workshop);
        installation.write("number", user.goApp.SesjonsNr.toLatin1());
        // The other start may have removed the file that this run had opened, so the run must end
        // up with a number whose file is really in the directory.
        EXPECT_TRUE(installation.files("temp").contains(user.goApp.SesjonsNr + ".sem"));
    });
    // It has made the file of its number and not yet claimed it, so that the other takes the file for a dead run's.
    const auto isStopped = [&] {
        const QString pid = QString::fromLatin1(installation.read("pid"));
        QFile status("/proc/" + pid + "/stat");
        const QByteArray fields = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        // The state follows the program's name, which stands in parentheses and may itself hold
        // blanks or parentheses, hence the search from the end. "12 (a b) T 1" leaves "T 1", and T
        // means stopped.
        return fields.mid(fields.lastIndexOf(") ") + 2).startsWith('T');
    };
    ASSERT_TRUE(eventually([&] { return fileExists(installation.path("pid")) && isStopped(); }));
    const Workstation other(installation, Edition::Workshop);
    ::kill(installation.read("pid").toInt(), SIGCONT);

    ASSERT_TRUE(first.succeeded());
    const QString number = other.goApp.SesjonsNr;
    // Either number will do, as the files of both look like those of dead runs while the first
    // process is stopped. What counts is that the two differ.
    EXPECT_THAT(number, testing::AnyOf("0000", "0001"));
    EXPECT_NE(QString::fromLatin1(installation.read("number")), number);
    // The first run has ended and removed its own file, and the send file left under 0001 has been
    // cleared away too.
    EXPECT_THAT(installation.files("temp"), ElementsAre(number + ".sem"));
}

TEST(Start, UndoesWhatAKilledProcessWroteToAFreeTable)
{
    const Installation installation;
    ChildProcess([&] {
        Store db(installation.path("data/poststed.db"), Store::Access::ReadWrite);
        // The value becomes 100000 characters long, which spreads the unfinished write over many
        // pages.
        dieWhileWriting(db, "UPDATE poststed SET poststed = hex(zeroblob(50000)) WHERE rowid = 1");
    }).wait();
    // Without a journal left behind there would be nothing to undo and the check below would pass
    // for no reason.
    ASSERT_THAT(installation.files("data"), testing::Contains("poststed.db-journal"));

    const Workstation user(installation, Edition::Workshop);

    // SQLite rolls a leftover journal back when the database is next read, so the long text must
    // be gone.
    EXPECT_LT(user.db().value<int>("SELECT max(length(poststed)) FROM poststed"), 100);
}

TEST(Start, TheIniFileWinsOverTheSettingsRowAndIsWrittenBack)
{
    const Installation installation;
    Workstation(installation, Edition::Workshop).db().execute("UPDATE oppsett SET kataloginn = 'a:', katalogut = '/x'");
    // The ini file names katalogut and not kataloginn, whatever the installation's own names.
    installation.write(
        "TAMBU.ini",
        QString("kataloghoved=%1\nkatalogtemp=%1/temp\nkatalogut=%1/borte\n").arg(installation.path()).toUtf8());

    const Workstation user(installation, Edition::Workshop);
    // The ini file is silent on kataloginn, so the settings row supplies it; for katalogut, which
    // both name, the ini file's value replaces /x in the row.
    EXPECT_EQ(user.goApp.DirInn, "a:");
    EXPECT_EQ(readOppsett(user.db()).katalogut, installation.path("borte"));
    EXPECT_EQ(readOppsett(user.db()).kataloglokal, "");
    // The directory borte was never made. The same files give no message in the head office
    // edition, as the next check shows.
    EXPECT_THAT(user.ui.shown, ElementsAre(HasText("Katalog for utlegg av oppgjør for sending\rtil HUX finnes ikke")));
    EXPECT_THAT(Workstation(installation, Edition::HeadOffice).ui.shown, IsEmpty());
}

TEST(Start, ARelativeDirectoryIsTakenFromTheIniFileOrTheBaseWhereverEachWorkstationStarts)
{
    const Installation installation;
    // The last path climbs out of the installation's directory and back in by its name, so it must
    // come out as plain utok.
    installation.write("TAMBU.ini", "kataloghoved=.\nkatalogtemp=temp\nkatalogutok=../tambu/utok\n");
    QDir::setCurrent(installation.path());
    // Not the default directories, which a start would also take if it dropped these.
    ASSERT_TRUE(QDir(installation.path()).mkpath("ut2") && QDir(installation.path()).mkpath("mottatt/inn"));
    Workstation(installation, Edition::Workshop)
        .db()
        .execute("UPDATE oppsett SET katalogut = './ut2', kataloginn = 'mottatt\\inn'");

    // The second round also reads what the first start wrote back, so the result must hold for a
    // row that has already been made absolute.
    for (const char* elsewhere : {"a", "b"}) {
        const QTemporaryDir current;
        ASSERT_TRUE(QDir::setCurrent(current.path())) << elsewhere;
        const Workstation user(installation, Edition::Workshop);
        // Leaves the temporary directory before it is removed at the end of the round, and keeps
        // the checks below from depending on it.
        QDir::setCurrent(QDir::tempPath());

        EXPECT_THAT(user.ui.shown, IsEmpty());
        const blmapp& goApp = user.goApp;
        EXPECT_EQ(goApp.DirStd, installation.path());
        EXPECT_EQ(QStringList({goApp.DirInn, goApp.DirUt, goApp.DirUtOk, goApp.DirTemp, goApp.DirData}),
                  QStringList({installation.path("mottatt/inn"), installation.path("ut2"), installation.path("utok"),
                               installation.path("temp"), installation.path("data")}));
        const Oppsett settings = readOppsett(user.db());
        // The row was given as mottatt\inn and must now be absolute with slashes, or a workstation
        // started elsewhere could take it for another place.
        EXPECT_EQ(settings.kataloginn, installation.path("mottatt/inn"));
        EXPECT_EQ(settings.katalogut, installation.path("ut2"));
    }
}

TEST(Start, NeverCreatesADatabase)
{
    const Installation installation;
    // The files removed add up: in the second round trkontor.db is missing as well, yet the
    // message names oppsett, so the main database is tried first.
    for (const auto& [file, table] : {std::pair("trkontor.db", "trkontor"), std::pair("TAMBU.db", "oppsett")}) {
        const QString path = joinPath(installation.path("data"), file);
        removeFile(path);
        QDir::setCurrent(installation.path());
        ScriptedUi ui;
        TAMBUApp goApp(Edition::Workshop, ui, testEnvironment());
        EXPECT_THROW(goApp.Init(installation.iniPath()), ProgramAborted);
        EXPECT_THAT(ui.shown, ElementsAre(HasText(QString("Får ikke tilgang til database \"%1\".").arg(table))));
        // SQLite by default creates a missing file when it opens one, which would leave an empty
        // database in place of the lost one.
        EXPECT_FALSE(fileExists(path));
    }
    QDir::setCurrent(QDir::tempPath());

    QDir(installation.path("data")).removeRecursively();
    const Workstation user(installation, Edition::Workshop);
    // A missing directory is handled differently from a missing file: the start shows its message
    // and sets Avbryt instead of throwing.
    EXPECT_TRUE(user.goApp.Avbryt);
    EXPECT_THAT(user.ui.shown, ElementsAre(HasText("Katalog for databasefiler finnes ikke,")));
}

TEST(Start, LeavesTheFilesBesideTheDatabaseThatNoRepairLeft)
{
    const Installation installation;
    const QStringList others = {"TAMBU.db.backup", "TAMBU.db.skadet-20250314-1", "kopi.db.ny"};
    for (const QString& name : others)
        installation.write("data/" + name, "x");
    {
        const Workstation user(installation, Edition::Workshop);
    }
    EXPECT_THAT(installation.files("data"), testing::IsSupersetOf(others));

    // The installer makes a missing file as a draft first.
    removeFile(installation.path("data/trkontor.db"));
    installation.write("data/trkontor.db.ny", "x");
    const WorkingDirectory forTheErrorLog(installation.path());
    ScriptedUi ui;
    TAMBUApp goApp(Edition::Workshop, ui, testEnvironment());
    // The start fails because trkontor.db itself is missing, and even then the draft beside it
    // must be left alone.
    EXPECT_THROW(goApp.Init(installation.iniPath()), ProgramAborted);
    EXPECT_THAT(installation.files("data"), testing::Contains("trkontor.db.ny"));
}

TEST(Start, AProductRegisterWithoutTheActivityAidFieldHasNoActivityAids)
{
    const Installation installation;
    Workstation(installation, Edition::Workshop).db().execute("ALTER TABLE produkt DROP COLUMN aktivhjlpm");
    const Workstation user(installation, Edition::Workshop);
    // The product is still found without the column; just the flag falls back to false.
    EXPECT_FALSE(findProdukt(user.db(), 911000, testDay).value().aktivhjlpm);
}

TEST(Start, RegionAndWriteRightFollowFromIdentOrDirectory)
{
    struct Case {
        const char* ident;
        DirectoryUser entry;
        const char* region;
        bool readOnly;
    };
    const QStringList writers = {"cn=0000-GA-Tambu_Skriv,dc=test"};
    // An ident that yields a region may write. TST9901 yields none, falls back to the ini file's
    // 4444 and stays read-only despite its group. For "bruker" a number followed by a word gives
    // the region, with 235 filled up to 2350, and the right to write. A bare "2350" does not, so
    // there the group decides, and its shortened lower-case name is not enough.
    const Case cases[] = {
        {"TST0301", {}, "2310", false},
        {"TST2361", {}, "2360", false},
        {"TST9901", {0, "dn", "", writers}, "4444", true},
        {"bruker", {0, "dn", "4444 Gate", {}}, "4444", false},
        {"bruker", {0, "dn", "235 Gate", {}}, "2350", false},
        {"bruker", {0, "dn", "2350", {"cn=0000-ga-tambu_skriv"}}, "4444", true},
        {"bruker", {0, "dn", "2350", writers}, "4444", false},
        {"bruker", {3, "dn", "", writers}, "4444", false},
        {"bruker", {1, "", "", {}}, "4444", true},
    };
    const Installation installation;
    // The office number to fall back on, which explains each 4444 in the table except that of
    // "4444 Gate".
    installation.addIniLine("kontornummer=4444");
    for (const Case& c : cases) {
        Environment environment = testEnvironment();
        environment.loginName = c.ident;
        environment.lookUpUser = [&](const QString&) { return c.entry; };
        const Workstation user(installation, Edition::LocalOffice, environment);
        // Gives the position in the table, which works because c is a reference into the array and
        // not a copy.
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(user.goApp.RegionNr, c.region);
        EXPECT_EQ(user.goApp.BareLese, c.readOnly);
        // A failed lookup is reported once but does not by itself take the right to write: step 3
        // with the group may write, step 1 without it may not.
        EXPECT_EQ(user.ui.shown.filter(" Feilposisjon: ").size(), c.entry.failedStep != 0 ? 1 : 0);
    }
}

TEST(Start, RegionDivisionMovesTheStandardDirectoriesDownALevel)
{
    const Installation installation;
    // A directory named in the ini file is not a standard one, so kataloginn must stay outside the
    // region's directory.
    installation.addIniLine("regioninndeling=ja\nkataloginn=" + installation.path("ut"));
    QDir base(installation.path());
    base.mkdir("2340");
    base.rename("data", "2340/data");

    const Workstation user(installation, Edition::LocalOffice);
    EXPECT_FALSE(user.goApp.Avbryt);
    // The directory on disk is called data in small letters, and the start must get through all
    // the same.
    EXPECT_EQ(user.goApp.DirData, installation.path("2340/DATA"));
    EXPECT_EQ(user.goApp.DirInn, installation.path("ut"));
    EXPECT_EQ(user.goApp.DirStd, installation.path("2340"));
    EXPECT_EQ(user.goApp.DirStdHoved, installation.path());

    Environment stranger = testEnvironment();
    stranger.loginName = "TST9901";
    // This ident yields no region, and under region division the data directory depends on one, so
    // the start is broken off.
    EXPECT_TRUE(Workstation(installation, Edition::LocalOffice, stranger).goApp.Avbryt) << "no region was chosen";
}

TEST(Start, AnOfficeIsAskedForItsDataAndTakesItsNewNameOnce)
{
    const Installation installation;
    Workstation(installation, Edition::Workshop).db().execute("UPDATE oppsett SET tknavn = ''");
    Workstation user(installation, Edition::LocalOffice);
    EXPECT_EQ(user.ui.officeDialogs, 1);

    adoptOfficeName(user.goApp);
    EXPECT_EQ(readOppsett(user.db()).tknavn, "Vest");
    // The result is the message for the user, and an empty text means that the data were saved.
    EXPECT_EQ(saveOfficeInfo(user.goApp, {"234", "Eget navn", "1"}), "Ugyldig kontornummer");
    EXPECT_EQ(saveOfficeInfo(user.goApp, {"2340", "Eget navn", "+47"}), "Ugyldig telefonnummer");
    EXPECT_EQ(saveOfficeInfo(user.goApp, {"2340", "Eget navn", "1"}), "");
    // A second call must not overwrite the name that the office has chosen for itself since the
    // first.
    adoptOfficeName(user.goApp);
    EXPECT_EQ(readOppsett(user.db()).tknavn, "Eget navn");
}

TEST(CurrentSettlement, IsShownOnTheStripUntilThereIsNone)
{
    const Installation installation;
    Workstation user(installation, Edition::Workshop);
    Oppgjoer settlement = validSettlement();
    settlement.ugyldig = true;
    user.goApp.SettCurr(addSettlement(user.goApp, settlement), 9);
    EXPECT_THAT(user.ui.strip,
                ElementsAre("Ortopedisk verksted: 999999999 Avdeling: 00001 Oppgjør: 20250201  UGYLDIGGJORT",
                            HasText("TESTVERKSTED TESTAVDELING")));

    user.goApp.SettCurr(0);
    // The 9 came in as the second argument above, and clearing the current settlement leaves it as
    // it was.
    EXPECT_EQ(user.goApp.GmlOppgjoerId, 9);
    user.goApp.SettCurr(77);
    // No settlement 77 exists. The number is taken all the same, while both lines of the strip
    // stay empty.
    EXPECT_EQ(user.goApp.CurrOppgjoerId, 77);
    EXPECT_THAT(user.ui.strip, ElementsAre("", ""));
}

} // namespace
} // namespace tambu::test
