/*
 * Tests the receipt that an office writes for a settlement, from its exact bytes to its upload.
 * respons() writes the file under a .tm0 name, records it in the database and then renames it to
 * .tmp, and ftpsend uploads it later. The tests break this sequence at each step, with occupied
 * names, a missing directory or a killed process, and check what is left in the directory, the log
 * and the database. Together they hold to one rule: a recorded receipt is uploaded once, and an
 * unrecorded one is removed.
 */
#include "exchange/office_receipt.h"

#include "exchange/receipt_reader.h"
#include "exchange/receipt_upload.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/ftp_server.h"
#include "support/workstation.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct OfficeReceipt : testing::Test {
    OfficeReceipt()
    {
        settlement.oppgjoernr = "20250201A";
        settlement.avdelingsnr = "7";
        settlement.antallregn = 12;
        settlement.sumrefusjon = 12345_kr + 50_oere;
        settlement.kommpart = "PARTNER";
        // The new id goes to the program but not into settlement. Tests that look at the stored
        // row afterwards set oppgjoerid themselves.
        office.goApp.SettCurr(addSettlement(office.goApp, settlement));
    }

    bool write(int errorNumber = 0) { return respons(office.goApp, settlement, errorNumber); }
    int lastNumber() const { return readOppsett(office.db()).ftpmeldnr; }
    std::vector<Logg> log() const { return office.db().select<Logg>("ORDER BY rowid"); }

    Installation installation;
    Workstation office{installation, Edition::LocalOffice};
    Oppgjoer settlement = validSettlement();
};

TEST_F(OfficeReceipt, IsExactToTheByteAndLogged)
{
    office.db().execute("UPDATE oppsett SET tknavn = 'Sør-Vest'");
    write(5);
    // A missing date must become eight blanks, so that the fields after it keep their positions.
    settlement.senddato = {};
    settlement.sumrefusjon = -75_kr;
    write(71);

    EXPECT_THAT(installation.files("utok"), ElementsAre("23400001.tmp", "23400002.tmp"));
    // The fields have fixed widths: the amount is right-aligned in 11 characters and the
    // department padded to 5. The settlement number is cut to 8, so the final A is left out here
    // but kept in the log. The letter ø is the single byte F8, and error 71 is written as -71.
    EXPECT_EQ(installation.read("utok/23400001.tmp"),
              "ID_TAMBU_999999999_7    _20250201_    12_   12345.50_20250303_PARTNER         \r\n"
              "TK_2340_S\xF8r-Vest                      _00000000\r\n"
              "ST_  0_20250314\r\n");
    EXPECT_EQ(installation.read("utok/23400002.tmp"),
              "ID_TAMBU_999999999_7    _20250201_    12_     -75.00_        _PARTNER         \r\n"
              "TK_2340_S\xF8r-Vest                      _00000000\r\n"
              "ST_-71_20250314\r\n");

    const Logg row = log().at(0);
    EXPECT_THAT(row.kommentar, HasText("utok/23400001.tmp"));
    // The comment holds a path that differs between runs, so it is checked separately above and
    // then copied into the expected row.
    EXPECT_EQ(
        row,
        (Logg{testDay, "10:30:00", "TST1234", "Kvitt.melding", row.kommentar, 0, "999999999", "7", 0, "20250201A"}));
}

TEST_F(OfficeReceipt, IsUnderstoodByTheWorkshop)
{
    office.db().execute("UPDATE oppsett SET tknavn = 'Sør-Vest'");
    // The receipt carries eight characters of the number, so the workshop's settlement must have a
    // number of that length to be found.
    settlement.oppgjoernr = "20250201";
    settlement.sendtstatus = "XXXX";
    const Installation atWorkshop;
    Workstation workshop(atWorkshop, Edition::Workshop);
    const int id = addSettlement(workshop.goApp, settlement);

    // Copies the newest receipt to the workshop and lets it read the file. An error appends "-" to
    // the status, and a later receipt without an error replaces that with "X".
    const auto stateAfter = [&](int errorNumber) {
        write(errorNumber);
        atWorkshop.write("utok/kvittering.ok4", installation.read("utok/" + installation.files("utok").last()));
        lesmeld(workshop.goApp);
        return findOppgjoer(workshop.db(), id).value().sendtstatus;
    };
    EXPECT_EQ(stateAfter(71), "XXXX-");
    EXPECT_EQ(stateAfter(0), "XXXXX");
}

TEST_F(OfficeReceipt, NumbersWrapAndSkipFilesThatAreThere)
{
    // The number after 9999 is 0. The next receipt passes over 1 and 2, since a name counts as
    // taken in upper case and with the unfinished ending too, and ends at 3.
    office.db().execute("UPDATE oppsett SET ftpmeldnr = 9999");
    installation.write("utok/23400001.TMP", "waiting");
    installation.write("utok/23400002.tm0", "left behind");
    write();
    EXPECT_EQ(lastNumber(), 0);
    write();
    EXPECT_EQ(lastNumber(), 3);
    EXPECT_THAT(installation.files("utok"),
                ElementsAre("23400000.tmp", "23400001.TMP", "23400002.tm0", "23400003.tmp"));
}

