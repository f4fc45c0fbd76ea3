/*
 * Checks how ftpsend carries the receipts waiting in utok to an FTP server. A receipt draws the
 * next number from edinr, is renamed locally to a name made of tknr and that number, is stored on
 * the server as .tmp and renamed there to .txt, and is then deleted locally. The tests break this
 * chain at different steps with refused or ignored commands, locks, name clashes and killed
 * processes. They then compare the server's files, the files still in utok and the lines in logg:
 * what failed must still be waiting, and what was delivered must not be sent again.
 */
#include "exchange/receipt_upload.h"

#include "platform/file_claim.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/ftp_server.h"
#include "support/workstation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <set>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu::test {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

/// A port on loopback that refuses connections, until it is told to accept them and say nothing.
class DeadPort {
public:
    // Port 0 lets the system pick a free port, and getsockname writes the choice back into
    // m_address, where server() finds it. The socket is bound but does not listen, so connections
    // are refused while the port stays taken.
    DeadPort()
    {
        socklen_t size = sizeof m_address;
        auto* address = reinterpret_cast<sockaddr*>(&m_address);
        EXPECT_EQ(::bind(m_socket, address, size), 0);
        EXPECT_EQ(::getsockname(m_socket, address, &size), 0);
    }
    ~DeadPort() { ::close(m_socket); }

    // Once the socket listens, the kernel completes connections by itself. Nothing here calls
    // accept or writes, so a client gets through and then waits for a greeting that does not come.
    void acceptInSilence() const { EXPECT_EQ(::listen(m_socket, 1), 0); }
    QString server() const { return "127.0.0.1:" + QString::number(ntohs(m_address.sin_port)); }

private:
    int m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in m_address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
};

struct ReceiptUpload : testing::Test {
    // Writes the name into the receipt, because the file is renamed on its way and a delivery can
    // be traced only by its content. Byte F8 must arrive unchanged, while CR LF arrives as LF.
    void addReceipts(const QStringList& names) const
    {
        for (const QString& name : names)
            installation.write("utok/" + name, "ID_" + name.toLatin1() + "\r\nST_\xF8\r\n");
    }

    QStringList waiting() const { return installation.files("utok"); }
    std::vector<QString> log() const
    {
        // Ordering by rowid gives the lines as they were written, which tests with several lines
        // depend on.
        return office.db().query<QString>("SELECT kategori || ': ' || kommentar FROM logg ORDER BY rowid");
    }

