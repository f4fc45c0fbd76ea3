/*
 * Checks how receipts are parsed and how lesmeld enters them on settlements. The parser tests run
 * tables of raw bytes through parseTextReceipt and parseXmlReceipt and compare the results with
 * one fixed settlement identity. The ReceiptReader tests put files in the svar directory, run
 * lesmeld, and then read back the settlement's sendtstatus and edimelding and the files that are
 * left. The order of entry matters, since a later receipt overwrites the mark of an earlier one
 * for the same stage. Child processes act as workstations that compete or die halfway, sharing the
 * installation with the test.
 */
#include "exchange/receipt.h"
#include "exchange/receipt_reader.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/ordinary_user.h"
#include "support/workstation.h"

#include <QDir>

#include <filesystem>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One input for a parser. A case that leaves expected out demands that the parser returns no
// receipt at all.
struct ReceiptCase {
    const char* name;
    QByteArray bytes;
    std::optional<Receipt> expected = {};
};

// The cases share these three identifying values, so the tables vary only the stage, the rejection
// and its text.
Receipt accepted(int stage)
{
    return {"999999999", "00001", "20250201", stage};
}

Receipt rejected(int stage, const QString& text)
{
    return {"999999999", "00001", "20250201", stage, true, text};
}

// Builds a status line in the old layout. The status is two characters wide, so a blank or a sign
// fills the first place, as in " 0" or "-1". What a case appends after the line end is the
// receipt's text.
QByteArray oldStatus(const QByteArray& start, const QByteArray& status, const QByteArray& number = "20250201")
{
    return start + "_999999999_00001_" + number + "_20250314-10:30:00_" + status + "\r\n";
}

TEST(Receipt, ReadsTheTextLayouts)
{
    // Has no line end or further fields, so that it serves both as the start of a whole receipt
    // and, alone, as one cut short. The negative status makes it a rejection.
    const QByteArray newStatus = "OK3_TAMBU_999999999_00001_20250201_20250314-10:30:00_-71";
    // The name is padded to a field of 30 characters. The case "office line cut short" leaves out
    // the padding and what follows, and must give no receipt.
    const QByteArray office = "_2340_" + QByteArray("Vest").leftJustified(30) + "_00000000\r\n";
    const QByteArray id = "ID_TAMBU_999999999_00001_20250201_     1_    1000.00_20250314_\r\n";
    // The digit after OK is the stage, and only 1 to 4 are taken. In a rejection's text byte F8
    // becomes ø, CR LF becomes LF, and a last line without an end gets one; text after an
    // acceptance is dropped. The office layout has no such digit and counts as stage 4. It is
    // accepted even without an ST line, whereas an ST line whose status is not a number gives no
    // receipt.
    const ReceiptCase cases[] = {
        {"old layout", oldStatus("ok2", " 0") + "not kept", accepted(2)},
        {"blank status", oldStatus("OK1", "  "), accepted(1)},
        {"rejection", oldStatus("OK4", "-1") + "f\xf8rste\r\nandre", rejected(4, "første\nandre\n")},
        {"garbled status", oldStatus("OK1", "-x")},
        {"stage 0", oldStatus("OK0", " 0")},
        {"stage 5", oldStatus("OK5", " 0")},
        {"new layout", newStatus + "_    1_    1000.00_20250314" + office, rejected(3, "")},
        {"new layout cut short", newStatus},
        {"office accepts", id + "TK" + office + "ST_  0_20250314\r\n", accepted(4)},
        {"office without status", id, accepted(4)},
        {"office rejects", id + "other\r\nST_-71_20250314\r\nhvorfor\r\n", rejected(4, "hvorfor\n")},
        {"office line cut short", id + "TK_2340\r\nST_  0_20250314\r\n"},
        {"office status garbled", id + "TK" + office + "ST_NEI_20250314\r\n"},
        {"empty", ""},
    };
    for (const ReceiptCase& test : cases)
        EXPECT_EQ(parseTextReceipt(test.bytes), test.expected) << test.name;
}

// The parser has to trim the spaces around 20250201 in messageId, because the expected number has
// none.
QByteArray replyBlock(const QByteArray& replies)
{
    return "<?xml version=\"1.0\"?>\n<ApplikasjonsSvarBlokk messageId=\"999999999/00001/ 20250201 /1\">" + replies
        + "</ApplikasjonsSvarBlokk>";
}

