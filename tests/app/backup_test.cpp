#include "control/run/automatic_run.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/settlement_files.h"

#include <QProcess>
#include <QTemporaryDir>

// The backup and the restore as the installation guide gives them, with Debian's sqlite3 shell: the copy taken from a
// workstation, and put back on the file server itself, since the shell cannot write through an SMB client.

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

    /// The shell, working on one of the databases in the base directory with the copy's path for %1.
    void start(QProcess& sqlite, const QString& base, const QString& database, const QString& command) const
    {
        sqlite.start("sqlite3", {"-cmd", ".timeout 10000", base + "/data/" + database, command.arg(safe(database))});
    }

    /// Its exit status; what it said is in `m_errors`.
    int finish(QProcess& sqlite)
    {
        EXPECT_TRUE(sqlite.waitForFinished(60'000));
        m_errors = sqlite.readAllStandardError();
        return sqlite.exitStatus() == QProcess::NormalExit ? sqlite.exitCode() : -1;
    }

    void forEach(const QString& base, const QString& command)
    {
        for (const QString database : {"TAMBU.db", "poststed.db", "trkontor.db"}) {
            QProcess sqlite;
            start(sqlite, base, database, command);
            ASSERT_EQ(finish(sqlite), 0) << m_errors.toStdString();
        }
    }

    QString safe(const QString& database) const { return m_safe.filePath(database); }

    static int count(const Workstation& user, const std::string& rows)
    {
        return user.db().value<int>("SELECT count(*) FROM " + rows);
    }

    const Installation installation;
    /// Where a workstation of its own, and no program, takes the copy.
    const QString there = installation.seenFrom(1).path();
    QString m_errors;

private:
    QTemporaryDir m_safe;
};

TEST_F(BackupAndRestore, ACopyWaitsForAWriterAndHoldsWhatItCommitted)
{
    ChildProcess writer([&] {
        const Workstation user(installation, Edition::Workshop);
        user.db().transaction([&] {
            user.db().execute("UPDATE oppsett SET tknavn = 'Nord'");
            installation.write("writing", "");
            ASSERT_TRUE(eventually([&] { return installation.files({}).contains("go on"); }));
        });
    });
    ASSERT_TRUE(eventually([&] { return installation.files({}).contains("writing"); }));

    QProcess backup;
    start(backup, there, "TAMBU.db", ".backup '%1'");
    EXPECT_FALSE(backup.waitForFinished(1000)) << "it waits for the transaction to end";
    installation.write("go on", "");
    EXPECT_EQ(finish(backup), 0) << m_errors.toStdString();
    EXPECT_TRUE(writer.succeeded());
    EXPECT_EQ(Store(safe("TAMBU.db"), Store::Access::ReadOnly).value<QString>("SELECT tknavn FROM oppsett"), "Nord");
}

TEST_F(BackupAndRestore, TheCopyComesBackWholeAfterAWriterWasKilled)
{
    {
        Workstation user(installation, Edition::Workshop);
        readFile(user, 0);
        forEach(there, ".backup '%1'"); // while a user is in the program
        readFile(user, 100);
    }
    ChildProcess([&] {
        const Workstation user(installation, Edition::Workshop);
        dieWhileWriting(user.db(), "UPDATE regning SET sumrefusjon = 0");
    }).wait();
    ASSERT_THAT(installation.files("data"), testing::Contains("TAMBU.db-journal"));

    forEach(installation.onServer(), ".restore '%1'");
    EXPECT_THAT(installation.files("data").filter("-journal"), IsEmpty());
    const Workstation next(installation, Edition::Workshop);
    EXPECT_THAT(next.ui.shown, IsEmpty());
    EXPECT_EQ(count(next, "regning WHERE sumrefusjon > 0"), invoices);
    EXPECT_EQ(count(next, "regning"), invoices);
    expectSoundDatabase(next.db());
}

} // namespace
} // namespace tambu::test
