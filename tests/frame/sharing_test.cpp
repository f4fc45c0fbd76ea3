/*
 * Lets two workstations use one installation at once, in separate processes or side by side, and
 * checks that counters, database writes and record locks hold up between them. Where the order of
 * steps matters, one side writes a marker file into the installation and the other polls for it
 * with eventually(), so that neither relies on timing. Tests in which both sides use the database
 * at once start their workstations with withRealWaits().
 */
#include "frame/counters.h"
#include "frame/logs.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/workstation.h"

#include <set>
#include <thread>

namespace tambu::test {
namespace {

using namespace std::chrono_literals;

TEST(Sharing, TwoProcessesNeverDrawTheSameId)
{
    const Installation installation;
    const auto draw = [&](const QString& file) {
        Workstation user(installation, Edition::Workshop, withRealWaits());
        QByteArray ids;
        for (int i = 0; i < 1000; ++i)
            ids += QByteArray::number(nyoppgid(user.goApp)) + ' ';
        installation.write(file, ids);
    };
    ChildProcess first([&] { draw("first"); });
    ChildProcess second([&] { draw("second"); });
    ASSERT_TRUE(first.succeeded());
    ASSERT_TRUE(second.succeeded());

    std::set<int> ids;
    // Each id is followed by a space, so without trimmed() the last piece would be empty, read as
    // 0, and spoil both checks below. The set drops duplicates: one id drawn twice would leave
    // 1999.
    for (const QByteArray& id : (installation.read("first") + installation.read("second")).trimmed().split(' '))
        ids.insert(id.toInt());
    EXPECT_EQ(ids.size(), 2000U);
    EXPECT_EQ(*ids.begin(), 1);
}

TEST(Sharing, AReadInSlicesLetsAWriterIn)
{
    const Installation installation;
    ChildProcess writer([&] {
        const Workstation user(installation, Edition::Workshop, withRealWaits());
        installation.write("started", "");
        // Holds the insert back until the reader is inside its slices; a row written earlier would
        // prove nothing.
        ASSERT_TRUE(eventually([&] { return fileExists(installation.path("reading")); }));
        user.db().insert(Logg());
    });
    ASSERT_TRUE(eventually([&] { return fileExists(installation.path("started")); }));

    const Workstation user(installation, Edition::Workshop, withRealWaits());
    // The read ends when it sees the writer's row, so a lock held throughout would keep the writer
    // out and let eventually() run out.
    user.db().inSlices([&] {
        installation.write("reading", "");
        EXPECT_TRUE(eventually([&] { return user.db().value<bool>("SELECT 1 FROM logg"); }));
    });
    EXPECT_TRUE(writer.succeeded());
}

TEST(Sharing, ARowLockIsFreeAtOnceWhenItsHolderIsKilled)
{
    const Installation installation;
    ChildProcess holder([&] {
        const Workstation user(installation, Edition::Workshop);
        // Without keep() the returned lock would end with this statement.
        user.goApp.locks().lockSettlement(7).keep();
        installation.write("locked", "");
        std::this_thread::sleep_for(2min);
    });
    ASSERT_TRUE(eventually([&] { return fileExists(installation.path("locked")); }));

    const Workstation user(installation, Edition::Workshop);
    EXPECT_FALSE(user.goApp.locks().lockSettlement(7));
    EXPECT_FALSE(user.goApp.locks().openExclusively());
    holder.kill();
    EXPECT_TRUE(user.goApp.locks().lockSettlementIfFree(7));
    EXPECT_TRUE(user.goApp.locks().openExclusively());
}

TEST(Sharing, OneWhoWritesWithoutPauseDoesNotStarveAnother)
{
    const Installation installation;
    const ChildProcess busy([&] {
        Workstation user(installation, Edition::Workshop, withRealWaits());
        installation.write("busy", "");
        for (;;) {
            user.db().transaction([&] {
                loggpgm(user.goApp, {"travel"});
                // Sleeping inside the transaction keeps the database locked for nearly the whole
                // loop, which leaves the other workstation just the short gap between two rounds.
                std::this_thread::sleep_for(50ms);
            });
        }
    });
    ASSERT_TRUE(eventually([&] { return fileExists(installation.path("busy")); }));

    Workstation user(installation, Edition::Workshop, withRealWaits());
    const auto rowsOfTheBusyOne = [&] {
        return user.db().value<int>("SELECT count(*) FROM logg WHERE kategori = 'travel'");
    };
    const int before = rowsOfTheBusyOne();
    for (int i = 0; i < 20; ++i) {
        loggpgm(user.goApp, {"rolig"});
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_THAT(user.ui.errors, testing::IsEmpty());
    // Shows that the busy process went on writing meanwhile; otherwise the absence of errors would
    // say nothing about sharing.
    EXPECT_GT(rowsOfTheBusyOne(), before);
}

TEST(Sharing, ALockThatWasHeldBeforeStaysAfterAnInnerOneOrTheTableLock)
{
    const Installation installation;
    const Workstation first(installation, Edition::Workshop);
    const Workstation second(installation, Edition::Workshop);
    RecordLocks& mine = first.goApp.locks();
    RecordLocks& theirs = second.goApp.locks();

    mine.lockSettlement(5).keep();
    EXPECT_TRUE(mine.lockSettlement(5));
    EXPECT_FALSE(theirs.lockAllSettlements());
    EXPECT_TRUE(mine.lockSettlement(4)) << "a refused table lock holds nothing";
    {
        const RecordLock table = mine.lockAllSettlements();
        EXPECT_TRUE(mine.lockSettlement(6));
        EXPECT_FALSE(theirs.lockSettlement(6));
    }
    EXPECT_TRUE(theirs.lockSettlement(4));
    // The inner lock on 5 and the table lock have both ended by now, yet the kept lock must still
    // stand. Settlement 4 was locked by a temporary and is free again.
    EXPECT_FALSE(theirs.lockSettlement(5));
    EXPECT_TRUE(theirs.lockSettlement(9'999'999));
    mine.releaseAll();
    EXPECT_TRUE(theirs.lockAllSettlements());
}

} // namespace
} // namespace tambu::test
