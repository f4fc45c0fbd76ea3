#include "admin/merge.h"
#include "app/wiring.h"
#include "control/run/automatic_run.h"
#include "database/schema.h"
#include "exchange/sending.h"
#include "frame/error_handler.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/full_disk.h"
#include "support/old_versions.h"
#include "support/settlement_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <filesystem>
#include <set>
#include <thread>

namespace tambu::test {
namespace {

using std::chrono::nanoseconds;
using testing::IsEmpty;

constexpr int settlements = 3;
constexpr int invoicesEach = 40;

int count(Store& db, const std::string& rows)
{
    return db.value<int>("SELECT count(*) FROM " + rows);
}

void putFiles(const Installation& installation, int firstInvoice = 0)
{
    for (int i = 0; i < settlements; ++i) {
        SettlementFile file = fileOfInvoices(firstInvoice + i * invoicesEach, invoicesEach);
        file.oppgjoer.oppgjoernr = "2025020" + QString::number(i + 1);
        installation.write("inn/" + file.oppgjoer.regnfra, bytesOf(file));
    }
}

void addControlledSettlements(const Installation& installation, int firstInvoice = 0)
{
    putFiles(installation, firstInvoice);
    Workstation user(installation, Edition::Workshop);
    user.ui.answers = {true};
    tamb4200(user.goApp, {});
}

/// Something that a workshop does, and that can be cut short and begun again.
struct Job {
    virtual ~Job() = default;

    /// Nothing, where the start is the job.
    virtual void work(TAMBUApp&) const {}
    virtual bool isDone(Store& db) const = 0;
    virtual void expectNothingHalfDone(Store&, const ScriptedUi&) const {}

    Installation installation;
    bool isPartOfStart = false;
    QStringList directories = {"data"}; ///< those that it uses
    QString success;                    ///< its closing message
};

struct Importing : Job {
    Importing()
    {
        directories += {"inn", "innbu"};
        putFiles(installation);
    }

    /// The next run finishes what the one that died had stored: it files the file and controls the settlement.
    void work(TAMBUApp& goApp) const override { tamb4200(goApp, {}); }

    /// Each file read once.
    bool isDone(Store& db) const override
    {
        return count(db, "oppgjoer") == settlements
            && count(db, "oppgjoer WHERE kontrollert AND antallavvist = 0") == settlements;
    }

    void expectNothingHalfDone(Store& db, const ScriptedUi&) const override
    {
        EXPECT_EQ(count(db, "oppgjoer WHERE antallregn <> " + std::to_string(invoicesEach)), 0);
        const QStringList read = installation.files("innbu");
        EXPECT_EQ(installation.files("inn").size() + read.size(), settlements);
        for (const QString& name : read)
            EXPECT_TRUE(db.value<bool>("SELECT 1 FROM oppgjoer WHERE regnfra = ?", name)) << name.toStdString();
    }
};

struct Sending : Job {
    Sending()
    {
        directories += {"ut", "temp"};
        success = "3 oppgjørskrav er sendt til HUX";
        addControlledSettlements(installation);
        executeAll(installation.path("data/TAMBU.db"), "UPDATE oppsett SET faktauto = 3");
    }

    void work(TAMBUApp& goApp) const override
    {
        const auto unsent = goApp.db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE sendtstatus = ''");
        sendSettlements(goApp, unsent, {"SERTIFIKAT", "hemmelig"}, {});
    }

    bool isDone(Store& db) const override { return count(db, "oppgjoer WHERE sendtstatus = 'X'") == settlements; }

    void expectNothingHalfDone(Store& db, const ScriptedUi& ui) const override
    {
        EXPECT_EQ(readOppsett(db).pafaktnr, count(db, "oppgjoer WHERE fakturanr <> ''"));
        for (const QString& message : ui.shown.filter("er sendt til HUX"))
            EXPECT_EQ(message.left(1).toInt(), count(db, "oppgjoer WHERE sendtstatus = 'X'"));
    }
};

struct Merging : Job {
    Merging()
    {
        success = "Fusjonering av TAMBU-databaser er gjennomført. Status: ok";
        addControlledSettlements(installation);
        addControlledSettlements(other, 500);
    }

