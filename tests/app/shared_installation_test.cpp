#include "admin/deletion.h"
#include "admin/merge.h"
#include "admin/settlement_actions.h"
#include "control/run/automatic_run.h"
#include "control/run/import_lock.h"
#include "database/schema.h"
#include "exchange/sending.h"
#include "frame/error_handler.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/lock_file.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/old_versions.h"
#include "support/settlement_files.h"

#include <QProcess>

// Each thing that two workstations must agree on, once. It is meant for scripts/file-server, where every step meets
// the server's locks and the workstations' caches.

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int invoices = 3;

int count(const Workstation& user, const std::string& rows)
{
    return user.db().value<int>("SELECT count(*) FROM " + rows);
}

void readFile(const Installation& installation, Workstation& user, int firstInvoice = 0)
{
    installation.write("inn/oppgjør.txt", bytesOf(fileOfInvoices(firstInvoice, invoices)));
    user.ui.answers = {true, false}; // to go on, and not to register the new department's dates
    tamb4200(user.goApp, {.respons = [](auto&&...) { return true; }, .ftpsend = [](auto&) {}});
}

QString lastShown(Workstation& user)
{
    const QStringList shown = user.ui.takeShown();
    return shown.value(shown.size() - 1);
}

/// The parameter is the second user's workstation; the first has number 0.
class SharedInstallation : public testing::TestWithParam<int> {
protected:
    const Installation here;
    const Installation there = here.seenFrom(GetParam());
};

INSTANTIATE_TEST_SUITE_P(SecondUser, SharedInstallation, testing::Values(1, 0),
                         [](const auto& instance) { return instance.param == 0 ? "OnTheSameMount" : "OnAnother"; });

TEST_P(SharedInstallation, OneImportsAtATimeAndAKilledRunBlocksNobody)
{
    Environment importer = testEnvironment();
    importer.loginName = "IMP1234";
    ChildProcess run([&] {
        Workstation first(here, Edition::LocalOffice, importer);
        const auto lock = enerett(first.goApp);
        here.write("importing", "");
        ::pause();
    });
    ASSERT_TRUE(eventually([&] { return here.files({}).contains("importing"); }));

    Workstation second(there, Edition::LocalOffice);
    readFile(there, second);
    EXPECT_THAT(lastShown(second), HasText("Brukerident: IMP1234"));
    EXPECT_EQ(count(second, "regning"), 0);

    run.kill();
    readFile(there, second);
    EXPECT_EQ(count(second, "regning WHERE godkjent"), invoices);
    EXPECT_THAT(here.files("inn"), IsEmpty());
    EXPECT_THAT(here.files("innbu"), ElementsAre("oppgjør.txt"));

    Workstation first(here, Edition::LocalOffice, importer);
    for (Workstation* user : {&first, &second, &second, &first})
        EXPECT_TRUE(enerett(user->goApp)) << lastShown(*user).toStdString();
}

TEST_P(SharedInstallation, AChosenSettlementIsNeitherChosenSentNorDeletedByAnother)
{
    Workstation first(here, Edition::Workshop);
    Workstation second(there, Edition::Workshop);
    const auto send = [](Workstation& user) {
        return sendSettlements(user.goApp, {1}, {"SERTIFIKAT", "hemmelig"}, {});
    };
    const auto deleteAll = [](Workstation& user) {
        user.now = user.now.addYears(20);
        user.ui.answers = {true};
        deletePeriod(user.goApp, {.period = "202502", .includesOlder = true});
        user.now = user.now.addYears(-20);
        return lastShown(user);
    };
    readFile(here, first);

    ASSERT_TRUE(chooseSettlement(first.goApp, 1));
    EXPECT_FALSE(chooseSettlement(second.goApp, 1));
    EXPECT_EQ(send(second), 0);
    EXPECT_EQ(send(first), 1);
    expectSoundSendFiles(there, second.db());
    EXPECT_EQ(deleteAll(second), "Kunne ikke fjerne oppgjør da andre bruker databasen");

    EXPECT_EQ(deleteAll(first), "1 oppgjør for oppgitt periode fjernet.");
    EXPECT_FALSE(second.goApp.locks().lockSettlement(1)) << "the table lock took the chooser's hold with it";
    EXPECT_TRUE(second.goApp.locks().lockSettlement(2));
    EXPECT_EQ(count(second, "regning"), 0);
}