TEST_F(OfficeReceipt, NothingHappensWhenSwitchedOffOrGivenUp)
{
    office.goApp.IngenRespons = true;
    EXPECT_TRUE(write()) << "answered, by nothing";

    office.goApp.IngenRespons = false;
    office.goApp.DirUtOk = installation.path("borte");
    // The first answer tries again and the second gives up, so the same question is expected
    // twice. Giving up must not use a number or write to the log.
    office.ui.answers = {true, false};
    EXPECT_FALSE(write()) << "left to a later run";

    const QString question =
        "Har ikke tilgang til fil " + installation.path("borte/23400001.tmp") + " Vil du prøve igjen?";
    EXPECT_THAT(office.ui.shown, ElementsAre(question, question));
    EXPECT_THAT(installation.files("utok"), IsEmpty());
    EXPECT_THAT(log(), IsEmpty());
    EXPECT_EQ(lastNumber(), 0);
}

TEST_F(OfficeReceipt, AFailedWriteOrRenameLeavesNothingToUpload)
{
    QDir directory(installation.path("utok"));
    // Directories are in the way here, not files, so the numbering still picks these names. The
    // first stops the file from being written and the second stops the rename.
    ASSERT_TRUE(directory.mkdir("23400001.tm0") && directory.mkdir("23400002.tmp"));
    EXPECT_FALSE(write()) << "not written";
    EXPECT_TRUE(write()) << "recorded, and given its name by the upload";

    const QString finished = directory.filePath("23400002.tmp");
    EXPECT_THAT(installation.files("utok"), ElementsAre("23400002.tm0"));
    EXPECT_THAT(office.ui.shown,
                ElementsAre(HasText("Klarer ikke skrive"),
                            "Klarer ikke endre filnavn " + directory.filePath("23400002.tm0") + " til " + finished));
    EXPECT_THAT(log(), testing::Each(testing::Field(&Logg::kategori, "Kvitt.meld.feil")));
    // The path is cut from the left to its last 27 characters, which keeps the file name and makes
    // the comment 50 characters long.
    EXPECT_EQ(log().at(1).kommentar, "Feil v/endre f.navn:..." + finished.right(27));
}

TEST_F(OfficeReceipt, GivesUpWhenEveryNameIsTaken)
{
    // All 10,000 numbers are taken, so the search has to end after one round instead of looking
    // for ever. The empty file read at the end shows that none was overwritten.
    for (int number = 0; number <= 9999; ++number)
        ASSERT_TRUE(QFile(installation.path("utok/2340" + zeroFilled(number, 4) + ".tmp")).open(QIODevice::WriteOnly));
    EXPECT_FALSE(write());

    EXPECT_THAT(log(), ElementsAre(testing::Field(&Logg::kategori, "Kvitt.meld.feil")));
    EXPECT_THAT(office.ui.shown, ElementsAre(HasText("Alle filnavn er i bruk")));
    EXPECT_EQ(installation.read("utok/23400001.tmp"), "");
}

TEST_F(OfficeReceipt, AWorkstationThatDiesWhileWritingLeavesAReceiptThatIsUploadedOnceOrNotAtAll)
{
    const FtpServer server;
    server.serve(office.goApp);
    const struct {
        const char* moment;
        FileOperation operation;
        Moment when;
        bool isAnswered; ///< else the reading is still to be answered
        bool asNfs = false;
    } cases[] = {
        {"made", FileOperation::Open, Moment::After, false},
        {"committed", FileOperation::Rename, Moment::Before, true},
        {"renamed", FileOperation::Rename, Moment::After, true},
        {"linked, as NFS renames", FileOperation::Unlink, Moment::Before, true, true},
    };
    for (const auto& kill : cases) {
        // This case needs a file system that shows both names while a rename is done as a link
        // followed by an unlink.
        if (kill.asNfs && !showsSecondNames(installation.path("utok")))
            continue;
        for (const bool ofSettlement : {true, false}) {
            const std::string name =
                std::string(kill.moment) + (ofSettlement ? "" : ", of a file without a settlement");
            // An id of 0 stands for a file without a settlement, whose answer has no settlement
            // row to be recorded in.
            settlement.oppgjoerid = ofSettlement ? addSettlement(office.goApp, settlement) : 0;
            office.db().execute("UPDATE oppgjoer SET innstatus = ? WHERE oppgjoerid = ?", readingStage::toBackup,
                                settlement.oppgjoerid);
            const qsizetype uploadedBefore = server.files().size();
            ChildProcess dying([&] {
                // The child opens its own Workstation on the same installation and doesn't use the
                // one belonging to the parent.
                Workstation running(installation, Edition::LocalOffice);
                running.goApp.SettCurr(settlement.oppgjoerid);
                if (kill.asNfs)
                    renameAsNfsDoes();
                dieAt(kill.operation, ".tm0", kill.when);
                std::ignore = respons(running.goApp, settlement, 0);
            });
            // Without this check a case would pass untested if the chosen operation did not take
            // place.
            ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed) << name;

            ftpsend(office.goApp);
            // The second run must find nothing more to send, so the count below rises by one at
            // most.
            ftpsend(office.goApp);
            EXPECT_THAT(installation.files("utok"), IsEmpty()) << name;
            EXPECT_EQ(server.files().size(), uploadedBefore + (kill.isAnswered ? 1 : 0)) << name;
            // The expectation above doesn't stop the test, so an empty list has to be ruled out
            // before last() is called. The server's copy ends its lines with a bare line feed,
            // where the office's file has CRLF.
            if (kill.isAnswered && !server.files().isEmpty()) {
                EXPECT_THAT(server.read(server.files().last()), HasText("ST_  0_20250314\n")) << name;
            }
            if (ofSettlement) {
                // The reading moves on to the next stage if the receipt was recorded, and
                // otherwise stays where it can still be answered.
                EXPECT_EQ(findOppgjoer(office.db(), settlement.oppgjoerid).value().innstatus,
                          kill.isAnswered ? readingStage::fileToBackup : readingStage::toBackup)
                    << name;
            }
        }
    }
}

