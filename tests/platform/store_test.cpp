/*
 * Tries the SQLite store, the lock file and the file claim on real files, also where a process
 * dies, stops or is refused at a chosen moment. Where two workstations are needed, a child process
 * plays one of them and opens the files for itself. The child, or a trap on a file call, brings
 * the files into the state in question, and the test then checks what the next one to open them
 * finds. Small marker files and polling keep the two in step.
 */
#include "platform/store.h"

#include "database/system_rows.h"
#include "platform/conditions.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

// Members are destroyed in reverse order, so the store is closed before its directory is removed.
// The characters ?, # and % have a meaning in an SQLite URI, and a name passed on as one without
// escaping would lead to another file.
struct StoreTest : testing::Test {
    StoreTest() { db.execute(tableSql<Logg>().create); }

    QTemporaryDir directory;
    Store db{directory.filePath("a ?#%.db"), Store::Access::Create};
};

TEST_F(StoreTest, RowsAreStoredCutAndUnpaddedWithEmptyDatesAsNull)
{
    // The limit of 50 counts characters and not bytes, as 50 ø take 100 bytes in UTF-8. The year
    // 987 is stored with four digits, which keeps dates in order when they are compared as text.
    db.insert(Logg{.dato = QDate(987, 6, 5), .sign = "BLÅ  ", .kommentar = QString(60, u'ø')});
    // A row of nothing but defaults has to read back equal to a default Logg, with the NULL date
    // as an empty one.
    db.execute("INSERT INTO logg DEFAULT VALUES");

    EXPECT_THAT(db.query<QString>("SELECT quote(dato) || quote(sign) || length(kommentar) FROM logg"),
                ElementsAre("'0987-06-05''BLÅ'50", "NULL''0"));
    EXPECT_THAT(db.select<Logg>(""),
                ElementsAre(Logg{.dato = QDate(987, 6, 5), .sign = "BLÅ", .kommentar = QString(50, u'ø')}, Logg()));
}

TEST_F(StoreTest, ATransactionThatThrowsLeavesNothingAndANestedOneIsPartOfIt)
{
    // The inner transaction has ended without error when the bad statement throws. Had it
    // committed by itself, its row would still be there and the count would be 1.
    const auto work = [&] {
        db.transaction([&] { db.insert(Logg()); });
        db.execute("no statement");
    };
    EXPECT_THROW(db.transaction(work), Failure);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 0);
}

TEST_F(StoreTest, ManyRowsAreStoredInTheirOrderOrNotAtAll)
{
    std::vector<Logg> rows;
    // Two full groups and three rows over, so that both whole groups and a remainder are stored.
    for (int number = 0; number < 2 * static_cast<int>(TableSql::rowsInGroup) + 3; ++number)
        rows.push_back({.kommentar = QString::number(number), .lopenr = number});
    db.execute("CREATE UNIQUE INDEX once ON logg (lopenr)");
    db.insertAll(rows);
    EXPECT_EQ(db.select<Logg>("ORDER BY rowid"), rows);

    db.execute("DELETE FROM logg");
    // This row is in the second group and takes the number of the very first row, which the unique
    // index refuses. By then the first group has been inserted, so a count of 0 shows that the
    // groups share one transaction.
    rows.at(TableSql::rowsInGroup + 5).lopenr = 0;
    EXPECT_THROW(db.insertAll(rows), Failure);
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 0);
}

TEST_F(StoreTest, APrefixIsMatchedAsItself)
{
    // Both % and _ are wildcards in LIKE. Unescaped, the prefix 10% would find "100" as well.
    for (const char* comment : {"10%", "100", "10%Ø", "1_%"})
        db.insert(Logg{.kommentar = comment});
    Conditions conditions;
    conditions.beginsWith("kommentar", "10%");
    EXPECT_THAT(db.query<QString>("SELECT kommentar FROM logg " + conditions.where(), conditions.values()),
                ElementsAre("10%", "10%Ø"));
}

// As when a file server hands over a journal that is being deleted, which it then takes from the directory.
TEST_F(StoreTest, ATransactionWhoseJournalIsNoLongerWhereItsNameSaysIsNotCommitted)
{
    // One row fits in the cache, so the database file is still unwritten when the journal goes.
    // The commit can therefore be refused with nothing to restore.
    const auto work = [&] {
        db.insert(Logg{.lopenr = 1});
        ASSERT_TRUE(QFile::remove(directory.filePath("a ?#%.db-journal")));
    };
    EXPECT_THROW(db.transaction(work), Failure);
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 0);

    // The same store must be usable after the refusal. A sum of 2 and not 3 shows that the first
    // row did not come along with this commit.
    db.transaction([&] { db.insert(Logg{.lopenr = 2}); });
    EXPECT_EQ(db.value<int>("SELECT sum(lopenr) FROM logg"), 2);
    EXPECT_EQ(db.value<QString>("PRAGMA integrity_check"), "ok");
}