TEST_P(SharedInstallation, UpgradeAndReindexingNeedTheDatabaseAloneAndThenLetTheOtherIn)
{
    {
        Workstation first(here, Edition::HeadOffice);
        readFile(here, first);
        downgrade(here, 26);
        Workstation refused(there, Edition::HeadOffice);
        EXPECT_THAT(lastShown(refused), HasText("må være alene"));
    }
    Workstation second(there, Edition::HeadOffice);
    ASSERT_TRUE(second.goApp.hasStarted());
    {
        const Workstation first(here, Edition::HeadOffice);
        second.goApp.Reindekser();
        EXPECT_THAT(lastShown(second), HasText("Du må være eneste bruker"));
        // Something for the packing to give back, so that the file shrinks.
        first.db().execute("INSERT INTO logg (kommentar) VALUES (hex(zeroblob(200000)))");
        first.db().execute("DELETE FROM logg");
    }
    second.goApp.Reindekser();
    EXPECT_THAT(second.ui.shown, ElementsAre("Databasene er nå reindeksert"));

    const Workstation first(here, Edition::HeadOffice);
    EXPECT_EQ(readOppsett(first.db()).dbversjon, schemaVersion);
    EXPECT_EQ(count(first, "regning"), invoices);
}

TEST_P(SharedInstallation, WhatOneRepairsAndMergesTheOtherSees)
{
    const Installation source;
    for (const Installation* installation : {&here, &source}) {
        Workstation user(*installation, Edition::Workshop);
        readFile(*installation, user, installation == &here ? 0 : 100);
    }
    here.write("data/TAMBU.db", here.read("data/TAMBU.db") + "rest");

    ScriptedUi ui;
    ui.answers = {true, true};
    TAMBUApp second(Edition::Workshop, ui, testEnvironment());
    const WorkingDirectory forTheErrorLog(there.path());
    second.Init(there.iniPath());
    EXPECT_THAT(ui.shown.last(), HasText("har korrigert tabell"));

    const Workstation first(here, Edition::Workshop);
    ui.path = source.seenFrom(GetParam()).path("data");
    fusjon(second);
    EXPECT_EQ(count(first, "regning"), 2 * invoices);
    expectSoundDatabase(first.db());
}