    void work(TAMBUApp& goApp) const override
    {
        static_cast<ScriptedUi&>(goApp.ui()).path = other.path("data");
        fusjon(goApp);
    }

    bool isDone(Store& db) const override { return count(db, "oppgjoer") == 2 * settlements; }

    void expectNothingHalfDone(Store& db, const ScriptedUi&) const override
    {
        EXPECT_THAT(count(db, "oppgjoer"), testing::AnyOf(settlements, 2 * settlements));
    }

    Installation other;
};

/// From a version so old that the upgrade writes to all three files.
struct Upgrading : Job {
    Upgrading()
    {
        isPartOfStart = true;
        addControlledSettlements(installation);
        downgrade(installation, 16);
    }

    bool isDone(Store& db) const override
    {
        return readOppsett(db).dbversjon == schemaVersion && count(db, "varelinj") == settlements * invoicesEach
            && count(db, "poststed WHERE poststed = 'GAMMEL'") == 1 && count(db, "trkontor") == 1;
    }
};

/// A user who agrees to everything, and meets every error in the same way.
ScriptedUi& agreeing(ScriptedUi& ui, std::optional<ErrorChoice> choice = {})
{
    ui.answers.assign(10, true);
    if (choice)
        ui.errorChoices.assign(100, *choice);
    return ui;
}

template <class SomeJob>
class Faults : public testing::Test {
protected:
    Faults() { copyTree(job.installation.path(), m_outset.path()); }

    /// Starts the program on the installation as it was at the outset, and calls `atOutset` as the job begins.
    void perform(ScriptedUi& ui, const std::function<void()>& atOutset) const
    {
        removeTree(job.installation.path());
        copyTree(m_outset.path(), job.installation.path());
        try {
            TAMBUApp goApp(Edition::Workshop, ui, environment());
            if (job.isPartOfStart)
                atOutset();
            goApp.Init(job.installation.iniPath());
            if (!job.isPartOfStart) {
                atOutset();
                attempt(goApp, [&] { job.work(goApp); });
            }
        } catch (const ProgramAborted&) {
            // As the main program ends.
        }
    }

    /// The next start, on another workstation, works, finds nothing half done, and can finish the job. Returns whether
    /// it was done already.
    bool expectRecovery(const ScriptedUi& disturbed) const
    {
        ScriptedUi ui;
        TAMBUApp goApp(Edition::Workshop, agreeing(ui), environment());
        goApp.Init(job.installation.seenFrom(1).iniPath());
        EXPECT_TRUE(goApp.hasStarted());
        if (!goApp.hasStarted())
            return false;
        runStepsBeforeMenu(goApp);
        Store& db = goApp.db();
        expectSoundDatabase(db);
        expectSoundSendFiles(job.installation, db);
        job.expectNothingHalfDone(db, disturbed);
        if (job.isDone(db))
            return true;

        EXPECT_FALSE(disturbed.shown.contains(job.success));
        job.work(goApp);
        EXPECT_TRUE(job.isDone(db)) << ui.shown.join(u'\n').toStdString();
        expectSoundDatabase(db);
        return false;
    }

    /// For a fault that the program lives through: the job is done, or the user has been told that it is not.
    void expectHonestyAndRecovery(const ScriptedUi& disturbed, const ScriptedUi& undisturbed) const
    {
        const bool wasTold = !disturbed.errors.isEmpty() || disturbed.shown != undisturbed.shown;
        EXPECT_TRUE(expectRecovery(disturbed) || wasTold);
    }

    const SomeJob job;

private:
    static Environment environment()
    {
        Environment fixed = testEnvironment();
        fixed.clock = [] { return QDateTime(testDay, QTime(10, 30)); };
        return fixed;
    }

