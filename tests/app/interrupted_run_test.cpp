#include "app/wiring.h"
#include "control/run/automatic_run.h"
#include "exchange/office_receipt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/ftp_server.h"
#include "support/full_disk.h"
#include "support/settlement_files.h"

#include <QDir>
#include <QRegularExpression>

#include <map>

// A workstation that dies at any moment of an automatic run, once it has stored something, leaves work that the next
// run finishes, once: each file is read once and filed, its settlement controlled, and at the local office answered
// once, at the agency. Each print that an unbroken run makes is made whole, by the one or the other. A run whose
// receipts or prints cannot be written leaves them to the next run in the same way.

namespace tambu::test {
namespace {

using testing::IsEmpty;

const QStringList numbers = {"20250201", "20250202"};
/// A file whose settlement gets no number, and so is stored nowhere, but is answered all the same.
const QString withoutNumber = "UTENNR";

struct Stop {
    const char* what;
    FileOperation operation;
    QString pattern;
    Moment moment;
    bool asOnNfs = false;          ///< which gives a new name by a link and an unlink
    bool ofTheLocalOffice = false; ///< which alone writes receipts
};

// Each transaction ends with the deletion of its journal, so the first two stops fall on every commit of the run.
const Stop stops[] = {
    {"as a transaction commits", FileOperation::Unlink, "TAMBU.db-journal", Moment::Before},
    {"after a transaction", FileOperation::Unlink, "TAMBU.db-journal", Moment::After},
    {"as a file is filed", FileOperation::Rename, "inn/", Moment::Before},
    {"after a file is filed", FileOperation::Rename, "inn/", Moment::After},
    {"as a receipt gets its name", FileOperation::Rename, ".tm0", Moment::Before, false, true},
    {"after a receipt got its name", FileOperation::Rename, ".tm0", Moment::After, false, true},
    {"between the link and the unlink of a filing", FileOperation::Link, "inn/", Moment::After, true},
    {"between the link and the unlink of a receipt's name", FileOperation::Link, ".tm0", Moment::After, true, true},
    {"as a print is begun", FileOperation::Open, "utskrift/.", Moment::After},
    {"as a print gets its name", FileOperation::Rename, "utskrift/", Moment::Before},
    {"after a print got its name", FileOperation::Rename, "utskrift/", Moment::After},
    {"between the link and the unlink of a print's name", FileOperation::Link, "utskrift/", Moment::After, true},
};

class InterruptedWork {
public:
    explicit InterruptedWork(Edition edition)
        : m_edition(edition)
    {
        if (edition == Edition::LocalOffice)
            m_agency.emplace();
        Workstation(installation, edition)
            .db()
            .execute("UPDATE oppsett SET autolist = 1, autorapp = 1, autosamleregn = 1, autoregn = 1");
        for (int n = 0; n < numbers.size(); ++n) {
            SettlementFile file = fileOfInvoices(10 * n, 3);
            file.oppgjoer.oppgjoernr = numbers[n];
            installation.write("inn/" + numbers[n], bytesOf(file));
        }
        SettlementFile file = fileOfInvoices(20, 1);
        file.oppgjoer.oppgjoernr = "2025";
        installation.write("inn/" + withoutNumber, bytesOf(file));
    }

    /// Nothing when the run was not killed, having got beyond the stop.
    bool runUntil(const Stop& stop, int skip) const
    {
        ChildProcess dying([&] {
            Workstation user(installation, m_edition);
            if (stop.asOnNfs)
                renameAsNfsDoes();
            dieAt(stop.operation, stop.pattern, stop.moment, skip);
            run(user);
        });
        return dying.wait() == ChildProcess::Ending::Killed;
    }

    void runUnbroken() const
    {
        Workstation user(installation, m_edition);
        run(user);
    }

    /// Returns what the user was told. Each failure that the run reports is ignored.
    QStringList runWithFault(const std::function<void(RunHooks&)>& fault) const
    {
        Workstation user(installation, m_edition);
        user.ui.errorChoices.assign(10, ErrorChoice::Ignore);
        run(user, fault);
        return user.ui.shown + user.ui.errors;
    }