    /// Counts the tenths of a second in which the window was repainted, which a pause of the machine does not spoil.
    void uploadAndExpectOneLivelyWait()
    {
        QElapsedTimer timer;
        timer.start();
        // A set, so that many repaints within the same tenth count once.
        std::set<qint64> tenths;
        office.ui.onProgress = [&](const QString&) { tenths.insert(timer.elapsed() / 100); };
        // A wait of three seconds spans some thirty tenths, and at least twelve of them must have
        // seen a repaint.
        ftpsend(goApp, 3s);
        // The callback refers to local variables of this function and must not outlive them.
        office.ui.onProgress = {};

        EXPECT_LT(timer.elapsed(), 20'000);
        EXPECT_GE(tenths.size(), 12);
    }

    Installation installation;
    Workstation office{installation, Edition::LocalOffice};
    // Bound to the member above, which in turn is built on installation, so the order of the three
    // declarations matters.
    TAMBUApp& goApp = office.goApp;
};

TEST_F(ReceiptUpload, SendsFinishedReceiptsAsTextUnderNewNumbers)
{
    const FtpServer server;
    server.serve(goApp);
    goApp.gcFTPDirectory.prepend('/');
    // From 9998 the two receipts sent end as 9999 and 0000: the number has four digits and starts
    // over after 9999. The tknr 340 is padded to 0340 to form the first half of the name.
    office.db().execute("UPDATE oppsett SET edinr = 9998, tknr = '340'");
    addReceipts({"03409999.TMP", "3400007.tmp", "3400008.tm0"});
    // Held during the whole upload, so this is the one receipt that stays behind.
    const std::optional<FileClaim> writer = FileClaim::take(installation.path("utok/3400008.tm0"));
    ftpsend(goApp);

    EXPECT_THAT(server.files(), ElementsAre("03400000.txt", "03409999.txt"));
    EXPECT_EQ(server.read("03400000.txt"), "ID_3400007.tmp\nST_\xF8\n");
    EXPECT_THAT(waiting(), ElementsAre("3400008.tm0"));
    EXPECT_THAT(log(), ElementsAre("FTP-sending: Antall applik.kvitt.-filer sendt ok: 2"));
    EXPECT_THAT(office.ui.shown, IsEmpty());
}

// No server is started here. The first run has no receipts and the second has IngenRespons set,
// and an empty log shows that neither got as far as a failed or finished upload.
TEST_F(ReceiptUpload, LeavesTheServerAloneWithNothingToSendOrWhenSwitchedOff)
{
    ftpsend(goApp);
    addReceipts({"a.tmp"});
    goApp.IngenRespons = true;
    ftpsend(goApp);
    EXPECT_THAT(log(), IsEmpty());
}

TEST_F(ReceiptUpload, AFailureBeforeTheFirstFileLeavesEveryReceiptWaiting)
{
    const FtpServer server;
    const DeadPort nobody;
    const struct {
        QString blmapp::*setting;
        QString value;
        QString logged;
    } cases[] = {
        {&blmapp::gcFTPPassword, "galt", "Innloggingsfeil FTP-klient, feil: -67"},
        {&blmapp::gcFTPServer, nobody.server(), "Innloggingsfeil FTP-klient, feil: -7"},
        {&blmapp::gcFTPServer, "", "Innloggingsfeil FTP-klient, feil: -3"},
        {&blmapp::gcFTPDirectory, "borte", "Ugyld. til-katalog, feil: -9 borte"},
        {&blmapp::DirUtOk, "/borte", "Klarer ikke lese fra /borte/*.tmp"},
    };
    addReceipts({"a.tmp"});
    for (const auto& failure : cases) {
        // Puts working server settings back, so that the setting of this case is the one at fault.
        server.serve(goApp);
        goApp.*failure.setting = failure.value;
        ftpsend(goApp);
        EXPECT_THAT(log(), ElementsAre("FTP-send, feil: " + failure.logged));
        // Emptied so that the next case sees its own line alone.
        office.db().execute("DELETE FROM logg");
    }
    EXPECT_THAT(waiting(), ElementsAre("a.tmp"));
    // A run that fails this early must not have drawn a number either.
    EXPECT_EQ(readOppsett(office.db()).edinr, 0);
}

TEST_F(ReceiptUpload, AReceiptThatTheServerRefusesToStoreOrRenameWaitsForTheNextUpload)
{
    // The four receipts draw 1 to 4. The second is refused when stored, so the server has nothing
    // of it; the third is stored but keeps its .tmp name there. Both stay in utok under their new
    // names.
    const FtpServer server({"refuse STOR 23400002.tmp", "refuse RNTO 23400003.txt"});
    server.serve(goApp);
    addReceipts({"a.tmp", "b.tmp", "c.tmp", "d.tmp"});
    ftpsend(goApp);

    EXPECT_THAT(server.files(), ElementsAre("23400001.txt", "23400003.tmp", "23400004.txt"));
    EXPECT_THAT(waiting(), ElementsAre("23400002.tmp", "23400003.tmp"));
    EXPECT_THAT(log(),
                ElementsAre("FTP-send, feil: Feil -25 v/overføring av 23400002.tmp",
                            "FTP-send, feil: Feil -21 v/overføring av 23400003.tmp",
                            "FTP-sending: Antall applik.kvitt.-filer sendt ok: 2"));

    // The server still refuses the name 23400003.txt, so the third receipt cannot be finished
    // under its old number. The two that wait draw 5 and 6, and c.tmp arrives as 23400006.txt.
    ftpsend(goApp);
    EXPECT_THAT(waiting(), IsEmpty());
    EXPECT_THAT(server.read("23400006.txt"), HasText("c.tmp"));
}

TEST_F(ReceiptUpload, NeverTakesTheNameOfAnotherWaitingReceipt)
{
    const FtpServer server;
    server.serve(goApp);
    // The first receipt draws 2, but 23400002.tmp is the name of the other one, so its rename
    // fails and it keeps waiting. The other draws 3 and is delivered. Overwriting instead would
    // lose a receipt.
    office.db().execute("UPDATE oppsett SET edinr = 1");
    addReceipts({"23400001.tmp", "23400002.tmp"});
    ftpsend(goApp);

    EXPECT_THAT(waiting(), ElementsAre("23400001.tmp"));
    EXPECT_THAT(server.read("23400003.txt"), HasText("23400002.tmp"));
    EXPECT_THAT(log(), ElementsAre(HasText("FTP-send, feil: Feil v/rename til /"), HasText("sendt ok: 1")));
}

// The next number is kept in the settings row, so none can be drawn while another workstation has
// the row locked. The receipt must then wait under its own name.
TEST_F(ReceiptUpload, SkipsAReceiptWhileTheSettingsRowIsLocked)
{
    const FtpServer server;
    server.serve(goApp);
    addReceipts({"a.tmp"});
    const Workstation other(installation, Edition::HeadOffice);
    const RecordLock lock = other.goApp.locks().lockSettings();
    ftpsend(goApp);

    EXPECT_THAT(waiting(), ElementsAre("a.tmp"));
    EXPECT_THAT(server.files(), IsEmpty());
}

// The connection succeeds here, unlike at a port that refuses it, so only the time limit can end
// the upload.
TEST_F(ReceiptUpload, GivesUpOnAServerThatNeverSpeaks)
{
    const DeadPort silent;
    silent.acceptInSilence();
    goApp.gcFTPServer = silent.server();
    addReceipts({"a.tmp"});
    uploadAndExpectOneLivelyWait();

    EXPECT_THAT(log(), ElementsAre("FTP-send, feil: Innloggingsfeil FTP-klient, feil: -28"));
}

// The first receipt uses up the wait at its rename on the server. The second still gets a number
// and a new local name, but then fails with the same code. Both must be left for a later upload.
TEST_F(ReceiptUpload, AServerThatFallsSilentIsWaitedForOnlyOnce)
{
    const FtpServer server({"ignore RNTO 23400001.txt", "ignore QUIT"});
    server.serve(goApp);
    addReceipts({"a.tmp", "b.tmp"});
    uploadAndExpectOneLivelyWait();

    EXPECT_THAT(log(), ElementsAre(HasText("Feil -28 v/overføring"), HasText("Feil -28 v/overføring")));
    EXPECT_THAT(waiting(), ElementsAre("23400001.tmp", "23400002.tmp"));
}

// The receipt is delivered before QUIT, so the missing answer costs a wait but is not logged as a
// failure.
TEST_F(ReceiptUpload, AServerThatDoesNotSayGoodbyeIsLeft)
{
    const FtpServer server({"ignore QUIT"});
    server.serve(goApp);
    addReceipts({"a.tmp"});
    uploadAndExpectOneLivelyWait();

    EXPECT_THAT(log(), ElementsAre(HasText("sendt ok: 1")));
}

TEST_F(ReceiptUpload, WorkstationsThatStartWhileAnotherIsSendingSendEachReceiptOnce)
{
    // Slowed storing and six receipts keep the first workstation busy, so the others, started half
    // a second apart, meet an upload in progress.
    const FtpServer server({"slow STOR 0.4"});
    const QStringList receipts = {"a.tmp", "b.tmp", "c.tmp", "d.tmp", "e.tmp", "f.tmp"};
    addReceipts(receipts);
    std::vector<std::unique_ptr<ChildProcess>> workstations;
    for (int w = 0; w < 3; ++w) {
        workstations.push_back(std::make_unique<ChildProcess>([&] {
            Workstation starting(installation, Edition::LocalOffice, withRealWaits());
            server.serve(starting.goApp);
            ftpsend(starting.goApp);
        }));
        std::this_thread::sleep_for(500ms);
    }
    for (const std::unique_ptr<ChildProcess>& workstation : workstations)
        EXPECT_TRUE(workstation->succeeded());

    QStringList sent;
    // Drops the three characters "ID_" from the first line, which leaves the name the receipt had
    // before it was numbered.
    for (const QString& name : server.files())
        sent += QString::fromLatin1(server.read(name)).section(u'\n', 0, 0).mid(3);
    // The server lists files by their numbers, which need not follow the original names.
    sent.sort();
    EXPECT_EQ(sent, receipts);
    EXPECT_THAT(waiting(), IsEmpty());
    EXPECT_EQ(readOppsett(office.db()).edinr, receipts.size()) << "a number drawn for a receipt that another sent";
    EXPECT_THAT(log(), Each(HasText("sendt ok")));
}

// The sender is killed at different points while it handles b.tmp, which comes second. The next
// upload has to work out from the local and the remote files how far that receipt got.
TEST_F(ReceiptUpload, AReceiptWhoseSenderDiedIsAtTheAgencyOnce)
{
    const struct {
        const char* moment;
        FileOperation operation;
        QString pattern;
        Moment when;
        bool asNfs = false;
    } cases[] = {
        {"renamed to its upload name", FileOperation::Rename, "b.tmp", Moment::After},
        {"linked to its upload name, as NFS renames", FileOperation::Unlink, "b.tmp", Moment::Before, true},
        {"opened for the upload", FileOperation::Open, "23400002.tmp", Moment::After},
        {"renamed on the server", FileOperation::Unlink, "23400002.tmp", Moment::Before},
    };
    for (const auto& kill : cases) {
        // The leftover of this case is one file under two names, which can be told only where the
        // file system shows it.
        if (kill.asNfs && !showsSecondNames(installation.path("utok")))
            continue;
        const FtpServer server;
        server.serve(goApp);
        // Makes b.tmp draw number 2 in each case, as the patterns with 23400002 require.
        office.db().execute("UPDATE oppsett SET edinr = 0");
        addReceipts({"a.tmp", "b.tmp"});
        ChildProcess dying([&] {
            Workstation starting(installation, Edition::LocalOffice);
            server.serve(starting.goApp);
            // Set in the child alone, and before dieAt. The rename then becomes a link and an
            // unlink, and the kill falls between them.
            if (kill.asNfs)
                renameAsNfsDoes();
            dieAt(kill.operation, kill.pattern, kill.when);
            ftpsend(starting.goApp);
        });
        ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed) << kill.moment;

        ftpsend(goApp);
        EXPECT_THAT(waiting(), IsEmpty()) << kill.moment;
        QStringList delivered;
        for (const QString& name : server.files()) {
            // A .tmp on the server is an upload that was not finished, so it does not count as
            // delivered.
            if (name.endsWith(".txt"))
                delivered += QString::fromLatin1(server.read(name)).section(u'\n', 0, 0);
        }
        EXPECT_THAT(delivered, testing::UnorderedElementsAre("ID_a.tmp", "ID_b.tmp")) << kill.moment;
    }
}