// Once seen there, it is needed only until the database is written; a commit that finds it gone at the end is done.
TEST_F(StoreTest, ACommitIsDoneThoughItsJournalIsGoneOnceTheDatabaseIsWritten)
{
    // With one page of cache, 2000 rows of 50 characters each, some 100 kB, spill into the
    // database file while the transaction is open.
    db.executeAlone("PRAGMA cache_size = 1");
    db.transaction([&] {
        // More than the cache holds, so the journal is synced and the database written before the commit.
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO logg (lopenr, kommentar) SELECT i, hex(zeroblob(25)) FROM n");
        ASSERT_TRUE(QFile::remove(directory.filePath("a ?#%.db-journal")));
    });
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 2000);
}

// A holder may keep the database for seconds while a file server lets go of a dead workstation's journal. Who waits
// for it must not give up before, however short its own wait.
TEST_F(StoreTest, OneWhoWaitsOutlastsAHolderThatTheServerKeeps)
{
    using namespace std::chrono_literals;
    const QString path = directory.filePath("a ?#%.db");
    ChildProcess holder([&] {
        // An SQLite connection must not be carried across a fork, so the child opens its own.
        Store theirs(path, Store::Access::ReadWrite);
        theirs.transaction([&] {
            theirs.execute("INSERT INTO logg (lopenr) VALUES (1)");
            // Made after the insert, so when the test sees this file the row is written but not
            // committed.
            EXPECT_TRUE(createNewFile(directory.filePath("holding")));
            std::this_thread::sleep_for(1500ms);
        });
    });
    ASSERT_TRUE(eventually([&] { return fileExists(directory.filePath("holding")); }));

    // The wait asked for is 5 ms and the holder sleeps for 1500 ms. Reading 1, not 0 or a failure,
    // shows that the reader stayed until the commit.
    Store ours(path, Store::Access::ReadWrite, 5ms);
    EXPECT_EQ(ours.value<int>("SELECT count(*) FROM logg"), 1);
    EXPECT_TRUE(holder.succeeded());
}

TEST(Store, AKilledCommitToTwoFilesIsUndoneAlsoUnderAnotherPath)
{
    const QTemporaryDir root;
    // Creates both files the first time and opens what is there the next. Opening is what sets off
    // the recovery, so the same function serves the child and the test.
    const auto open = [&](const QString& directory) {
        auto db = std::make_unique<Store>(root.filePath(directory + "/a.db"), Store::Access::Create);
        db->attach(root.filePath(directory + "/b.db"), "b", Store::Access::Create);
        return db;
    };
    QDir(root.path()).mkdir("theirs");
    ChildProcess([&] {
        const auto db = open("theirs");
        db->execute("CREATE TABLE main.first AS SELECT 1 AS n");
        db->execute("CREATE TABLE b.second AS SELECT 1 AS n");
        // It dies on the second file, when the first has been written.
        const FullDisk disk(100'000);
        // Writing past the size limit raises SIGXFSZ. Turning it into SIGKILL ends the process in
        // the middle of the write, with no chance to roll back or remove its journals.
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        db->transaction([&] {
            db->execute("UPDATE first SET n = 2");
            db->execute("UPDATE second SET n = zeroblob(200000)");
        });
    }).wait();
    // SQLite notes the full path of the joining file in each journal, and takes a journal whose
    // joining file is missing as belonging to a finished commit. After the rename that path leads
    // nowhere, yet both files must be rolled back.
    ASSERT_TRUE(QDir(root.path()).rename("theirs", "ours"));
    const QDir ours(root.filePath("ours"));
    ASSERT_EQ(ours.entryList(QDir::Files).size(), 5) << "two files, their journals, and the one that joins those";

    // The first file had its 2 written before the child died, so a 1 there shows that it was
    // undone along with the second.
    EXPECT_THAT(open("ours")->query<int>("SELECT n FROM first UNION ALL SELECT n FROM second"), ElementsAre(1, 1));
    EXPECT_THAT(ours.entryList({"*"}, QDir::Files, QDir::Name), ElementsAre("a.db", "b.db"));
}

TEST(Store, ThatCannotOpenItsFileForWritingSaysWhyAndOpensItWhenTheFaultHasPassed)
{
    const QTemporaryDir directory;
    const QString path = directory.filePath("a.db");
    Store(path, Store::Access::Create).execute(tableSql<Logg>().create);
    // Gives the number and text of the failure, or an empty string when the file opens.
    const auto refusal = [&] {
        try {
            Store db(path, Store::Access::ReadWrite);
            return QString();
        } catch (const Failure& failure) {
            return QString::number(failure.number()) + u' ' + failure.message();
        }
    };

    // The trap goes off once, so the first attempt fails with EIO and the second opens the file
    // with nothing changed in between.
    failAt(FileOperation::Open, "a.db", EIO);
    EXPECT_EQ(refusal(), "1 Filen kan ikke åpnes for skriving (en forbigående feil)");
    EXPECT_EQ(refusal(), "");
    ASSERT_EQ(::chmod(QFile::encodeName(directory.path()).constData(), 0770), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0440), 0);
    // Permission bits do not hold root back, so the refusal has to be tried as an ordinary user.
    const OrdinaryUser ordinary(directory.path());
    EXPECT_EQ(refusal(), "1705 Ingen skriverettighet til databasen (Permission denied)");
    EXPECT_NO_THROW(Store(path, Store::Access::ReadOnly).value<int>("SELECT count(*) FROM logg"));
}