    /// The run that finishes a settlement lists it in its report.
    void runAgain() const
    {
        Workstation user(installation, m_edition);
        const std::vector<QString> unfinished =
            user.db().query<QString>("SELECT oppgjoernr FROM oppgjoer WHERE innstatus IN (?, ?)",
                                     readingStage::toBackup, readingStage::toErrors);
        run(user);
        EXPECT_THAT(user.ui.errors, IsEmpty());
        QStringList reported;
        for (const Report& report : user.ui.printed) {
            if (report.layout == "tamr4200")
                reported += std::get<Report::Listing>(report.blocks.at(0)).lines;
        }
        for (const QString& number : unfinished)
            EXPECT_THAT(reported, testing::Contains(HasText(" " + number + " "))) << number.toStdString();
    }

    void expectEachFileReadOnceAndFinished() const
    {
        Workstation observer(installation, m_edition);
        Store& db = observer.db();
        EXPECT_EQ(db.query<QString>("SELECT substr(oppgjoernr, 1, 8) FROM oppgjoer WHERE NOT ugyldig AND kontrollert"
                                    " AND antallavvist = 0 AND innstatus = 0 ORDER BY 1"),
                  std::vector<QString>(numbers.begin(), numbers.end()));
        EXPECT_EQ(db.value<int>("SELECT count(*) FROM oppgjoer"), numbers.size());
        EXPECT_THAT(installation.files("inn"), IsEmpty());
        EXPECT_EQ(installation.files("innbu"), numbers);
        EXPECT_EQ(installation.files("innfeil"), QStringList{withoutNumber});
        expectSoundDatabase(db);
        if (m_edition == Edition::LocalOffice) {
            EXPECT_EQ(receiptsAtTheAgency(), (std::map<QString, int>{{"2025", 1}, {numbers[0], 1}, {numbers[1], 1}}));
            EXPECT_THAT(installation.files("utok"), IsEmpty());
        }
    }

    /// How many PDFs of each layout there are.
    std::map<QString, int> prints() const
    {
        std::map<QString, int> counts;
        for (const QString& name : installation.files("utskrift"))
            ++counts[name.section(u'_', 0, 0)];
        return counts;
    }

    /// As many as an unbroken run makes, or more, each of them whole, and no draft.
    void expectThePrintsOf(const std::map<QString, int>& unbroken) const
    {
        const std::map<QString, int> made = prints();
        for (const auto& [layout, count] : unbroken)
            EXPECT_GE(made.contains(layout) ? made.at(layout) : 0, count) << layout.toStdString();
        for (const QString& name : installation.files("utskrift"))
            EXPECT_TRUE(installation.read("utskrift/" + name).trimmed().endsWith("%%EOF")) << name.toStdString();
        EXPECT_THAT(QDir(installation.path("utskrift")).entryList(QDir::Files | QDir::Hidden),
                    testing::ContainerEq(installation.files("utskrift")));
        EXPECT_FALSE(
            Workstation(installation, m_edition).db().value<bool>("SELECT 1 FROM oppgjrapp WHERE NOT utskrevet"));
    }

    Installation installation;

private:
    void run(Workstation& user, const std::function<void(RunHooks&)>& fault = {}) const
    {
        user.ui.printsToFiles = true;
        // To go on, and not to register the department's dates, for which the local office asks at each file.
        user.ui.answers = {true};
        user.ui.answers.resize(1 + 2 * (numbers.size() + 1), false);
        if (m_agency)
            m_agency->serve(user.goApp);
        RunHooks hooks = runHooks(user.goApp);
        if (fault)
            fault(hooks);
        tamb4200(user.goApp, hooks);
    }

    /// How many receipts name each settlement.
    std::map<QString, int> receiptsAtTheAgency() const
    {
        std::map<QString, int> answered;
        for (const QString& name : m_agency->files()) {
            const QRegularExpression number("_(2025(?:020[12])?) *_");
            ++answered[number.match(QString::fromLatin1(m_agency->read(name))).captured(1)];
        }
        return answered;
    }

