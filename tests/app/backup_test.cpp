#include "control/automatic_run.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/settlement_files.h"

#include <QProcess>
#include <QTemporaryDir>

// The backup and the restore as the README gives them, with Debian's sqlite3 shell.

namespace tambu::test {
namespace {

using testing::IsEmpty;

constexpr int invoices = 3;

class BackupAndRestore : public testing::Test {
protected:
    void readFile(Workstation& user, int firstInvoice) const
    {
        installation.write("inn/oppgjør.txt", bytesOf(fileOfInvoices(firstInvoice, invoices)));
        user.ui.answers = {true, false}; // to go on, and not to register the new department's dates
        tamb4200(user.goApp, {});
    }

    /// The shell, working on one of the databases with the copy's path for %1.
    void start(QProcess& sqlite, const QString& database, const QString& command) const
    {
        sqlite.start("sqlite3",
                     {"-cmd", ".timeout 10000", installation.path("data/" + database), command.arg(safe(database))});
    }

    /// Its exit status; what it said is in `m_errors`.
    int finish(QProcess& sqlite)
    {
        EXPECT_TRUE(sqlite.waitForFinished(60'000));
        m_errors = sqlite.readAllStandardError();
        return sqlite.exitStatus() == QProcess::NormalExit ? sqlite.exitCode() : -1;
    }

    void forEach(const QString& command)
    {
        for (const QString database : {"TAMBU.db", "poststed.db", "trkontor.db"}) {
            QProcess sqlite;
            start(sqlite, database, command);
            ASSERT_EQ(finish(sqlite), 0) << m_errors.toStdString();
        }
    }

    QString safe(const QString& database) const { return m_safe.filePath(database); }

    static int count(const Workstation& user, const std::string& rows)
    {
        return user.db().value<int>("SELECT count(*) FROM " + rows);
    }

    const Installation installation;
    QString m_errors;

private:
    QTemporaryDir m_safe;
};

TEST_F(BackupAndRestore, TheCopyComesBackWholeAfterAWriterWasKilled)
{
    {
        Workstation user(installation, Edition::Workshop);
        readFile(user, 0);
        forEach(".backup '%1'"); // while a user is in the program
        readFile(user, 100);
    }
    ChildProcess writer([&] {
        const Workstation user(installation, Edition::Workshop);
        dieWhileWriting(user.db(), "UPDATE regning SET sumrefusjon = 0", [&] {
            installation.write("writing", "");
            ::pause();
        });
    });
    ASSERT_TRUE(eventually([&] { return installation.files({}).contains("writing"); }));

    QProcess first;
    start(first, "TAMBU.db", ".restore '%1'");
    EXPECT_FALSE(first.waitForFinished(1000)) << "it waits for the transaction to end";
    ASSERT_EQ(writer.kill(), ChildProcess::Ending::Killed);
    EXPECT_EQ(finish(first), 0) << m_errors.toStdString();

    forEach(".restore '%1'");
    EXPECT_THAT(installation.files("data").filter("-journal"), IsEmpty());
    const Workstation next(installation, Edition::Workshop);
    EXPECT_THAT(next.ui.shown, IsEmpty());
    EXPECT_EQ(count(next, "regning WHERE sumrefusjon > 0"), invoices);
    EXPECT_EQ(count(next, "regning"), invoices);
    expectSoundDatabase(next.db());
}

} // namespace
} // namespace tambu::test