TEST(LockFile, RefusesWhatAnSmbServerWouldGetWrong)
{
    const QTemporaryDir root;
    LockFile file(root.filePath("a.lck"), LockFile::Access::Create);
    // A range is a start and a length: this one covers bytes 10 to 14.
    ASSERT_TRUE(file.lock({10, 5}, {}, LockFile::Mode::Shared));
    EXPECT_THROW(std::ignore = file.lock({10, 5}, {}), std::logic_error);
    // Bytes 14 to 18 share byte 14 with the range already held. Even two shared locks of one
    // holder may not overlap.
    EXPECT_THROW(std::ignore = file.lock({14, 5}, {}, LockFile::Mode::Shared), std::logic_error);
    // A range is given back just as it was taken: neither a part of it, as here, nor two
    // neighbours in one call, as at the end.
    EXPECT_THROW(file.unlock({10, 4}), std::logic_error);
    EXPECT_TRUE(file.lock({15, 5}, {}));
    EXPECT_THROW(file.unlock({10, 10}), std::logic_error);
}

/// Where the tests run against a file server, a directory on the first workstation's mount.
QString onFirstMount(const QString& name)
{
    // The variable holds mounts separated by spaces. Without it the tests use the local temporary
    // directory.
    const QString mount = qEnvironmentVariable("TAMBU_MOUNTS").section(u' ', 0, 0, QString::SectionSkipEmpty);
    return QDir(mount.isEmpty() ? QDir::tempPath() : mount).filePath(name);
}

