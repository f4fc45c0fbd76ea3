/*
 * Runs whole sendings in an installation on disk and checks the files, the settlement's row and
 * the messages together. A sending reserves a name as .qd0, writes a temporary file, copies it to
 * the reserved name, records the sending in the row and then renames the file to .qdx. Most tests
 * break one of these steps, through the file system, a trigger or a second workstation, and check
 * what is taken back. Others stop a sender midway and let removeForsakenSendFileNames or the next
 * sending clear up.
 */
#include "control/file/settlement_reader.h"
#include "exchange/screens/send_dialog.h"
#include "exchange/send_file_name.h"
#include "platform/files.h"
#include "send_desk.h"
#include "support/child_process.h"
#include "support/file_system.h"
#include "support/screen_driver.h"

#include <QDir>
#include <QRegularExpression>

#include <thread>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Closes the list of messages for a failed writing, copying or renaming; where there is a more
// exact message, it comes before this one.
const QString writeFailed =
    "Det oppstod en feil under generering av oppgjørsfil Oppgjøret kan derfor ikke sendes. Oppgjørsnr : 20250201";

struct Sending : testing::Test, SendDesk {
    // The counter is raised before it is used, so the first number drawn is AB42X and not AB41X.
    void numberAutomatically()
    {
        db.execute("UPDATE oppsett SET fakturadel1 = 'AB', pafaktnr = 41, fakturadel2 = 'X'");
        goApp.FaktAuto = invoiceNumberMode::automatic;
    }
    // Runs the action when the progress text reports a count of 1. By then the checks have passed
    // and the name is chosen, but nothing is handed over, so this is the place to change the world
    // behind the sender's back.
    void whileWriting(const std::function<void()>& action)
    {
        user.ui.onProgress = [action](const QString& text) {
            if (text.endsWith("skrevet:    1"))
                action();
        };
    }
    // The lines end in CR LF; splitting at the line feed leaves the CR at the end of the result.
    QByteArray header(const QString& name) const { return installation.read("ut/" + name).split('\n')[0]; }
};

TEST_F(Sending, HandsOverAFileThatReadsBackAsTheApprovedInvoices)
{
    addInvoice(goApp, id, validInvoice(2));
    Regning third = validInvoice(3);
    third.godkjent = true;
    addInvoice(goApp, id, third, {validLine(), validLine()});
    // The 2000 kr are the sum of invoices 1 and 3. Invoice 2 is not approved and is accounted for
    // by antallavvist.
    db.execute("UPDATE oppgjoer SET sendtstatus = ' X-', antallavvist = 1, sumrefusjon = ?1, sumdel1 = ?1", 2000_kr);

    // Neither 0 nor 77 is a settlement. Together they give one message, and the id between them is
    // still sent.
    EXPECT_EQ(send({0, id, 77}), 1);
    EXPECT_THAT(user.ui.takeShown(),
                ElementsAre("Feil i databasen.Finner ikke oppgjøret som skal sendes. Oppgjørsnr : ",
                            "1 oppgjørskrav er sendt til HUX"));
    EXPECT_EQ(goApp.CurrOppgjoerId, 0);
    // Sending sets the first mark and leaves the others: ' X-' becomes 'XX-'.
    EXPECT_EQ(row(id).sendtstatus, "XX-");
    EXPECT_EQ(row(id).sendtok, testDay);
    EXPECT_EQ(row(id).sendfil, "250201A");
    ASSERT_THAT(sendFiles(), ElementsAre("250201A.qdx"));
    // The fields have fixed widths. 03140001 is month, day and the number of the day's file; the
    // certificate is padded to 80 characters, and the password to 128 after its length, which
    // takes two places.
    EXPECT_EQ(header("250201A.qdx"),
              "ID_TAMBU   _03140001_" + QByteArray("SERTIFIKAT").leftJustified(80) + "_8 _"
                  + QByteArray("hemmelig").leftJustified(128) + '\r');
    EXPECT_FALSE(fileExists(goApp.temporarySendFile()));
    EXPECT_FALSE(installation.read("data/TAMBU.db").contains("hemmelig"));

    // The file is read in by a local office with a database of its own, so what is found there can
    // only have come through the file.
    Installation agency;
    Workstation office(agency, Edition::LocalOffice);
    const ReadResult read = lesavfil(office.goApp, installation.path("ut/250201A.qdx"));
    EXPECT_EQ(read.errorText, "");
    const Oppgjoer received = findOppgjoer(office.db(), read.id).value();
    EXPECT_TRUE(received.signaturok);
    EXPECT_EQ(received.senddato, testDay);
    EXPECT_THAT(office.db().query<QString>("SELECT regnid FROM regning ORDER BY lopenr"), ElementsAre("1001", "1003"));
    // Invoice 1002 was left out, so 1003 arrives as number 2, with its two lines.
    EXPECT_EQ(linesOf(office.db(), read.id, 2).size(), 2U);
}