// The sqlite3 shell opens the database on the other workstation while the repair begins, as a backup would: once
// reading, which the repair must wait for or leave alone, and once between two reads.
TEST_P(SharedInstallation, ARepairKeepsTheDatabaseThatAnotherHasOpen)
{
    {
        Workstation user(here, Edition::Workshop);
        readFile(here, user);
    }
    ASSERT_TRUE(appendToFile(here.path("data/TAMBU.db"), "rest"));
    const QByteArray damaged = here.read("data/TAMBU.db");
    const WorkingDirectory forTheErrorLog(here.path());
    for (const bool reading : {true, false}) {
        QProcess shell;
        const auto hold = [&] {
            shell.start("sqlite3", {there.path("data/TAMBU.db")});
            shell.write(QString("%1SELECT count(*) FROM regning;\n.system touch '%2'\n")
                            .arg(reading ? "BEGIN;" : "", there.path("holding"))
                            .toUtf8());
            ASSERT_TRUE(shell.waitForBytesWritten());
            ASSERT_TRUE(eventually([&] { return here.files({}).contains("holding"); }));
        };
        ScriptedUi ui;
        ui.answers = {true};
        ui.onProgress = [&](const QString&) {
            if (shell.state() == QProcess::NotRunning)
                hold();
        };
        try {
            TAMBUApp(Edition::Workshop, ui, testEnvironment()).Init(here.iniPath());
        } catch (const ProgramAborted&) {
        }
        EXPECT_THAT(ui.shown.value(1), HasText(reading ? "klarer ikke å korrigere" : "har korrigert tabell"));
        EXPECT_TRUE(here.files("data").contains("TAMBU.db")) << reading;
        shell.closeWriteChannel();
        EXPECT_TRUE(shell.state() == QProcess::NotRunning || shell.waitForFinished(60'000));
        removeFile(here.path("holding"));
        EXPECT_TRUE(here.files("data").contains("TAMBU.db")) << reading;
        EXPECT_TRUE(!reading || here.read("data/TAMBU.db") == damaged);
    }
    const Workstation next(there, Edition::Workshop);
    EXPECT_THAT(next.ui.shown, IsEmpty());
    EXPECT_EQ(count(next, "regning"), invoices);
    expectSoundDatabase(next.db());
}

// A program on the other workstation holds the earlier file open, as a spreadsheet program holds an export.
TEST_P(SharedInstallation, AFileWrittenWholeTakesThePlaceOfOneThatAnotherHoldsOpen)
{
    const QString source = here.path("utskrift/kilde.csv");
    ASSERT_TRUE(saveFile(source, "copied"));
    for (const bool copied : {false, true}) {
        const QString path = here.path("utskrift/liste.csv");
        ASSERT_TRUE(saveFile(path, "earlier"));
        QProcess holder;
        holder.setStandardInputFile(there.path("utskrift/liste.csv"));
        holder.start("sleep", {"600"});
        ASSERT_TRUE(holder.waitForStarted());

        EXPECT_TRUE(copied ? copyFile(source, path) : saveFile(path, "written")) << copied;
        holder.kill();
        holder.waitForFinished();
        // The other workstation may answer from what it held for a moment, and the earlier file that it held stays
        // listed under its hidden name until it has let go of it.
        EXPECT_TRUE(eventually([&] { return there.read("utskrift/liste.csv") == (copied ? "copied" : "written"); }));
        EXPECT_TRUE(eventually([&] { return here.files("utskrift") == QStringList{"kilde.csv", "liste.csv"}; }));
    }
}

TEST_P(SharedInstallation, OneWhoIsAtWorkUndoesWhatAKilledOneHadHalfWritten)
{
    Workstation second(there, Edition::Workshop, withRealWaits());
    readFile(there, second);
    const auto isWhole = [&] { return count(second, "regning WHERE sumrefusjon > 0") == invoices; };

    ChildProcess killed([&] {
        const Workstation first(here, Edition::Workshop, withRealWaits());
        first.goApp.locks().lockSettlement(1).keep();
        here.write("dying", "");
        dieWhileWriting(first.db(), "UPDATE regning SET sumrefusjon = 0");
    });
    // Reading to the last moment, so that this workstation remembers that there was no journal.
    ASSERT_TRUE(eventually([&] { return isWhole() && there.files({}).contains("dying"); }));
    ASSERT_EQ(killed.wait(), ChildProcess::Ending::Killed);

    EXPECT_TRUE(isWhole());
    EXPECT_TRUE(chooseSettlement(second.goApp, 1));
    readFile(there, second, 100);
    for (const Installation* installation : {&here, &there}) {
        const Workstation next(*installation, Edition::Workshop, withRealWaits());
        EXPECT_THAT(next.ui.shown, IsEmpty());
        EXPECT_EQ(count(next, "regning WHERE godkjent"), 2 * invoices);
        expectSoundDatabase(next.db());
    }
}

// The holder on the first workstation, a second one as the parameter says, and a third on a workstation of its own.
TEST_P(SharedInstallation, ALockThatIsRefusedTakesNothingFromItsHolder)
{
    const auto open = [](const Installation& installation) {
        return std::make_unique<LockFile>(installation.path("test.lck"), LockFile::Access::Create);
    };
    auto holder = open(here);
    const auto second = open(there);
    const auto third = open(here.seenFrom(2));
    const LockFile::Range alone = {5};
    const LockFile::Range shared = {6};
    ASSERT_TRUE(holder->lock(alone, {}));
    ASSERT_TRUE(holder->lock(shared, {}, LockFile::Mode::Shared));

    EXPECT_FALSE(second->lock(alone, {}));
    EXPECT_FALSE(second->lock(shared, {}));
    EXPECT_TRUE(second->lock(shared, {}, LockFile::Mode::Shared));
    holder->unlock(shared);
    for (const LockFile::Range range : {alone, shared})
        EXPECT_FALSE(third->lock(range, {})) << range.start;

    // Samba may keep a shared lock that was given back while another handle from the same workstation held it, for as
    // long as the handle stays open.
    holder.reset();
    second->unlock(shared);
    for (const LockFile::Range range : {alone, shared})
        EXPECT_TRUE(third->lock(range, {})) << range.start;
}

// Each way in which the holder lets a file go, while the other has it open and waits for it.
TEST_P(SharedInstallation, AFileThatAnotherHasTakenAndLetGoIsNotTakenAgain)
{
    for (const bool moved : {true, false}) {
        here.write("inn/a.qdx", "SA");
        std::optional<FileClaim> holder = FileClaim::take(here.path("inn/a.qdx"));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(FileClaim::take(there.path("inn/a.qdx")));
        LockFile waiting(there.path("inn/a.qdx"), LockFile::Access::ReadWrite);
        ASSERT_TRUE(waiting.isStillNamed(there.path("inn/a.qdx")));

        ASSERT_TRUE(moved ? moveFile(here.path("inn/a.qdx"), here.path("innbu/a.qdx"))
                          : removeFile(here.path("inn/a.qdx")));
        holder.reset();
        ASSERT_TRUE(waiting.lock({std::int64_t{1} << 40}, {}));
        EXPECT_FALSE(waiting.isStillNamed(there.path("inn/a.qdx"))) << moved;
        EXPECT_FALSE(FileClaim::take(there.path("inn/a.qdx"))) << moved;
        ASSERT_TRUE(!moved || removeFile(here.path("innbu/a.qdx")));
    }
}

} // namespace
} // namespace tambu::test