TEST(FileClaim, OneHolderAtATimeAndNoneForAFileThatHasGoneOrIsReplaced)
{
    const QTemporaryDir root;
    const QString path = root.filePath("a.qdx");
    ASSERT_TRUE(saveFile(path, "SA"));

    std::optional<FileClaim> first = FileClaim::take(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(FileClaim::take(path)) << "held by another";
    // Destroying the claim is what gives it back, so it has to be reset before the name is claimed
    // again.
    first.reset();
    first = FileClaim::take(path);
    ASSERT_TRUE(first) << "given back";
    ASSERT_TRUE(saveFile(root.filePath("source"), "SA_1"));
    // The file is filled in place and not replaced by another, so the claim on it still keeps
    // others out.
    ASSERT_TRUE(fillFile(root.filePath("source"), path));
    EXPECT_EQ(readFile(path, 10), "SA_1");
    EXPECT_FALSE(FileClaim::take(path)) << "the claim stays with a file that is filled";
    {
        // The source has four bytes and there is room for two. The target must end up empty, as
        // half a text could be taken for a whole one.
        const FullDisk disk(2);
        EXPECT_FALSE(fillFile(root.filePath("source"), path));
    }
    EXPECT_EQ(readFile(path, 10), "") << "no part is left";

    // What the holder does with it while another is opening it.
    LockFile waiting(path, LockFile::Access::ReadWrite);
    ASSERT_TRUE(moveFile(path, root.filePath("moved.qdx")));
    ASSERT_TRUE(saveFile(path, "SA"));
    first.reset();
    // The open handle follows the file that was moved. A lock on it would say nothing about the
    // new file that now has the name.
    EXPECT_FALSE(waiting.isStillNamed(path)) << "another file under the name";
    EXPECT_TRUE(FileClaim::take(path)) << "which is free to take";
    ASSERT_TRUE(removeFile(path));
    EXPECT_FALSE(FileClaim::take(path));
}

TEST(FileClaim, IsRefusedWhereTheFileWasReplacedUnderItsNameBeforeItWasLocked)
{
    const QTemporaryDir root(onFirstMount("claim-XXXXXX"));
    const QString path = root.filePath("a.ok1");
    const QString pidFile = root.filePath("taker");
    ASSERT_TRUE(saveFile(path, "old"));
    ChildProcess taker([&] {
        ASSERT_TRUE(saveFile(pidFile, QByteArray::number(::getpid())));
        // Stops the taker when it has the old file open but has not locked it. The process id is
        // saved first, as a stopped process could not tell it.
        stopAt(FileOperation::Open, "a.ok1", Moment::After);
        EXPECT_FALSE(FileClaim::take(path)) << "a claim of the file that has moved away, under the name of another";
    });
    // The holder moves its file away and lets go, and a new one arrives, while the taker has opened the old one.
    ASSERT_TRUE(eventually([&] {
        const std::optional<QByteArray> pid = readFile(pidFile, 20);
        const std::optional<QByteArray> state = pid ? readFile("/proc/" + *pid + "/stat", 1000) : std::nullopt;
        // In /proc the state follows the command name in parentheses, and T means stopped by a
        // signal.
        return state && state->contains(") T ");
    }));
    {
        // The claim ends with this block, before the taker is woken. The taker then finds the old
        // file free to lock, and must notice that the name now belongs to another file.
        const std::optional<FileClaim> holder = FileClaim::take(path);
        ASSERT_TRUE(holder && moveFile(path, root.filePath("moved.ok1")) && saveFile(path, "new"));
    }
    ::kill(readFile(pidFile, 20).value().toInt(), SIGCONT);
    EXPECT_TRUE(taker.succeeded());
}

TEST(FileClaim, FinishesAMoveThatADeadWorkstationLeftBetweenItsLinkAndItsUnlink)
{
    const QTemporaryDir root(onFirstMount("claim-XXXXXX"));
    QDir(root.path()).mkdir("innbu");
    const QString path = root.filePath("a.txt");
    const QString target = root.filePath("innbu/a.txt");
    const QString elsewhere = root.filePath("copy.txt");
    // Clears away what the last case left and makes the file anew. A second name is a hard link to
    // it, which is how the files stand when a move has linked the target but not yet unlinked the
    // source.
    const auto leave = [&](const QString& secondName) {
        QFile::remove(path);
        QFile::remove(target);
        QFile::remove(elsewhere);
        ASSERT_TRUE(saveFile(path, "SA"));
        if (!secondName.isEmpty()) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(secondName).constData()), 0);
        }
    };
    // The first target lies in a directory that does not exist, so a target that is missing must
    // not end the search.
    const QStringList movedTo = {root.filePath("innfeil/a.txt"), target};

    leave(target);
    // An unfinished move is recognised by two names for one file. Where the file system does not
    // show that, there is nothing to test.
    if (!showsAsOneFile(path, target))
        GTEST_SKIP() << "the file system tells no second name";
    // No claim is given, since finishing the move takes the file away from this name.
    EXPECT_FALSE(FileClaim::take(path, movedTo));
    EXPECT_FALSE(QFile::exists(path)) << "the move is finished";
    EXPECT_EQ(readFile(target, 10), "SA");

    leave(target);
    {
        // With the claim held, the same two names mean a move in progress, which others must leave
        // alone.
        const std::optional<FileClaim> mover = FileClaim::take(path);
        EXPECT_FALSE(FileClaim::take(path, movedTo));
    }
    EXPECT_TRUE(QFile::exists(path) && QFile::exists(target)) << "a live workstation's move is its own";

    // The second name is not among the targets, so the link is no sign of a move and the file can
    // be claimed as usual.
    leave(elsewhere);
    EXPECT_TRUE(FileClaim::take(path, movedTo)) << "a link that the program did not make";
    EXPECT_TRUE(QFile::exists(path) && QFile::exists(elsewhere));

    leave({});
    // Same name and same text, but a file of its own. Taking it for a finished move would delete a
    // file that had not been moved.
    ASSERT_TRUE(saveFile(target, "SA"));
    EXPECT_TRUE(FileClaim::take(path, movedTo)) << "another file of the same name";
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
} // namespace tambu::test