TEST_F(Sending, CountsTheDaysFilesUpToTheLimitAndTakesANegativeFormatAsNone)
{
    // The count has four digits. The first file takes 9999 and the second has to stay there; the
    // next day starts again at 0001.
    db.execute("UPDATE oppsett SET edidato = ?, edinr = 9998, ediformatnr = -1", testDay);
    send({id, addSendable(goApp, "20250202")});
    user.now = user.now.addDays(1);
    send({addSendable(goApp, "20250203")});
    EXPECT_EQ(header("250201A.qdx").mid(12, 8), "03149999");
    EXPECT_EQ(header("250202A.qdx").mid(12, 8), "03149999");
    EXPECT_EQ(header("250203A.qdx").mid(12, 8), "03150001");
    EXPECT_EQ(installation.read("ut/250201A.qdx").count("\nL2_"), 8);
}

TEST_F(Sending, DrawsANameWhenTheUsualOneIsTakenOrUnsafe)
{
    // The name counts as taken although case and extension differ. The other number holds path
    // separators and cannot become a file name. Both settlements therefore get eight drawn
    // characters, where the usual name has seven.
    installation.write("ut/250201a.OK2", "");
    EXPECT_EQ(send({id, addSendable(goApp, "2025/../")}), 2);
    EXPECT_EQ(sendFiles().size(), 3);
    EXPECT_EQ(sendFiles().filter(QRegularExpression("^[A-Z0-9]{8}\\.qdx$")).size(), 2);
}