    /// On SMB a file that a killed process had open, and that has been deleted since, keeps its directory a moment.
    static void removeTree(const QString& path)
    {
        std::error_code error;
        for (const QDeadlineTimer deadline(std::chrono::seconds(10));
             std::filesystem::remove_all(path.toStdString(), error) == static_cast<std::uintmax_t>(-1);) {
            ASSERT_FALSE(deadline.hasExpired()) << error.message();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static void copyTree(const QString& from, const QString& to)
    {
        std::filesystem::copy(from.toStdString(), to.toStdString(), std::filesystem::copy_options::recursive);
    }

    QTemporaryDir m_outset;
};

using Jobs = testing::Types<Importing, Sending, Merging, Upgrading>;
TYPED_TEST_SUITE(Faults, Jobs);

void dieAfter(nanoseconds delay)
{
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    const itimerspec once = {{}, {delay.count() / std::nano::den, delay.count() % std::nano::den}};
    timer_t timer = {};
    ASSERT_EQ(::timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
    ASSERT_EQ(::timer_settime(timer, 0, &once, nullptr), 0);
}

// TAMBU_KILLS sets the number of kills for each job.
TYPED_TEST(Faults, KilledAtRandomMoments)
{
    ScriptedUi undisturbed;
    QElapsedTimer timer;
    this->perform(agreeing(undisturbed), [&] { timer.start(); });
    qint64 span = timer.nsecsElapsed();
    ASSERT_TRUE(this->expectRecovery(undisturbed));

    const int wanted = std::max(qEnvironmentVariableIntValue("TAMBU_KILLS"), 4);
    for (int kills = 0; kills < wanted && !this->HasFailure();) {
        const nanoseconds delay(1 + QRandomGenerator::global()->bounded(span));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " ns");
        ScriptedUi ui;
        const auto ending = ChildProcess([&] { this->perform(agreeing(ui), [&] { dieAfter(delay); }); }).wait();
        ASSERT_NE(ending, ChildProcess::Ending::Failed);
        // The span follows the job's length as the load on the machine changes, and stays a little beyond its end.
        if (ending == ChildProcess::Ending::Killed) {
            ++kills;
            span += span / 20;
            this->expectRecovery(ui);
        } else {
            span -= span / 4;
        }
    }
}

TYPED_TEST(Faults, TheDiskFillsUp)
{
    ScriptedUi undisturbed;
    const auto databaseSize = [&] { return this->job.installation.read("data/TAMBU.db").size(); };
    const qint64 before = databaseSize();
    this->perform(agreeing(undisturbed), [] {});
    const qint64 after = databaseSize();

    // No room at all; none for a journal; none for the first, the middle and the last of the new pages.
    const std::set<qint64> rooms = {0, 10'000, before, (before + after) / 2, after - 1};
    for (const qint64 room : rooms) {
        const ErrorChoice choice = room == before ? ErrorChoice::Abort : ErrorChoice::Ignore;
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        ScriptedUi ui;
        {
            std::optional<FullDisk> disk;
            this->perform(agreeing(ui, choice), [&] { disk.emplace(room); });
        }
        EXPECT_TRUE(room > 0 || !ui.errors.isEmpty() || ui.shown != undisturbed.shown);
        this->expectHonestyAndRecovery(ui, undisturbed);
    }
}

TYPED_TEST(Faults, ADirectoryIsTakenAway)
{
    ScriptedUi undisturbed;
    int signsOfLife = 0;
    this->perform(agreeing(undisturbed), [&] { undisturbed.onProgress = [&](const QString&) { ++signsOfLife; }; });

    QDir base(this->job.installation.path());
    for (const QString& directory : this->job.directories) {
        for (const int moment : {0, signsOfLife / 2}) {
            SCOPED_TRACE(directory.toStdString() + " at sign of life " + std::to_string(moment));
            ScriptedUi ui;
            int left = moment;
            const auto takeAway = [&](const QString&) { EXPECT_TRUE(left-- != 0 || base.rename(directory, "away")); };
            this->perform(agreeing(ui, ErrorChoice::Ignore), [&] { ui.onProgress = takeAway; });
            ASSERT_TRUE(base.rename("away", directory));
            this->expectHonestyAndRecovery(ui, undisturbed);
        }
    }
}

} // namespace
} // namespace tambu::test