// A local file with an upload name may come from an upload that broke off, so what the server
// holds decides. A whole copy under .txt needs no sending, and one under .tmp only its rename. If
// the copy is cut short or is another receipt, it is left alone and the local one goes out under a
// new number, 23400001.
TEST_F(ReceiptUpload, AsksTheServerWhatItHoldsOfAReceiptThatBearsAnUploadName)
{
    // The content as it stands on the server, with LF. The local file has CR LF, so the two differ
    // in length even when delivery was complete.
    const QByteArray receipt = "ID_23400005.tmp\nST_\xF8\n";
    const struct {
        const char* name;
        QString onServer;
        QByteArray bytes;
        QStringList after;
    } cases[] = {
        {"delivered", "23400005.txt", receipt, {"23400005.txt"}},
        {"not yet renamed", "23400005.tmp", receipt, {"23400005.txt"}},
        {"cut short", "23400005.tmp", receipt.left(10), {"23400001.txt", "23400005.tmp"}},
        {"another receipt", "23400005.txt", "ID_\n", {"23400001.txt", "23400005.txt"}},
    };
    for (const auto& test : cases) {
        const FtpServer server;
        server.serve(goApp);
        office.db().execute("UPDATE oppsett SET edinr = 0");
        server.put(test.onServer, test.bytes);
        addReceipts({"23400005.tmp"});
        ftpsend(goApp);
        EXPECT_EQ(server.files(), test.after) << test.name;
        EXPECT_THAT(waiting(), IsEmpty()) << test.name;
        EXPECT_EQ(server.read(test.after.first()), receipt) << test.name;
    }
}

