/*
 * Puts several programs to work on one shared database at the same time, once in ordinary use and
 * once while they are being killed. In the first test child processes run rounds of import,
 * sending, crediting and search until a shared deadline, and the parent then compares counters,
 * rows and files with each other. In the second, writers draw numbers from one counter in large
 * transactions, and each checks what the commit before its own left behind. The parent kills and
 * restarts them in turn and follows progress through the same counter.
 */
#include "admin/settlement_actions.h"
#include "control/credit/crediting.h"
#include "control/run/automatic_run.h"
#include "exchange/sending.h"
#include "frame/counters.h"
#include "frame/error_handler.h"
#include "invoices/invoice_search.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/settlement_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>

#include <list>
#include <thread>

namespace tambu::test {
namespace {

constexpr int clerks = 8;
// At least two are needed, since a sent settlement gets its invoices 1 and 2 credited.
constexpr int invoicesInFile = 5;
/// A department has a hundred numbers for a month, and the clerks move on before they have used them up.
constexpr int roundsInDepartment = 4;

/// One clerk's round, from the start of the program to its end. All the clerks' files ask for the same number, and
/// their credit notes meet in the same settlement. Any error dialog, such as for a busy database, fails the test.
class Round : Workstation {
public:
    // No two files share an invoice: clerk 3 in round 2 starts at (2 * 8 + 3) * 5 = 95, and clerk
    // 4 at 100.
    Round(const Installation& installation, int clerk, int round)
        : Workstation(installation, Edition::Workshop, withRealWaits())
        , m_installation(installation)
        , m_inbox("inn" + QString::number(clerk))
        , m_file(fileOfInvoices((round * clerks + clerk) * invoicesInFile, invoicesInFile))
    {
        EXPECT_THAT(ui.shown, testing::IsEmpty());
        m_file.oppgjoer.avdelingsnr = zeroFilled(1 + round / roundsInDepartment, 5);
    }

    void work()
    {
        const int id = import();
        ASSERT_TRUE(chooseSettlement(goApp, id));
        tamb4250(goApp, id);
        // A credit settlement that waits must go first, and may have been begun by anyone at any moment.
        bool isSent = send(id);
        for (int tries = 0; !isSent && tries < 3; ++tries) {
            sendCreditSettlement();
            isSent = send(id);
        }
        // A round that never got its settlement sent is still valid, but credits nothing. The
        // final count of notes therefore builds on sent settlements, not on rounds.
        if (isSent) {
            credit(id, 1);
            credit(id, 2);
            sendCreditSettlement();
        }
        search(id);
        goApp.Avslutt();
    }

private:
    int import()
    {
        // From the second round on the directory exists and mkdir returns false, which does no
        // harm.
        QDir(m_installation.path()).mkdir(m_inbox);
        goApp.DirInn = m_installation.path(m_inbox);
        m_installation.write(m_inbox + u'/' + m_file.oppgjoer.regnfra, bytesOf(m_file));
        ui.answers = {true};
        tamb4200(goApp, {});
        return db().value<int>("SELECT oppgjoerid FROM oppgjoer WHERE regnfra = ?", m_file.oppgjoer.regnfra);
    }

    /// The receipt follows at once.
    bool send(int id)
    {
        if (sendSettlements(goApp, {id}, {"SERTIFIKAT", "hemmelig"}, {}) == 0)
            return false;
        changeSettlement(goApp, id,
                         [&] { db().execute("UPDATE oppgjoer SET sendtstatus = 'XXXXX' WHERE oppgjoerid = ?", id); });
        return true;
    }

    void credit(int id, int lopenr)
    {
        // Chosen anew each time, because sendCreditSettlement releases all locks.
        ASSERT_TRUE(chooseSettlement(goApp, id));
        const CreditResult result = krediter(goApp, id, lopenr);
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.text, "");
    }

    void sendCreditSettlement()
    {
        const int id = db().value<int>("SELECT oppgjoerid FROM oppgjoer WHERE kreditnota AND sendtstatus = ''"
                                       " AND avdelingsnr = ?",
                                       m_file.oppgjoer.avdelingsnr);
        // The status is read again once the settlement is chosen, as another clerk may have sent
        // it between the query and the choice.
        if (id > 0 && chooseSettlement(goApp, id) && findOppgjoer(db(), id).value().sendtstatus.isEmpty()) {
            tamb4250(goApp, id);
            send(id);
        }
        goApp.locks().releaseAll();
    }

    void search(int id)
    {
        // The search finds the other clerks' invoices too, so only hits in this round's own
        // settlement are counted.
        const auto hits = searchInvoices(db(), {.etternavn = "TESTPERSON", .onlyApproved = true}).hits;
        EXPECT_EQ(std::ranges::count(hits, id, &Hit::oppgjoerid), invoicesInFile);
    }