// The line break, the tab and the spaces around an equals sign put every reply built here through
// the parser's handling of white space. The text is not escaped, so a case can place > or single
// quotes straight in the value; a double quote would end it.
QByteArray reply(int number, int type, const QByteArray& text)
{
    return "<SystemSvar meldingsTekst=\"" + text + "\"\r\n\tmeldingsNr = \"" + QByteArray::number(number)
        + "\" meldingsType=\"" + QByteArray::number(type) + "\"/>";
}

// The Id holding 1 is a decoy. It stands outside Dept and must be taken neither for the department
// nor for the settlement, which the last Id names.
QByteArray appRec(const QByteArray& department, const QByteArray& rest,
                  const QByteArray& id = "999999999/00001/20250201/")
{
    return "<AppRec xmlns=\"urn:test\">\n<Id>1</Id><Dept><Type/>" + department + "</Dept>\n" + rest + "<Id>" + id
        + "</Id></AppRec>";
}

TEST(Receipt, ReadsBothXmlFormats)
{
    const QByteArray longText(3000, 'x');
    const QByteArray ok = R"(<Status V="1" DN="OK"/>)";
    // In a SystemSvar, type 1 rejects and type 2 accepts, and the number picks the stage: 5 and 20
    // give 3, 70 and 99 give 4. In "rejection stays" the later acceptance neither clears the
    // rejection nor adds its text. An AppRec takes its stage from whichever of Name and Id comes
    // first in Dept. Bytes that are not valid UTF-8 are read as a code page, so both forms of
    // beløp end alike. A tag cut off at the end discards even the complete reply before it.
    const ReceiptCase cases[] = {
        {"reception", replyBlock(reply(20, 2, "mottatt")), accepted(3)},
        {"rejection stays", replyBlock(reply(70, 1, "feil") + reply(90, 2, "antall:1")), rejected(4, "\nfeil")},
        {"> in a value", replyBlock(reply(5, 1, "sum > 0")), rejected(3, "\nsum > 0")},
        {"a name in a value",
         replyBlock(R"(<SystemSvar meldingsTekst="Ugyldig meldingsType i fil" meldingsNr="5" meldingsType="1"/>)"),
         rejected(3, "\nUgyldig meldingsType i fil")},
        {"an attribute in a value", replyBlock(reply(5, 1, "har meldingsType='2'")),
         rejected(3, "\nhar meldingsType='2'")},
        {"single quotes", replyBlock(R"(<SystemSvar meldingsNr='70' meldingsType='1' meldingsTekst='"x" mangler'/>)"),
         rejected(4, "\n\"x\" mangler")},
        {"wrapped as text",
         R"(<Svar><![CDATA[ <ApplikasjonsSvarBlokk messageId="999999999/00001/20250201/">)" + reply(5, 1, "feil")
             + "]]></Svar>",
         rejected(3, "\nfeil")},
        {"commented out", replyBlock(reply(5, 2, "") + "<!-- " + reply(5, 1, "") + " -->"), accepted(3)},
        {"long line", replyBlock(reply(5, 1, longText)), rejected(3, '\n' + longText)},
        {"UTF-8", replyBlock(reply(5, 1, "beløp")), rejected(3, "\nbeløp")},
        {"code page", replyBlock(reply(5, 1, "bel\xf8p")), rejected(3, "\nbeløp")},
        {"stray marks", replyBlock("<!-- a=\" --> 1 < 2 " + reply(5, 1, "feil")), rejected(3, "\nfeil")},
        {"Id outside an AppRec", replyBlock("<Id>1/2/3/</Id>" + reply(99, 2, "")), accepted(4)},
        {"cut off in a tag", replyBlock(reply(5, 2, "")) + "<SystemSvar meldingsType=\"1"},
        {"no reply", replyBlock("")},
        {"name first", appRec("<Name> Elektronisk mottak </Name><Id>2340</Id>", ok), accepted(3)},
        {"number first", appRec("<Id>2340</Id><Name>Elektronisk mottak</Name>", ok), accepted(4)},
        {"unknown sender", appRec("<Id>1200</Id>", ok)},
        {"errors", appRec("<Id>2340</Id>", R"(<Status V="2" DN="Avvist"/><Error DN="en"/><Error DN="to"/>)"),
         rejected(4, "\nAvvist\nen\nto")},
        {"status 0", appRec("<Id>2340</Id>", R"(<Status V="0"/>)")},
        {"two slashes", appRec("<Id>2340</Id>", ok, "999999999/00001/20250201")},
        {"text over two lines", appRec("<Id>2340\n</Id>", ok)},
    };
    for (const ReceiptCase& test : cases)
        EXPECT_EQ(parseXmlReceipt(test.bytes), test.expected) << test.name;
}