TEST_F(ReceiptUpload, AReceiptLeftUnderTwoNamesIsSentOnce)
{
    const FtpServer server;
    server.serve(goApp);
    // Moved to its upload name by a link and an unlink, on a file system that renames no other way, and left between.
    const std::pair<QString, QString> names[] = {{"a.tmp", "23400001.tmp"}, {"23400009.tmp", "23400002.tmp"}};
    // In the first pair the second name is the one the next number gives, so the rename meets its
    // own file. In the second pair both names look like upload names.
    for (const auto& [listed, upload] : names) {
        addReceipts({listed});
        const QString first = installation.path("utok/" + listed);
        const QString second = installation.path("utok/" + upload);
        // Both names now lead to the same file, and deleting one leaves the other in utok.
        ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
        if (!showsAsOneFile(first, second))
            GTEST_SKIP() << "the file system tells no second name";
        // The server is kept for both pairs, so deliveries are counted from what it already holds.
        const qsizetype sentBefore = server.files().size();
        ftpsend(goApp);
        EXPECT_THAT(waiting(), IsEmpty()) << listed.toStdString();
        ASSERT_EQ(server.files().size(), sentBefore + 1) << listed.toStdString();
        EXPECT_EQ(server.read(server.files().last()), "ID_" + listed.toLatin1() + "\nST_\xF8\n");
    }
}

} // namespace
} // namespace tambu::test