    Edition m_edition;
    std::optional<FtpServer> m_agency;
};

/// Kills a run at each stop in turn, and runs again.
void expectTheNextRunToFinish(Edition edition)
{
    // An SMB client renames without links, so a rename as NFS makes it cannot be played there.
    const bool renamesAsNfs = showsSecondNames(InterruptedWork(edition).installation.path("inn"));
    const InterruptedWork unbroken(edition);
    unbroken.runUnbroken();
    const std::map<QString, int> prints = unbroken.prints();
    ASSERT_TRUE(prints.contains("tamr4200") && prints.contains("tamr4110"));
    for (const Stop& stop : stops) {
        if ((stop.ofTheLocalOffice && edition != Edition::LocalOffice) || (stop.asOnNfs && !renamesAsNfs))
            continue;
        int skip = 0;
        for (;; ++skip) {
            SCOPED_TRACE(std::string("killed ") + stop.what + ", " + std::to_string(skip) + " passed over");
            const InterruptedWork run(edition);
            if (!run.runUntil(stop, skip))
                break;
            run.runAgain();
            run.expectEachFileReadOnceAndFinished();
            run.expectThePrintsOf(prints);
            if (testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(skip, 0) << "never killed " << stop.what;
    }
}

TEST(InterruptedRun, AtTheWorkshop)
{
    expectTheNextRunToFinish(Edition::Workshop);
}

TEST(InterruptedRun, AtTheLocalOffice)
{
    expectTheNextRunToFinish(Edition::LocalOffice);
}

TEST(InterruptedRun, AtTheHeadOffice)
{
    expectTheNextRunToFinish(Edition::HeadOffice);
}

TEST(InterruptedRun, APrintThatCannotBeWrittenIsMadeByTheNextRun)
{
    for (const auto& [edition, name] :
         {std::pair(Edition::Workshop, "at the workshop"), std::pair(Edition::LocalOffice, "at the local office")}) {
        SCOPED_TRACE(name);
        const InterruptedWork unbroken(edition);
        unbroken.runUnbroken();
        const InterruptedWork work(edition);
        ASSERT_TRUE(QDir(work.installation.path()).rmdir("utskrift"));
        work.installation.write("utskrift", "ikke en katalog");
        std::ignore = work.runWithFault({});
        ASSERT_TRUE(QFile::remove(work.installation.path("utskrift")));
        work.runAgain();
        work.expectEachFileReadOnceAndFinished();
        work.expectThePrintsOf(unbroken.prints());
    }
}

TEST(InterruptedRun, AReceiptThatCannotBeWrittenIsWrittenByTheNextRun)
{
    const auto fullDisk = [](RunHooks& hooks) {
        hooks.respons = [](TAMBUApp& goApp, const Oppgjoer& settlement, int errorNumber) {
            const FullDisk disk(100);
            return respons(goApp, settlement, errorNumber);
        };
    };
    const struct {
        const char* fault;
        QString inTheWay; ///< directories under the names of the run's receipts, with this ending
        std::function<void(RunHooks&)> hooks;
    } faults[] = {
        {"its file cannot be made", ".tm0", {}},
        {"it cannot get its name", ".tmp", {}},
        {"the disk is full, for it and for its commit", {}, fullDisk},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.fault);
        const InterruptedWork work(Edition::LocalOffice);
        const QDir receipts(work.installation.path("utok"));
        for (int number = 1; !fault.inTheWay.isEmpty() && number <= numbers.size() + 1; ++number)
            ASSERT_TRUE(receipts.mkdir("234000" + zeroFilled(number, 2) + fault.inTheWay));
        EXPECT_THAT(work.runWithFault(fault.hooks), testing::Not(IsEmpty()));
        for (const QString& name : receipts.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ASSERT_TRUE(receipts.rmdir(name));
        work.runAgain();
        work.expectEachFileReadOnceAndFinished();
    }
}

} // namespace
} // namespace tambu::test