    const Installation& m_installation;
    QString m_inbox;
    SettlementFile m_file;
};

/// TAMBU_BUSY_SECONDS makes it last longer.
void workSideBySide(const Installation& installation)
{
    // An unset variable gives 0 and thus five seconds. Round 0 runs even if the time is already
    // up, so there are at least as many rounds as clerks.
    const QDeadlineTimer end(std::chrono::seconds(std::max(qEnvironmentVariableIntValue("TAMBU_BUSY_SECONDS"), 5)));
    std::list<ChildProcess> processes;
    for (int clerk = 0; clerk < clerks; ++clerk) {
        processes.emplace_back([&] {
            const Installation ownView = installation.seenFrom(clerk);
            for (int round = 0; round == 0 || !end.hasExpired(); ++round)
                Round(ownView, clerk, round).work();
        });
    }
    for (ChildProcess& process : processes)
        EXPECT_TRUE(process.succeeded());
}

TEST(SeveralWorkstations, EightAtOnceLoseNothingAndNumberNothingTwice)
{
    const Installation installation;
    // The counter starts at 0 so that it can be compared with the number of numbered settlements
    // at the end. This temporary workstation is gone before the clerks start.
    Workstation(installation, Edition::Workshop).db().execute("UPDATE oppsett SET faktauto = 3, pafaktnr = 0");

    workSideBySide(installation);

    Workstation user(installation, Edition::Workshop);
    Store& db = user.db();
    const auto count = [&](const std::string& rows) { return db.value<int>("SELECT count(*) FROM " + rows); };
    expectSoundDatabase(db);
    expectSoundSendFiles(installation, db);

    const int rounds = count("loggbruk WHERE funksjon = 'PAVSLUTT'");
    EXPECT_GE(rounds, clerks);
    EXPECT_EQ(count("oppgjoer WHERE kontrollert AND NOT kreditnota"), rounds);
    EXPECT_EQ(installation.files("innbu").size(), rounds);
    EXPECT_EQ(readOppsett(db).oppgjoerid, count("oppgjoer"));
    EXPECT_EQ(readOppsett(db).pafaktnr, count("oppgjoer WHERE fakturanr <> ''"));
    EXPECT_EQ(installation.files("ut").size(), count("oppgjoer WHERE sendtstatus <> ''"));

    // Credit notes from the last rounds may still lie in settlements that nobody has controlled,
    // and the count below takes only approved notes.
    for (const int id : db.query<int>("SELECT oppgjoerid FROM oppgjoer WHERE NOT kontrollert"))
        tamb4250(user.goApp, id);
    const int notes = 2 * count("oppgjoer WHERE sendtstatus <> '' AND NOT kreditnota");
    EXPECT_GT(notes, 0);
    EXPECT_EQ(count("regning WHERE kreditnota AND godkjent"), notes);
    EXPECT_EQ(count("regning WHERE kreditert"), notes);
    EXPECT_EQ(count("kredit"), notes);
    std::cout << rounds << " rounds, " << installation.files("ut").size() << " files sent, " << notes << " credits\n";
}

/// Changes that belong together and are larger than the cache, so that a kill mostly leaves the file half written.
void writeUntilKilled(const Installation& installation)
{
    Workstation user(installation, Edition::Workshop, withRealWaits());
    ASSERT_THAT(user.ui.shown, testing::IsEmpty());
    Store& db = user.db();
    db.executeAlone("PRAGMA cache_size = 1");
    for (int drawn = 0; !testing::Test::HasFailure();) {
        db.transaction([&] {
            // The number is drawn inside the transaction, so a killed writer's draw is undone with
            // the rest, and drawn - 1 is always the latest commit, whoever made it.
            const int before = std::exchange(drawn, nyoppgid(user.goApp));
            EXPECT_GT(drawn, before) << "a commit was lost";
            // Each commit stamps all rows with its number and keeps the last 20. When 25 is drawn,
            // 20 rows must carry 24; when 5 is drawn, 4 rows must carry 4. A half-undone
            // transaction would break the count.
            EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg WHERE oppgjoerid = ?", drawn - 1),
                      std::min(drawn - 1, 20));
            // For 25 this removes rows up to 5 and leaves 6 to 24, which with the new row makes
            // 20.
            db.execute("DELETE FROM logg WHERE lopenr <= ?", drawn - 20);
            db.execute("INSERT INTO logg (lopenr, kommentar) VALUES (?, hex(zeroblob(?)))", drawn, 1000 + drawn);
            db.execute("UPDATE logg SET oppgjoerid = ?", drawn);
        });
    }
}

// TAMBU_KILLS sets the number of kills.
TEST(SeveralWorkstations, WorkOnWhileOneAfterAnotherIsKilled)
{
    constexpr int writers = 4;
    const Installation installation;
    const Workstation observer(installation, Edition::Workshop, withRealWaits());
    const auto commits = [&] { return readOppsett(observer.db()).oppgjoerid; };
    std::array<std::optional<ChildProcess>, writers> processes;
    const auto start = [&](int writer) { // two on each mount
        processes.at(writer).emplace([&] { writeUntilKilled(installation.seenFrom(1 + writer / 2)); });
    };
    for (int writer = 0; writer < writers; ++writer)
        start(writer);

    const int wanted = std::max(qEnvironmentVariableIntValue("TAMBU_KILLS"), 12);
    for (int kills = 0; kills < wanted && !HasFailure(); ++kills) {
        const int before = commits();
        // Four further commits show that the survivors got past whatever the last kill left
        // behind.
        ASSERT_TRUE(eventually([&] { return commits() >= before + writers; })) << "all work has stopped";
        // A random wait below 50 milliseconds lets the kill strike at varying points of a
        // transaction.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(50'000)));
        // A writer that had stopped by itself after a failed check would not end as Killed, so its
        // failure shows here.
        EXPECT_EQ(processes.at(kills % writers)->kill(), ChildProcess::Ending::Killed);
        start(kills % writers);
    }
    // Every slot was refilled after its kill, so four writers remain, which gives 12 + 4 = 16
    // kills by default.
    for (auto& process : processes)
        EXPECT_EQ(process->kill(), ChildProcess::Ending::Killed);

    EXPECT_THAT(observer.db().query<QString>("PRAGMA integrity_check"), testing::ElementsAre("ok"));
    std::cout << commits() << " commits, " << wanted + writers << " kills\n";
}

} // namespace
} // namespace tambu::test
