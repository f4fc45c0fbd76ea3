#include "app/wiring.h"
#include "control/run/automatic_run.h"
#include "exchange/sending.h"
#include "platform/files.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/settlement_files.h"

// A workstation that dies at any moment of a sending leaves, once the next one has started, the settlement either
// shown as sent and out in its one send file, or not sent and with no file out; and the password in no other file.

namespace tambu::test {
namespace {

const EdiCredentials testCredentials{"SERTIFIKAT", "hemmelig"};

/// Where the EDI program has put the files that it took from the output directory.
const QString taken = "tatt";

/// A settlement that was sent, and whose file the EDI program has taken, and one of another department with the same
/// number, which wants the name of that file for its own.
struct SecondSending {
    SecondSending()
    {
        for (const int department : {1, 2}) {
            SettlementFile file = fileOfInvoices(10 * department, 2);
            file.oppgjoer.avdelingsnr = zeroFilled(department, 5);
            installation.write("inn/" + file.oppgjoer.avdelingsnr, bytesOf(file));
        }
        user.ui.answers = {true};
        tamb4200(user.goApp, {});
        first = idOf("00001");
        again = idOf("00002");
        EXPECT_EQ(sendSettlements(user.goApp, {first}, testCredentials, {}), 1);
        EXPECT_TRUE(makeDirectory(installation.path(taken)));
        EXPECT_TRUE(renameFile(installation.path("ut/250201A.qdx"), installation.path(taken + "/250201A.qdx")));
    }

    int idOf(const char* avdelingsnr) const
    {
        return user.db().value<int>("SELECT oppgjoerid FROM oppgjoer WHERE avdelingsnr = ?", avdelingsnr);
    }
    void sendAgain(Workstation& sender) const { sendSettlements(sender.goApp, {again}, testCredentials, {}); }
    QString sendtstatus() const { return findOppgjoer(user.db(), again).value().sendtstatus; }
    QStringList sendFiles() const { return installation.files("ut"); }

    Installation installation;
    Workstation user{installation, Edition::Workshop};
    int first = 0;
    int again = 0;
};

struct Kill {
    const char* moment;
    FileOperation operation;
    const char* pattern;
    Moment when;
    int skip; ///< below 0, counted from the last such operation of the sending
    bool sent;
};

// The temporary copy is removed once when the writing begins, and again once it has been copied into the reserved
// name; it is opened once to be written and once to be copied.
const Kill kills[] = {
    {"before the temporary copy is written", FileOperation::Open, "/tmpu", Moment::Before, 0, false},
    {"before the copy into the reserved name", FileOperation::Open, "/tmpu", Moment::Before, 1, false},
    {"after the copy, with the temporary copy there", FileOperation::Unlink, "/tmpu", Moment::Before, 1, false},
    {"after the copy", FileOperation::Unlink, "/tmpu", Moment::After, 1, false},
    {"after the commit", FileOperation::Unlink, "TAMBU.db-journal", Moment::After, -1, true},
    {"before the rename", FileOperation::Rename, ".qd0", Moment::Before, 0, true},
    {"after the rename", FileOperation::Rename, ".qd0", Moment::After, 0, true},
};

/// How many operations of the kind an undisturbed sending makes.
int operationsOfASending(const Kill& kill)
{
    const SecondSending desk;
    Workstation sender(desk.installation, Edition::Workshop);
    countFrom(kill.operation, kill.pattern);
    desk.sendAgain(sender);
    const int seen = operationsSeen();
    countFrom(kill.operation, "\n"); // counts nothing from here on
    return seen;
}

TEST(KilledSending, LeavesTheSettlementSentInOneFileOrNotSentWithNone)
{
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.moment);
        const SecondSending desk;
        const int skip = kill.skip >= 0 ? kill.skip : operationsOfASending(kill) + kill.skip;
        ChildProcess dying([&] {
            Workstation sender(desk.installation, Edition::Workshop);
            dieAt(kill.operation, kill.pattern, kill.when, skip);
            desk.sendAgain(sender);
        });
        ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed);

        Workstation next(desk.installation.seenFrom(1), Edition::Workshop);
        runStepsBeforeMenu(next.goApp);

        EXPECT_EQ(desk.sendtstatus(), kill.sent ? "X" : "");
        EXPECT_EQ(desk.sendFiles(), kill.sent ? QStringList{"250201A.qdx"} : QStringList());
        expectSoundSendFiles(desk.installation, next.db(), taken);
        const QStringList handedOver = {taken + "/250201A.qdx", "ut/250201A.qdx"};
        EXPECT_EQ(filesHolding(desk.installation, testCredentials.password.toLatin1()),
                  handedOver.mid(0, kill.sent ? 2 : 1));

        // Nothing is left that keeps a settlement that did not go out from going now.
        EXPECT_EQ(sendSettlements(next.goApp, {desk.again}, testCredentials, {}), kill.sent ? 0 : 1);
        EXPECT_EQ(desk.sendFiles().size(), 1);
    }
}

} // namespace
} // namespace tambu::test