TEST_F(OfficeReceipt, OneForAFileWithoutASettlementIsRecordedForTheUploadToo)
{
    const FtpServer server;
    server.serve(office.goApp);
    Oppgjoer inFile = settlement;
    inFile.oppgjoerid = 0;
    inFile.innfil = "UTENNR";
    inFile.innfilid = "1234/5678";
    // The directory blocks the rename, so the receipt remains under its .tm0 name. Once the
    // directory is gone, the upload has to rely on the record in oppsett to know that the receipt
    // is finished.
    ASSERT_TRUE(QDir(installation.path("utok")).mkdir("23400001.tmp"));
    EXPECT_TRUE(respons(office.goApp, inFile, 0));
    ASSERT_TRUE(QDir(installation.path("utok")).rmdir("23400001.tmp"));
    EXPECT_TRUE(recordsAnswerTo(readOppsett(office.db()).kvittinnfil, inFile));

    settlement.oppgjoerid = addSettlement(office.goApp, settlement);
    EXPECT_TRUE(write());
    ftpsend(office.goApp);
    EXPECT_THAT(installation.files("utok"), IsEmpty());
    EXPECT_EQ(server.files().size(), 2);
    // Neither the upload nor the answer to an ordinary settlement may clear this record.
    EXPECT_TRUE(recordsAnswerTo(readOppsett(office.db()).kvittinnfil, inFile)) << "until another such file is answered";
}

TEST_F(OfficeReceipt, OnlyTheLastReadingOfAReceiptNameRecordsIt)
{
    const int earlier = addSettlement(office.goApp, settlement);
    // Receipt names come round again after 9999. The earlier row gives up the name when a new
    // receipt takes it, so that one row at most is linked to a file.
    office.db().execute("UPDATE oppgjoer SET kvittfil = '23400001' WHERE oppgjoerid = ?", earlier);
    settlement.oppgjoerid = addSettlement(office.goApp, settlement);
    write();
    EXPECT_EQ(findOppgjoer(office.db(), earlier).value().kvittfil, "");
    EXPECT_EQ(findOppgjoer(office.db(), settlement.oppgjoerid).value().kvittfil, "23400001");
}

TEST_F(OfficeReceipt, AReceiptThatCouldNotBeRenamedIsUploadedAndOneThatIsBeingWrittenIsNot)
{
    const FtpServer server;
    server.serve(office.goApp);
    settlement.oppgjoerid = addSettlement(office.goApp, settlement);
    ASSERT_TRUE(QDir(installation.path("utok")).mkdir("23400001.tmp"));
    write();
    ASSERT_TRUE(QDir(installation.path("utok")).rmdir("23400001.tmp"));
    installation.write("utok/23400002.tm0", "");
    {
        // The claim marks the file as still being written, so the upload must leave it alone
        // although nothing records it. It ends with this block, and the next ftpsend then removes
        // the file.
        const std::optional<FileClaim> writer = FileClaim::take(installation.path("utok/23400002.tm0"));
        ftpsend(office.goApp);
        EXPECT_THAT(installation.files("utok"), ElementsAre("23400002.tm0"));
    }
    EXPECT_THAT(server.files(), ElementsAre("23400001.txt"));
    ftpsend(office.goApp);
    EXPECT_THAT(installation.files("utok"), IsEmpty()) << "left by a workstation that died before its commit";
}

} // namespace
} // namespace tambu::test