// A workstation whose DirUtOk points at svar. A test that runs lesmeld on a workstation of its own
// must set that field there too.
struct ReceiptReader : testing::Test {
    // Each settlement starts with sendtstatus "X". A place in that string is a stage, with this X
    // at place 0: a rejection at stage 2 gives "X -", and an acceptance at stage 4 after it "X -
    // X".
    int add(const QString& number, QDate sendtok)
    {
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = number;
        settlement.sendtok = sendtok;
        settlement.sendtstatus = "X";
        return addSettlement(user.goApp, settlement);
    }
    void leave(const QString& name, const QByteArray& bytes) const { installation.write("svar/" + name, bytes); }
    // Reads the row afresh, so that a test also sees what another process has written. A missing
    // id makes value() throw.
    Oppgjoer row(int id) const { return findOppgjoer(user.db(), id).value(); }

    void SetUp() override
    {
        user.goApp.DirUtOk = installation.path("svar");
        QDir(installation.path()).mkdir("svar");
    }

    // Must stand before user, which is built on it and has to be destroyed first.
    Installation installation;
    Workstation user{installation, Edition::Workshop};
};

// The receipts name 20250201, and settlements with a letter after that number are candidates too.
// Of the two sent on the latest day the one added last wins. The one sent a day earlier and the
// one without a date lose, although their numbers are higher.
TEST_F(ReceiptReader, MarksTheSettlementSentLastAndKeepsTheNewestRejectionFirst)
{
    const int tied = add("20250201", testDay);
    const int last = add("20250201A", testDay);
    add("20250201B", testDay.addDays(-1));
    add("20250201C", {});
    // The digit in a file's ending does not set the stage: a.OK1 holds a receipt for stage 2.
    leave("a.OK1", oldStatus("OK2", "-1") + "eldst");
    leave("b.ok2", oldStatus("OK4", " 0"));
    // Text receipts are entered before XML ones, so this is the newest although a.xml sorts before
    // b.ok2.
    leave("a.xml", replyBlock(reply(5, 1, "nyest")));
    lesmeld(user.goApp);
    EXPECT_EQ(row(last).sendtstatus, "X --X");
    // A new text goes in front, with two line feeds between: "\nnyest", then "\n\n", then
    // "eldst\n".
    EXPECT_EQ(row(last).edimelding, "\nnyest\n\neldst\n");
    EXPECT_EQ(row(tied).sendtstatus, "X");
    EXPECT_THAT(installation.files("svar"), IsEmpty());
}

TEST_F(ReceiptReader, LeavesAReceiptUntilItsSettlementIsThereAndFree)
{
    leave("a.ok1", oldStatus("OK1", " 0"));
    lesmeld(user.goApp);
    const int id = add("20250201", testDay);
    {
        // Declared before the lock, so that the lock is released first when the block ends. The
        // last run then finds the settlement free.
        const Workstation other(installation, Edition::Workshop);
        const RecordLock lock = other.goApp.locks().lockSettlement(id);
        lesmeld(user.goApp);
    }
    // Covers both earlier runs, the one without a settlement and the one with a locked settlement.
    EXPECT_THAT(installation.files("svar"), ElementsAre("a.ok1"));
    lesmeld(user.goApp);
    EXPECT_EQ(row(id).sendtstatus, "XX");
}