TEST_F(Sending, TakesBackTheNamesThatDeadWorkstationsReservedButNoLiveOnes)
{
    // 20250201B leads to the same usual name as 20250201, which makes the two settlements compete
    // for 250201A.
    const int second = addSendable(goApp, "20250201B");
    ChildProcess killed([&] {
        Workstation other(installation, Edition::Workshop);
        other.goApp.SettCurr(second);
        const auto reserved = reserveSendFileName(other.goApp);
        // The child must stay alive holding its reservation, and being killed in this loop it
        // never gets to give it back.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    ASSERT_TRUE(eventually([&] { return sendFiles().contains("250201A.qd0"); }));
    // Nobody alive holds this name or the next. That the second file has content does not save it,
    // since no row names it.
    installation.write("ut/FORLATT1.qd0", "");
    installation.write("ut/250301A.qd0", "ID_TAMBU"); // written, but its sending was never recorded
    removeForsakenSendFileNames(goApp);
    EXPECT_THAT(sendFiles(), ElementsAre("250201A.qd0"));

    // The live reservation stands in the way of 250201A, so this sending draws a name.
    EXPECT_EQ(send({id}), 1);
    EXPECT_EQ(sendFiles().filter(QRegularExpression("^[A-Z0-9]{8}\\.qdx$")).size(), 1);
    ASSERT_EQ(killed.kill(), ChildProcess::Ending::Killed);
    // The other settlement of the same period is sent by now, which brings up a question. No
    // clearing up is called for here: the sending itself takes over the dead child's name.
    user.ui.answers = {true};
    EXPECT_EQ(send({second}), 1);
    EXPECT_THAT(sendFiles().filter("250201A"), ElementsAre("250201A.qdx"));
}

TEST_F(Sending, FinishesAtTheStartTheHandOverThatADeadWorkstationRecorded)
{
    const int second = addSendable(goApp, "20250202");
    // A row with the mark and the name of the file is the proof that the hand-over was decided, so
    // the rename is completed instead of the file being deleted.
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X', sendfil = 'SENDT' WHERE oppgjoerid = ?", id);
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X', sendfil = 'LENKET' WHERE oppgjoerid = ?", second);
    installation.write("ut/SENDT.qd0", "ID_TAMBU 1");
    // Where the file system gives the name by a link, the sender died before the old name went.
    installation.write("ut/LENKET.qd0", "ID_TAMBU 2");
    installation.write("ut/LENKET.qdx", "ID_TAMBU 2");
    // No row names this one, so it goes.
    installation.write("ut/ANNET.qd0", "ID_TAMBU 3");

    removeForsakenSendFileNames(goApp);

    EXPECT_THAT(sendFiles(), ElementsAre("LENKET.qdx", "SENDT.qdx"));
    EXPECT_EQ(installation.read("ut/SENDT.qdx"), "ID_TAMBU 1");
    EXPECT_EQ(installation.read("ut/LENKET.qdx"), "ID_TAMBU 2");
}

TEST_F(Sending, MarksNothingWhenTheTemporaryFileCannotBeWritten)
{
    // A directory at that path makes it impossible to open the file for writing.
    ASSERT_TRUE(QDir().mkdir(goApp.temporarySendFile()));
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(user.ui.shown, ElementsAre(writeFailed));
    EXPECT_THAT(sendFiles(), IsEmpty());
    EXPECT_EQ(row(id).sendtstatus, "");
}

TEST_F(Sending, MarksNothingWhenTheCopyFails)
{
    // The directory does not exist, so writing the temporary file succeeds and the copy fails. The
    // temporary file is left, as the message sends the user to it.
    goApp.DirUt = installation.path("borte");
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(user.ui.shown,
                ElementsAre("Klarte ikke å kopiere til " + goApp.DirUt + "/250201A.qd0\nOppgjøret ligger på fil "
                                + goApp.temporarySendFile(),
                            writeFailed));
    EXPECT_EQ(row(id).sendtstatus, "");
    // An SMB server without Unix extensions gives a new file the rights of its own settings, whatever it was made with.
    if (!isOnSmb(goApp.temporarySendFile())) {
        // The file that is left holds the password in its header, so others must not be able to
        // read it.
        EXPECT_FALSE(QFile::permissions(goApp.temporarySendFile()).testAnyFlags(QFile::ReadGroup | QFile::ReadOther));
    }
}

TEST_F(Sending, TakesBackTheRecordWhenTheRenameFails)
{
    db.execute("UPDATE oppgjoer SET sendtstatus = 'X X-', sendtok = ?, sendfil = 'TIDLIGERE'", testDay.addDays(-3));
    // The directory takes the final name after the sender has chosen it, so the rename fails when
    // the sending is already recorded. It does not show up in sendFiles, which lists the .qd0
    // alone.
    whileWriting([&] { QDir(installation.path("ut")).mkdir("250201A.qdx"); });
    user.ui.answers = {true};
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(user.ui.shown,
                ElementsAre(HasText("forsøkt sendt tidligere"),
                            "Klarte ikke å endre navnet fra \n" + goApp.DirUt + "/250201A.qd0 til " + goApp.DirUt
                                + "/250201A.qdx\nOppgjøret ligger på fil " + goApp.DirUt + "/250201A.qd0",
                            writeFailed));
    EXPECT_THAT(sendFiles(), ElementsAre("250201A.qd0"));
    EXPECT_EQ(row(id).sendtstatus, "X X-");
    EXPECT_EQ(row(id).sendtok, testDay.addDays(-3));
    // Status and date return to what they were, but sendfil is emptied and does not go back to
    // TIDLIGERE. With no row naming 250201A, the start below deletes the .qd0 and does not finish
    // it.
    EXPECT_EQ(row(id).sendfil, "");

    // The file, with the password, lies until the next start.
    removeForsakenSendFileNames(goApp);
    EXPECT_THAT(sendFiles(), IsEmpty());
}

TEST_F(Sending, HandsNothingOverThatCannotBeMarked)
{
    // Refuses the update that records the sending. As recording comes before the rename, no .qdx
    // can have appeared, and the reserved name is given back as well.
    db.execute("CREATE TRIGGER refusal BEFORE UPDATE OF sendtok ON oppgjoer BEGIN SELECT RAISE(ABORT, 'nei'); END");
    user.ui.errorChoices = {ErrorChoice::Ignore};
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(sendFiles(), IsEmpty());
}

TEST_F(Sending, NeverCutsANumberButKeepsTheInvoiceNumberItDrew)
{
    numberAutomatically();
    // The quantity makes the writing fail instead of being shortened. The number was stored before
    // that and stays in the row; since numbers are drawn for blank ones, a new attempt keeps
    // AB42X.
    db.execute("UPDATE varelinj SET antall = 100");
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(user.ui.shown, ElementsAre(writeFailed));
    EXPECT_THAT(sendFiles(), IsEmpty());
    EXPECT_EQ(row(id).fakturanr, "AB42X");
}

TEST_F(Sending, StopsAtEscWithoutAWordOrAFile)
{
    // Esc during the first settlement ends the whole run, so the second is not begun. The file
    // number it had drawn stays used, hence edinr 1.
    whileWriting([&] { user.ui.escape = true; });
    EXPECT_EQ(send({id, addSendable(goApp, "20250202")}), 0);
    EXPECT_THAT(user.ui.shown, IsEmpty());
    EXPECT_THAT(sendFiles(), IsEmpty());
    EXPECT_FALSE(fileExists(goApp.temporarySendFile()));
    EXPECT_EQ(readOppsett(db).edinr, 1);
}

TEST_F(Sending, DrawsInvoiceNumbersOnlyForBlankOnesThatAreSent)
{
    numberAutomatically();
    // The third is outdated and is refused before a number is drawn. If the drawing came first, it
    // would take AB43X and the fourth would get AB44X.
    const std::vector ids = {id, addSendable(goApp, "20250202"), addSendable(goApp, "20200101"),
                             addSendable(goApp, "20250204")};
    db.execute("UPDATE oppgjoer SET fakturanr = 'EGET' WHERE oppgjoerid = ?", ids[1]);
    EXPECT_EQ(send(ids), 3);
    EXPECT_THAT(db.query<QString>("SELECT fakturanr FROM oppgjoer ORDER BY oppgjoerid"),
                ElementsAre("AB42X", "EGET", "", "AB43X"));
    EXPECT_EQ(readOppsett(db).pafaktnr, 43);
    EXPECT_TRUE(installation.read("ut/250204A.qdx").contains("_AB43X "));
}

TEST_F(Sending, SkipsASettlementThatAnotherWorkstationHolds)
{
    Workstation other(installation, Edition::Workshop);
    // keep() lets the lock outlive the temporary object that took it.
    other.goApp.locks().lockSettlement(id).keep();
    EXPECT_EQ(send({id}), 0);
    EXPECT_THAT(user.ui.takeShown(), ElementsAre("En annen bruker arbeider med oppgjøret"));
    // With automatic numbers the lock is already needed for writing the invoice number, so another
    // message comes first.
    numberAutomatically();
    EXPECT_EQ(send({id}), 0);
    EXPECT_TRUE(user.ui.takeShown().value(0).startsWith("Oppgjøret kan ikke påføres automatisk fakturanummer"));

    EXPECT_EQ(sendSettlements(other.goApp, {id}, testCredentials, {}), 1);
    // The other workstation had the lock before it sent, and the sending must not release it.
    EXPECT_FALSE(goApp.locks().lockSettlement(id));
}

TEST_F(Sending, NoticesThatAnotherWorkstationSentWhileTheUserWasAsked)
{
    struct SlowUser : ScriptedUi {
        std::function<void()> meanwhile;
        bool okspm(const Question&) override
        {
            // The exchange puts an empty function in place before the sending runs, so a later
            // question does not send again.
            std::exchange(meanwhile, [] {})();
            return true;
        }
    } ui;
    Environment environment = testEnvironment();
    // Both workstations share one clock; otherwise the other's sending might not count as made
    // today.
    environment.clock = [this] { return user.now; };
    TAMBUApp slow(Edition::Workshop, ui, environment);
    slow.Init(installation.iniPath());
    // The same settlement is sent without a question in the other tests. This setting brings one
    // up, and during it the other workstation gets its turn.
    slow.Foreldede = true;
    ui.meanwhile = [this] { send({id}); };

    // The status read before the question is out of date when the answer comes, so the sender has
    // to look at the row again.
    EXPECT_EQ(sendSettlements(slow, {id}, testCredentials, {}), 0);
    EXPECT_TRUE(ui.shown.value(0).startsWith("Oppgjøret er sendt tidligere i dag"));
    EXPECT_EQ(sendFiles().size(), 1);
}

TEST(SendFile, IsKeptBackWhenItsInvoicesDoNotAddUpToItsHead)
{
    // The changes upset approval, sum or count, each in a desk of its own, because a settlement
    // that is kept back also loses its kontrollert and has to be controlled again.
    for (const char* change : {"UPDATE regning SET godkjent = 0", "UPDATE regning SET sumrefusjon = sumrefusjon + 1",
                               "UPDATE oppgjoer SET sumdel2 = 1", "UPDATE oppgjoer SET sumrefusjon = 1",
                               "UPDATE oppgjoer SET antallregn = 2"}) {
        SCOPED_TRACE(change);
        SendDesk desk;
        desk.db.execute(change);

        EXPECT_EQ(desk.send({desk.id}), 0);

        EXPECT_THAT(desk.user.ui.shown, ElementsAre(HasText("Regningene stemmer ikke med oppgjørets antall og sum")));
        EXPECT_THAT(desk.sendFiles(), IsEmpty());
        EXPECT_FALSE(desk.row(desk.id).kontrollert);
    }
}

TEST_F(Sending, KeepsBackASettlementWhoseCreditNotesChangedAfterItsChecks)
{
    Workstation other(installation, Edition::Workshop);
    // The checks have passed when this happens, so the sender must test the settlement once more
    // before it hands the file over.
    whileWriting([&] { other.db().execute("UPDATE oppgjoer SET kontrollert = 0"); });

    EXPECT_EQ(send({id}), 0);

    EXPECT_THAT(user.ui.shown, ElementsAre(writeFailed));
    EXPECT_THAT(sendFiles(), IsEmpty());
    EXPECT_EQ(row(id).sendtstatus, "");
}

TEST_F(Sending, AsksForCredentialsAndManualNumbersOnScreen)
{
    goApp.FaktAuto = invoiceNumberMode::manual;
    const int second = addSendable(goApp, "20250202");
    // An empty number and one with Ł are turned down and the screen stays; the third is accepted
    // and stored without its blanks.
    const auto giveNumber = [](const Screen& screen) {
        screen.click("Lagre");
        EXPECT_TRUE(screen.isOpen());
        screen.type("Fakturanr :", "Ł-1");
        screen.click("Lagre");
        screen.type("Fakturanr :", " F-1 ");
        screen.click("Lagre");
    };
    // Leaving the number screen gives up the number but not the sending: the second settlement
    // goes out with a blank fakturanr.
    const auto cancel = [](const Screen& screen) { screen.click("Avbryt"); };
    const auto work = [&](const Screen& screen) {
        screen.click("Fortsett");
        screen.type("EDI sertifikat id :", "ŁUKKET");
        screen.click("Fortsett");
        screen.type("EDI sertifikat id :", " MITT ");
        screen.click("Fortsett");
        // Windows-1252 has the euro sign but not č, so it is the last letter that is turned down.
        screen.type("Passord", "blåbær€č");
        screen.click("Fortsett");
        EXPECT_EQ(screen.dialog().focusWidget(), &screen.field("Passord"));
        EXPECT_THAT(user.ui.takeShown(),
                    ElementsAre("Du må oppgi en EDI-sertifikat identifikasjon",
                                HasText("EDI sertifikat id inneholder tegn"), "Du må oppgi et passord.",
                                HasText("Passordet inneholder tegn")));
        // This makes 2 + 98 = 100 characters, one too many; with 97 it is 99, the most that the
        // two places for the length can show.
        screen.type("Passord", "å€" + QString(98, 'p'));
        screen.click("Fortsett");
        EXPECT_EQ(screen.dialog().focusWidget(), &screen.field("Passord"));
        EXPECT_THAT(user.ui.takeShown(), ElementsAre("Passordet kan ikke ha mer enn 99 tegn."));
        screen.type("Passord", "å€" + QString(97, 'p'));
        operate([&] { screen.click("Fortsett"); }, {{"KIRU4620", giveNumber}, {"KIRU4620", cancel}});
        EXPECT_FALSE(screen.isOpen());
    };
    operate([&] { tamb4600(goApp, {id, second}); }, {{"TAMB4600", work}});
    EXPECT_EQ(row(id).fakturanr, "F-1");
    EXPECT_EQ(row(second).fakturanr, "");
    EXPECT_EQ(row(second).sendtstatus, "X");
    EXPECT_EQ(storedCertificateId(goApp), "MITT");
    // In Windows-1252 å and € take one byte each, e5 and 80, so 99 characters also fill 99 bytes
    // in the header.
    EXPECT_TRUE(header("250201A.qdx").contains("_99_\xe5\x80" + QByteArray(97, 'p') + ' '));
}

} // namespace
} // namespace tambu::test