TEST_F(ReceiptReader, AppliesAReceiptOnceAlsoWhereItCannotBeDeleted)
{
    const int id = add("20250201", testDay);
    leave("a.ok1", oldStatus("OK2", "-1") + "feil");
    const std::filesystem::path directory = installation.path("svar").toStdString();
    const std::filesystem::perms before = std::filesystem::status(directory).permissions();
    using enum std::filesystem::perms;
    // Deleting a file takes write permission on its directory, not on the file. Without it a
    // receipt can be read and entered, but its file stays.
    std::filesystem::permissions(directory, owner_read | owner_exec | group_read | group_exec);
    {
        // Permission bits do not hold root back, so both runs take place within this object's
        // scope.
        const OrdinaryUser ordinary(installation.path());
        lesmeld(user.goApp);
        lesmeld(user.goApp);
    }
    std::filesystem::permissions(directory, before);
    EXPECT_THAT(installation.files("svar"), ElementsAre("a.ok1"));
    // Entered twice, the text would be "feil\n\n\nfeil\n".
    EXPECT_EQ(row(id).edimelding, "feil\n");
}

TEST_F(ReceiptReader, PassesOverHostileFilesInSilence)
{
    const int id = add("20250201", testDay);
    // The length is given because the bytes begin with a NUL, where a plain string would end.
    leave("binary.ok1", QByteArray("\0\xff_\x81", 4).repeated(1000));
    leave("empty.xml", "");
    leave("open.xml", QByteArray("<a ").repeated(100'000));
    leave("unclosed.xml", "<AppRec>" + QByteArray("<Id>").repeated(100'000));
    // Begins with a valid receipt for this settlement, so it is the growth to 104857600 bytes that
    // must keep it from being entered. If the resize failed, the file would be an ordinary
    // receipt, hence the assertion that stops the test.
    leave("vast.ok1", oldStatus("OK1", " 0"));
    ASSERT_TRUE(QFile::resize(installation.path("svar/vast.ok1"), 100 << 20));
    lesmeld(user.goApp);
    EXPECT_EQ(installation.files("svar").size(), 5);
    EXPECT_EQ(row(id).sendtstatus, "X");
    EXPECT_THAT(user.ui.shown, IsEmpty());
}

// Skipping the held file and going on would spoil the order: b.ok1 accepts stage 2, and a.ok1,
// entered afterwards, would turn that mark back into a rejection.
TEST_F(ReceiptReader, GoesNoFurtherThanAReceiptThatAnotherWorkstationHolds)
{
    const int id = add("20250201", testDay);
    leave("a.ok1", oldStatus("OK2", "-1") + "feil");
    leave("b.ok1", oldStatus("OK2", " 0"));
    leave("c.xml", replyBlock(reply(5, 1, "avvist")));
    {
        const std::optional<FileClaim> other = FileClaim::take(installation.path("svar/a.ok1"));
        lesmeld(user.goApp);
        EXPECT_THAT(installation.files("svar"), ElementsAre("a.ok1", "b.ok1", "c.xml"));
        EXPECT_EQ(row(id).sendtstatus, "X");
    }
    lesmeld(user.goApp);
    // In order, a.ok1 puts "-" at place 2, b.ok1 turns it into X, and c.xml puts "-" at place 3.
    EXPECT_EQ(row(id).sendtstatus, "X X-");
    EXPECT_EQ(row(id).edimelding, "\navvist\n\nfeil\n");

    // One that has gone was entered by the one who held it.
    leave("d.ok1", oldStatus("OK2", "-1") + "igjen");
    leave("e.ok1", oldStatus("OK2", " 0"));
    {
        const std::optional<FileClaim> other = FileClaim::take(installation.path("svar/d.ok1"));
        // Removed while it is claimed. The reader must now go on to e.ok1, and not stop as it did
        // at a held file that was still there.
        QFile::remove(installation.path("svar/d.ok1"));
        lesmeld(user.goApp);
    }
    EXPECT_THAT(installation.files("svar"), IsEmpty());
    EXPECT_EQ(row(id).sendtstatus, "X X-");
}

// Three processes share 8 × 31 = 248 files. A lost, doubled or misplaced rejection shows in the
// text, and an acceptance that was not entered last shows in sendtstatus.
TEST_F(ReceiptReader, WorkstationsThatStartTogetherApplyEachReceiptOnceAndInOrder)
{
    // Each settlement has thirty rejections and then the acceptance; alone, a workstation ends them all alike.
    constexpr int settlements = 8;
    constexpr int rejections = 30;
    std::vector<int> ids;
    for (int s = 0; s < settlements; ++s) {
        const QByteArray number = "2025020" + QByteArray::number(s);
        ids.push_back(add(number, testDay));
        for (int r = 0; r <= rejections; ++r) {
            const QByteArray status = r < rejections ? oldStatus("OK2", "-1", number) + "feil " + QByteArray::number(r)
                                                     : oldStatus("OK2", " 0", number);
            // Padding to two digits keeps the order of names equal to the order of writing.
            // Without it 0-10 would come before 0-2, and the acceptance 0-30 before 0-4.
            leave(QString::asprintf("%d-%02d.ok", s, r), status);
        }
    }
    QString texts;
    // Puts each newer text in front of the older ones, as the reader does: after two rounds the
    // result is "feil 1\n\n\nfeil 0\n".
    for (int r = 0; r < rejections; ++r)
        texts = "feil " + QString::number(r) + "\n" + (texts.isEmpty() ? "" : "\n\n") + texts;

    std::vector<std::unique_ptr<ChildProcess>> workstations;
    for (int w = 0; w < 3; ++w) {
        workstations.push_back(std::make_unique<ChildProcess>([&] {
            Workstation starting(installation, Edition::Workshop, withRealWaits());
            starting.goApp.DirUtOk = installation.path("svar");
            // Holds each process until the start file exists, so that differences in start-up time
            // do not spread them out.
            ASSERT_TRUE(eventually([&] { return fileExists(installation.path("start")); }));
            lesmeld(starting.goApp);
        }));
    }
    installation.write("start", "");
    for (const std::unique_ptr<ChildProcess>& workstation : workstations)
        EXPECT_TRUE(workstation->succeeded());

    EXPECT_THAT(installation.files("svar"), IsEmpty());
    for (const int id : ids) {
        const Oppgjoer settlement = row(id);
        EXPECT_EQ(std::pair(settlement.sendtstatus, settlement.edimelding.count("feil")),
                  std::pair(QString("X X"), qsizetype{30}));
        EXPECT_EQ(settlement.edimelding, texts);
    }
}

// A process can die after entering a receipt and before deleting its file. The file left behind
// must then be recognised and deleted, not entered again.
TEST_F(ReceiptReader, AReceiptEnteredByAStartThatDiedBeforeDeletingItIsNotEnteredAgain)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString entered;
        QString state;
    } cases[] = {
        {"a.ok1", oldStatus("OK2", "-1") + "feil", "feil\n", "X - X"},
        {"a.xml", replyBlock(reply(5, 1, "feil")), "\nfeil", "X  -X"},
    };
    for (const auto& receipt : cases) {
        const int id = add("20250201", testDay);
        leave(receipt.name, receipt.bytes);
        ChildProcess dying([&] {
            Workstation starting(installation, Edition::Workshop);
            starting.goApp.DirUtOk = installation.path("svar");
            dieAt(FileOperation::Unlink, receipt.name, Moment::Before);
            lesmeld(starting.goApp);
        });
        // Being killed proves that the process reached the deletion, and the next check that the
        // entry was in the database by then.
        ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed) << receipt.name;
        ASSERT_EQ(row(id).edimelding, receipt.entered);

        // Another receipt of the settlement is entered in between, as a text receipt that arrives is before the XML.
        leave("0.ok4", oldStatus("OK4", " 0"));
        // Enters 0.ok4 ahead of the leftover file, so the leftover is no longer the settlement's
        // latest receipt when it is met. Comparing with the latest one alone would not recognise
        // it.
        lesmeld(user.goApp);
        lesmeld(user.goApp);
        EXPECT_EQ(row(id).sendtstatus, receipt.state) << receipt.name;
        EXPECT_EQ(row(id).edimelding, receipt.entered) << receipt.name;
        EXPECT_THAT(installation.files("svar"), IsEmpty()) << receipt.name;

        // Takes the number from this settlement, so that the next case's receipt can match only
        // the one added for it.
        user.db().execute("UPDATE oppgjoer SET oppgjoernr = '20250202' WHERE oppgjoerid = ?", id);
    }
}

} // namespace
} // namespace tambu::test
