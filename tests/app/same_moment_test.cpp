#include "admin/settlement_actions.h"
#include "app/wiring.h"
#include "control/credit/crediting.h"
#include "control/run/automatic_run.h"
#include "exchange/office_receipt.h"
#include "exchange/receipt_reader.h"
#include "exchange/receipt_upload.h"
#include "exchange/sending.h"
#include "frame/error_handler.h"
#include "platform/files.h"
#include "platform/text.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/ftp_server.h"
#include "support/settlement_files.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cxxabi.h>
#include <list>
#include <map>
#include <thread>

#include <poll.h>
#include <unistd.h>

// Two or three workstations that start a job on the same shared files at the same moment leave what one would have
// left alone. TAMBU_ROUNDS sets how many times each job is played, up to 75; one that has failed is not played again.

namespace tambu::test {
namespace {

using namespace std::chrono_literals;
using testing::IsEmpty;

const EdiCredentials credentials = {"SERTIFIKAT", "hemmelig"};

int count(Store& db, const std::string& rows)
{
    return db.value<int>("SELECT count(*) FROM " + rows);
}

/// The n-th of six hundred settlement numbers that the control lets through on the test day.
QString settlementNumber(int n)
{
    static const QStringList periods = {"202410", "202411", "202412", "202501", "202502", "202503"};
    return periods.at(n / 100) + zeroFilled(n % 100, 2);
}

std::string listOf(const QStringList& texts)
{
    return ("('" + texts.join("', '") + "')").toStdString();
}

/// Holds each workstation of a round once it has started, until all have, and then lets them go at once.
class StartingLine {
public:
    explicit StartingLine(int workstations)
        : m_workstations(workstations)
    {
        EXPECT_EQ(::pipe(m_ready), 0);
        EXPECT_EQ(::pipe(m_go), 0);
    }
    ~StartingLine()
    {
        for (const int end : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            ::close(end);
    }
    StartingLine(const StartingLine&) = delete;
    StartingLine& operator=(const StartingLine&) = delete;

    /// In a workstation.
    void wait() const
    {
        char mark = 'r';
        EXPECT_EQ(::write(m_ready[1], &mark, 1), 1);
        EXPECT_EQ(::read(m_go[0], &mark, 1), 1);
    }

    /// In the test. False when one of them has not come within a minute.
    bool release() const
    {
        for (int ready = 0; ready < m_workstations; ++ready) {
            pollfd waiting = {m_ready[0], POLLIN, 0};
            char mark = 0;
            if (::poll(&waiting, 1, 60'000) != 1 || ::read(m_ready[0], &mark, 1) != 1)
                return false;
        }
        const std::string marks(m_workstations, 'g');
        return ::write(m_go[1], marks.data(), marks.size()) == std::ssize(marks);
    }

private:
    int m_workstations;
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
};

int failuresSoFar()
{
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int part = 0; part < result.total_part_count(); ++part)
        failures += result.GetTestPartResult(part).failed();
    return failures;
}

/// Like ChildProcess, but it succeeds by its own expectations alone: it inherits those that failed before.
class Child : public ChildProcess {
public:
    explicit Child(const std::function<void()>& work)
        : ChildProcess([&work] {
            const int before = failuresSoFar();
            work();
            std::fflush(nullptr);
            ::_exit(failuresSoFar() > before ? 1 : 0);
        })
    {
    }
};

/// What a workstation does in a round: it starts, calls `begin` to begin its job at the moment of the others, and does
/// it. It must call `begin` once.
using Work = std::function<void(int workstation, const std::function<void()>& begin)>;

/// Runs the work on that many workstations, each in a process of its own. Number n begins n gaps after the first.
void atTheSameMoment(int workstations, const Work& work, std::chrono::milliseconds gap = {})
{
    const StartingLine line(workstations);
    std::list<Child> processes;
    for (int n = 0; n < workstations; ++n) {
        processes.emplace_back([&, n] {
            work(n, [&] {
                line.wait();
                std::this_thread::sleep_for(n * gap);
            });
        });
    }
    const bool started = line.release();
    EXPECT_TRUE(started) << "a workstation did not start";
    int n = 0;
    for (Child& process : processes)
        EXPECT_EQ(started ? process.wait() : process.kill(), ChildProcess::Ending::Succeeded) << "workstation " << n++;
}

/// A job on an installation of its own, which the test looks at through a workstation of its own.
struct Job {
    Job(std::string jobName, Edition observed)
        : name(std::move(jobName))
        , observer(installation, observed)
    {
    }
    virtual ~Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    /// Each round works on files and settlements of its own.
    virtual void play(int round) = 0;
    /// What the rounds have met, for the test's output.
    virtual std::string summary() const { return {}; }

    std::string name;
    Installation installation;
    Workstation observer;
    bool hasFailed = false;
};

constexpr int filesInRun = 6;
constexpr int invoicesInFile = 3;

/// The automatic run on six settlement files. The local office lets one workstation run at a time, and tells the other
/// who has it.
struct Reading : Job {
    Reading(std::string jobName, Edition reading)
        : Job(std::move(jobName), reading)
        , edition(reading)
    {
        QDir(installation.path()).mkdir("utok");
    }

    /// The settlement numbers that the local office's receipts in the upload directory name, each once for each.
    QStringList receiptsInUtok() const
    {
        QStringList numbers;
        for (const QString& receipt : installation.files("utok").filter(QRegularExpression("\\.tmp$"))) {
            const QByteArray firstLine = installation.read("utok/" + receipt).split('\n').first();
            numbers << QString::fromLatin1(firstLine.split('_').value(4)).trimmed();
        }
        return numbers;
    }

    void play(int round) override
    {
        QStringList numbers;
        for (int i = 0; i < filesInRun; ++i) {
            const int n = round * filesInRun + i;
            SettlementFile file = fileOfInvoices(n * invoicesInFile, invoicesInFile);
            file.oppgjoer.oppgjoernr = numbers.emplace_back(settlementNumber(n));
            installation.write("inn/" + file.oppgjoer.regnfra, bytesOf(file));
        }
        const auto login = [](int n) { return QString("IM%11234").arg(QChar(u'A' + n)); };
        const auto refusedFile = [&](int n) { return QString("refused%1-%2").arg(round).arg(n); };
        const auto run = [&](int workstations) {
            atTheSameMoment(workstations, [&](int n, const auto& begin) {
                Environment environment = withRealWaits();
                environment.loginName = login(n);
                Workstation user(installation.seenFrom(1 + n), edition, environment);
                // To go on, and not to register the department's dates, for which the local office asks at each file.
                user.ui.answers = {true};
                user.ui.answers.resize(1 + 2 * filesInRun, false);
                begin();
                tamb4200(user.goApp, {.respons = respons, .ftpsend = [](auto&) {}});
                EXPECT_THAT(user.ui.errors, IsEmpty());
                if (const QStringList refusal = user.ui.shown.filter("En annen bruker leser inn"); !refusal.isEmpty()) {
                    EXPECT_EQ(edition, Edition::LocalOffice);
                    EXPECT_THAT(refusal.first(), HasText("Brukerident: " + login(1 - n)));
                    std::ignore = createNewFile(installation.path(refusedFile(n)));
                }
            });
        };
        run(2);
        const QStringList present = installation.files({});
        const int refusedNow = present.contains(refusedFile(0)) + present.contains(refusedFile(1));
        refusals += refusedNow > 0;
        if (refusedNow == 2) {
            // Each saw the other's lock and gave way, as the import lock does. Nothing was read, and the one who tries
            // again reads it all.
            EXPECT_EQ(installation.files("inn").size(), filesInRun);
            bothGaveWay += 1;
            run(1);
        }

        Store& db = observer.db();
        const std::string ofRound = "oppgjoer WHERE oppgjoernr IN " + listOf(numbers);
        EXPECT_EQ(count(db, ofRound), filesInRun);
        EXPECT_EQ(count(db, ofRound + " AND NOT ugyldig AND kontrollert AND antallavvist = 0"), filesInRun);
        EXPECT_THAT(db.query<QString>("SELECT kategori || ': ' || kommentar FROM logg"
                                      " WHERE kategori LIKE 'InnlesingsFeil%'"),
                    IsEmpty());
        EXPECT_THAT(installation.files("inn"), IsEmpty());
        // The local office answers each file that it has read, once; the others answer none.
        const QStringList receipts = receiptsInUtok();
        for (const QString& number : numbers)
            EXPECT_EQ(receipts.count(number), edition == Edition::LocalOffice ? 1 : 0) << number.toStdString();
        expectSoundDatabase(db);
    }

    std::string summary() const override
    {
        return edition == Edition::LocalOffice
            ? std::to_string(refusals) + " refused, of which both gave way " + std::to_string(bothGaveWay)
            : "";
    }

    Edition edition;
    int refusals = 0;
    int bothGaveWay = 0;
};

constexpr int sentSettlements = 8;
constexpr int rejections = 30;

/// Three workshop workstations start on the receipts of eight sent settlements: thirty rejections of the sending by the
/// EDI program for each, and then its acceptance.
struct Receipts : Job {
    Receipts()
        : Job("receipts at the workshop", Edition::Workshop)
    {
        QDir(installation.path()).mkdir("utok");
    }

    static QString rejection(const QString& oppgjoernr, int number)
    {
        return QString("Avvist %1 gang %2.").arg(oppgjoernr).arg(number);
    }

    void play(int round) override
    {
        QStringList numbers;
        for (int s = 0; s < sentSettlements; ++s) {
            Oppgjoer settlement = validSettlement();
            settlement.oppgjoernr = numbers.emplace_back(settlementNumber(round * sentSettlements + s));
            settlement.sendtok = testDay;
            settlement.sendtstatus = "X";
            addSettlement(observer.goApp, settlement);
            const QByteArray head = "OK2_999999999_00001_" + settlement.oppgjoernr.toLatin1() + "_20250314-10:30:00_";
            for (int r = 0; r < rejections; ++r) {
                installation.write(QString("utok/%1r%2.ok1").arg(settlement.oppgjoernr, zeroFilled(r, 2)),
                                   head + "-1\r\n" + rejection(settlement.oppgjoernr, r).toLatin1() + "\r\n");
            }
            installation.write("utok/" + settlement.oppgjoernr + "z.ok1", head + " 0\r\n");
        }
        atTheSameMoment(3, [&](int n, const auto& begin) {
            Workstation user(installation.seenFrom(1 + n), Edition::Workshop, withRealWaits());
            begin();
            lesmeld(user.goApp);
            EXPECT_THAT(user.ui.errors, IsEmpty());
        });

        // As "X X, 30 texts, 0 twice".
        const auto outcome = [](const QString& sendtstatus, qsizetype texts, int twice) {
            return QString("%1, %2 texts, %3 twice").arg(sendtstatus).arg(texts).arg(twice).toStdString();
        };
        std::vector<std::string> outcomes;
        for (const QString& number : numbers) {
            const Oppgjoer row = observer.db().find<Oppgjoer>("WHERE oppgjoernr = ?", number).value();
            int twice = 0;
            for (int r = 0; r < rejections; ++r)
                twice += row.edimelding.count(rejection(number, r)) > 1;
            outcomes.push_back(outcome(row.sendtstatus, row.edimelding.count("Avvist "), twice));
        }
        EXPECT_THAT(outcomes, testing::Each(outcome("X X", rejections, 0)));
        EXPECT_THAT(installation.files("utok"), IsEmpty());
    }
};

constexpr int receiptsToUpload = 12;

/// At the local office two workstations start the upload of twelve receipts 1.2 s apart, or three 0.6 s apart, to a
/// server that takes 0.4 s over each file.
struct Uploads : Job {
    Uploads()
        : Job("uploads at the local office", Edition::LocalOffice)
    {
        QDir(installation.path()).mkdir("utok");
        server.serve(observer.goApp);
    }

    void play(int round) override
    {
        QStringList receipts;
        for (int k = 0; k < receiptsToUpload; ++k) {
            receipts << QString("ID_%1_%2").arg(round).arg(k);
            installation.write(QString("utok/kv%1.tmp").arg(zeroFilled(k, 2)),
                               receipts.back().toLatin1() + "\r\nST_  0_20250314\r\n");
        }
        const QStringList before = server.files();
        const int workstations = 2 + round % 2;
        atTheSameMoment(
            workstations,
            [&](int n, const auto& begin) {
                Workstation office(installation.seenFrom(1 + n), Edition::LocalOffice, withRealWaits());
                server.serve(office.goApp);
                begin();
                ftpsend(office.goApp);
            },
            workstations == 2 ? 1200ms : 600ms);
        // One that the settings row kept back waits for the next upload.
        ftpsend(observer.goApp);

        std::map<QString, int> copies;
        for (const QString& file : server.files()) {
            if (!before.contains(file))
                ++copies[QString::fromLatin1(server.read(file).split('\n').first())];
        }
        for (const QString& receipt : receipts)
            EXPECT_EQ(copies[receipt], 1) << receipt.toStdString();
        EXPECT_EQ(server.files().size() - before.size(), receiptsToUpload);
        EXPECT_THAT(installation.files("utok"), IsEmpty());
    }

    FtpServer server{{"slow STOR 0.4"}};
};

constexpr int invoicesToSend = 20;

/// A moment of a sending: just before or just after the (skip + 1)-th file operation of a kind.
struct SendingMoment {
    FileOperation operation;
    Moment moment;
    int skip;
};

const std::pair<FileOperation, const char*> fileOperations[] = {
    {FileOperation::Open, "open"},
    {FileOperation::Rename, "rename"},
    {FileOperation::Link, "link"},
    {FileOperation::Unlink, "unlink"},
};

/// Whether the process is stopped by a signal, from the state after its name in /proc.
bool isStopped(pid_t process)
{
    const auto status = readFile(QString("/proc/%1/stat").arg(process), 4096);
    const qsizetype end = status ? status->lastIndexOf(')') : -1;
    return end >= 0 && status->mid(end + 2, 1) == "T";
}

/// Two workshop workstations send the same settlements at the same moment. Then one is killed at a moment drawn among
/// the file operations of a sending, and another is stopped with its send file written into its reserved name and its
/// temporary copy still there; the next start finishes or clears what the dead one left, and nothing of the other's.
struct Sending : Job {
    Sending()
        : Job("sending at the workshop", Edition::Workshop)
    {
        observer.db().execute("UPDATE oppsett SET faktauto = 3, pafaktnr = 0");
    }

    /// The second department's settlements have the first one's numbers, and want the same names for their files.
    std::vector<int> importSettlements(int first, int settlements, int department = 1)
    {
        QStringList numbers;
        for (int n = first; n < first + settlements; ++n) {
            SettlementFile file = fileOfInvoices((2 * n + department - 1) * invoicesToSend, invoicesToSend);
            file.oppgjoer.oppgjoernr = numbers.emplace_back(settlementNumber(n));
            file.oppgjoer.avdelingsnr = zeroFilled(department, 5);
            installation.write("inn/" + file.oppgjoer.regnfra, bytesOf(file));
        }
        observer.ui.answers = {true};
        tamb4200(observer.goApp, {});
        return observer.db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE oppgjoernr IN " + listOf(numbers)
                                            + " AND avdelingsnr = ? ORDER BY oppgjoernr",
                                        zeroFilled(department, 5));
    }

    QStringList temporaryFiles() const
    {
        static const QRegularExpression named("^tmpu\\d{4}\\.tmp$");
        return installation.files("temp").filter(named);
    }

    /// The unfinished send files in the output directory; with `emptyOnly`, the reserved names under which nothing has
    /// been written.
    QStringList reservations(bool emptyOnly = false) const
    {
        QStringList names;
        for (const QString& file : installation.files("ut").filter(QRegularExpression("\\.qd0$"))) {
            if (!emptyOnly || QFileInfo(installation.path("ut/" + file)).size() == 0)
                names << file;
        }
        return names;
    }

    /// How many operations of each kind a sending makes, each kind counted on a settlement of its own, beyond the
    /// numbers of the rounds.
    void countOperations()
    {
        const std::vector<int> ids = importSettlements(590, std::size(fileOperations));
        ASSERT_EQ(ids.size(), std::size(fileOperations));
        for (std::size_t kind = 0; kind < ids.size(); ++kind) {
            const QTemporaryDir notes;
            Child counting([&] {
                Workstation user(installation.seenFrom(1), Edition::Workshop, withRealWaits());
                countFrom(fileOperations[kind].first, "");
                EXPECT_EQ(sendSettlements(user.goApp, {ids[kind]}, credentials, {}), 1);
                const int seen = operationsSeen();
                EXPECT_TRUE(saveFile(notes.filePath("seen"), QByteArray::number(seen)));
            });
            ASSERT_EQ(counting.wait(), ChildProcess::Ending::Succeeded);
            operationsOfASending[fileOperations[kind].first] = readFile(notes.filePath("seen"), 20).value().toInt();
        }
    }

    /// Each round takes the next kind of operation that a sending makes, and draws one of its operations of that kind.
    SendingMoment drawMoment(int round) const
    {
        QRandomGenerator random(round);
        std::vector<FileOperation> made;
        for (const auto& [operation, seen] : operationsOfASending) {
            if (seen > 0)
                made.push_back(operation);
        }
        const FileOperation operation = made.at(round % made.size());
        const Moment moment = random.bounded(2) == 0 ? Moment::Before : Moment::After;
        return {operation, moment, random.bounded(operationsOfASending.at(operation))};
    }

    void sendUntilKilled(int id, const SendingMoment& at) const
    {
        Workstation user(installation.seenFrom(1), Edition::Workshop, withRealWaits());
        dieAt(at.operation, "", at.moment, at.skip);
        sendSettlements(user.goApp, {id}, credentials, {});
    }

    /// Stops once its send file is in the reserved name and before its temporary copy is removed, which happen after
    /// the second removal of such a copy has begun: the first makes room for the copy. It notes its process id in the
    /// file `process` first, and the name of its copy in `copy`.
    void sendSlowly(int id, const QTemporaryDir& notes) const
    {
        Workstation user(installation.seenFrom(2), Edition::Workshop, withRealWaits());
        EXPECT_TRUE(saveFile(notes.filePath("copy"), QFileInfo(user.goApp.temporarySendFile()).fileName().toUtf8()));
        EXPECT_TRUE(saveFile(notes.filePath("process"), QByteArray::number(::getpid())));
        stopAt(FileOperation::Unlink, "/tmpu", Moment::Before, 1);
        EXPECT_EQ(sendSettlements(user.goApp, {id}, credentials, {}), 1);
    }

    /// What the dead one left that the next start must see to: its written send file, an empty reserved name, its
    /// temporary copy.
    void noteWhatTheDeadLeft(const QStringList& written)
    {
        leftWritten += !written.isEmpty();
        leftEmpty += !reservations(true).isEmpty();
        leftCopy += !temporaryFiles().isEmpty();
    }

    void play(int round) override
    {
        if (operationsOfASending.empty())
            countOperations();
        const std::vector<int> ids = importSettlements(round * 5, 5);
        std::vector<int> together = importSettlements(round * 5, 3, 2);
        ASSERT_EQ(ids.size(), 5);
        ASSERT_EQ(together.size(), 3);
        together.insert(together.end(), ids.begin(), ids.begin() + 3);
        // One takes them in the other's order backwards.
        atTheSameMoment(2, [&](int n, const auto& begin) {
            Workstation user(installation.seenFrom(1 + n), Edition::Workshop, withRealWaits());
            std::vector<int> order = together;
            if (n == 1)
                std::ranges::reverse(order);
            begin();
            sendSettlements(user.goApp, order, credentials, {});
            EXPECT_THAT(user.ui.errors, IsEmpty());
        });
        Store& db = observer.db();
        for (const int id : together)
            EXPECT_EQ(findOppgjoer(db, id).value().sendtstatus, "X") << id;
        expectSoundSendFiles(installation, db);
        EXPECT_EQ(installation.files("ut").filter(QRegularExpression("\\.qdx$")).size(),
                  count(db, "oppgjoer WHERE sendtstatus <> ''"));
        EXPECT_THAT(installation.files("ut").filter(QRegularExpression("\\.qd0$")), IsEmpty());
        expectSoundDatabase(db);

        const SendingMoment moment = drawMoment(round);
        SCOPED_TRACE(QString("killed %1 operation %2 of its kind %3")
                         .arg(moment.moment == Moment::Before ? "before" : "after")
                         .arg(moment.skip + 1)
                         .arg(static_cast<int>(moment.operation))
                         .toStdString());
        Child dying([&] { sendUntilKilled(ids[3], moment); });
        const ChildProcess::Ending ending = dying.wait();
        ASSERT_NE(ending, ChildProcess::Ending::Failed);
        const bool killed = ending == ChildProcess::Ending::Killed;
        killsAt[moment.operation] += killed;
        const QStringList before = reservations();
        const QStringList written = without(before, reservations(true));
        noteWhatTheDeadLeft(written);

        const QTemporaryDir notes;
        Child living([&] { sendSlowly(ids[4], notes); });
        const auto noted = [&](const QString& note) { return QFileInfo::exists(notes.filePath(note)); };
        ASSERT_TRUE(eventually([&] { return noted("process"); }));
        const pid_t process = readFile(notes.filePath("process"), 20).value().toInt();
        ASSERT_TRUE(eventually([&] { return isStopped(process); }));
        const QStringList reservedByTheLiving = without(reservations(), before);
        const QStringList copyOfTheLiving = {QString(readFile(notes.filePath("copy"), 100).value())};
        EXPECT_THAT(without(copyOfTheLiving, temporaryFiles()), IsEmpty()) << "stopped before its copy was made";
        EXPECT_THAT(reservations(true), testing::Not(testing::Contains(reservedByTheLiving.value(0))))
            << "stopped before its send file was written";
        {
            // The next start. Where it gives up, the test is told what it showed.
            ScriptedUi ui;
            Environment environment = withRealWaits();
            environment.clock = [] { return QDateTime(testDay, QTime(10, 30)); };
            TAMBUApp next(Edition::Workshop, ui, environment);
            try {
                next.Init(installation.seenFrom(3).iniPath());
                runStepsBeforeMenu(next);
            } catch (const ProgramAborted&) {
                ADD_FAILURE() << "the next start ended: " << ui.shown.join(u'\n').toStdString();
            }
            EXPECT_EQ(temporaryFiles(), copyOfTheLiving) << "the dead one's copy, or the living one's";
            EXPECT_EQ(reservations(), reservedByTheLiving) << "left by the dead, or the living one's";
            EXPECT_THAT(reservations(true), IsEmpty()) << "the living one's send file, written";
            QStringList withThePassword = {"temp/" + copyOfTheLiving.value(0)};
            for (const QString& file : installation.files("ut").filter(QRegularExpression("\\.(qdx|qd0)$")))
                withThePassword << "ut/" + file;
            withThePassword.sort();
            EXPECT_EQ(filesHolding(installation, credentials.password.toLatin1()), withThePassword);
            for (const QString& file : written)
                finished += installation.files("ut").contains(file.chopped(4) + ".qdx");
        }
        EXPECT_EQ(::kill(process, SIGCONT), 0);
        EXPECT_EQ(living.wait(), ChildProcess::Ending::Succeeded);
        EXPECT_EQ(findOppgjoer(db, ids[4]).value().sendtstatus, "X");
        sentByTheDead += killed && !findOppgjoer(db, ids[3]).value().sendtstatus.isEmpty();
        expectSoundSendFiles(installation, db);
    }

    static QStringList without(QStringList names, const QStringList& others)
    {
        for (const QString& other : others)
            names.removeAll(other);
        return names;
    }

    std::string summary() const override
    {
        std::string killed;
        int kills = 0;
        for (const auto& [operation, called] : fileOperations) {
            const int at = killsAt.contains(operation) ? killsAt.at(operation) : 0;
            kills += at;
            killed += at > 0 ? std::string(killed.empty() ? "" : ", ") + called + " " + std::to_string(at) : "";
        }
        return std::to_string(kills) + " killed (" + killed + "), " + std::to_string(sentByTheDead)
            + " of them sent; the dead left a written send file " + std::to_string(leftWritten) + " times ("
            + std::to_string(finished) + " finished at the start), an empty name " + std::to_string(leftEmpty)
            + ", a temporary copy " + std::to_string(leftCopy);
    }

    std::map<FileOperation, int> operationsOfASending;
    std::map<FileOperation, int> killsAt;
    int sentByTheDead = 0;
    int leftWritten = 0;
    int leftEmpty = 0;
    int leftCopy = 0;
    int finished = 0;
};

/// An open credit settlement waits. One workstation credits another invoice, which goes into it, while another marks
/// it invalid.
struct Crediting : Job {
    Crediting()
        : Job("crediting at the workshop", Edition::Workshop)
    {
    }

    void play(int round) override
    {
        // A department for each round, since a department has a hundred numbers for a month.
        SettlementFile file = fileOfInvoices(round * 2, 2);
        file.oppgjoer.avdelingsnr = zeroFilled(1 + round, 5);
        installation.write("inn/" + file.oppgjoer.regnfra, bytesOf(file));
        observer.ui.answers = {true};
        tamb4200(observer.goApp, {});
        Store& db = observer.db();
        const int sent =
            db.value<int>("SELECT oppgjoerid FROM oppgjoer WHERE avdelingsnr = ?", file.oppgjoer.avdelingsnr);
        ASSERT_EQ(sendSettlements(observer.goApp, {sent}, credentials, {}), 1);
        ASSERT_TRUE(chooseSettlement(observer.goApp, sent));
        ASSERT_TRUE(krediter(observer.goApp, sent, 1).written);
        observer.goApp.locks().releaseAll();
        const int open = db.value<int>("SELECT oppgjoerid FROM oppgjoer WHERE kreditnota AND avdelingsnr = ?",
                                       file.oppgjoer.avdelingsnr);
        ASSERT_GT(open, 0);

        const QTemporaryDir notes;
        const QString invalidated = notes.filePath("invalidated");
        atTheSameMoment(2, [&](int n, const auto& begin) {
            if (n == 0) {
                Workstation creditor(installation.seenFrom(1), Edition::Workshop, withRealWaits());
                EXPECT_TRUE(chooseSettlement(creditor.goApp, sent));
                begin();
                krediter(creditor.goApp, sent, 2);
                // Like a user who reads the outcome, it keeps the credit settlement a while.
                EXPECT_TRUE(eventually([&] { return QFileInfo::exists(invalidated); }));
            } else {
                Workstation invalidator(installation.seenFrom(2), Edition::Workshop, withRealWaits());
                invalidator.ui.answers = {true};
                begin();
                const bool refused = !changeValidity(invalidator.goApp, open, true);
                ASSERT_TRUE(saveFile(invalidated, refused ? "refused" : "invalid"));
            }
        });

        EXPECT_THAT(db.query<int>("SELECT r.oppgjoerid FROM regning r JOIN oppgjoer o USING (oppgjoerid)"
                                  " WHERE r.kreditnota AND o.ugyldig AND NOT EXISTS (SELECT 1 FROM kredit"
                                  " WHERE kreditnotaoid = r.oppgjoerid AND kreditnotalopenr = r.lopenr)"),
                    IsEmpty())
            << "a credit note without its link in an invalid settlement";
        EXPECT_THAT(db.query<int>("SELECT lopenr FROM regning r WHERE oppgjoerid = ? AND kreditert <> EXISTS"
                                  " (SELECT 1 FROM kredit k JOIN regning n ON n.oppgjoerid = k.kreditnotaoid"
                                  " AND n.lopenr = k.kreditnotalopenr JOIN oppgjoer c ON c.oppgjoerid = n.oppgjoerid"
                                  " WHERE k.kreditertoid = r.oppgjoerid AND k.kreditertlopenr = r.lopenr"
                                  " AND n.godkjent AND NOT c.ugyldig)",
                                  sent),
                    IsEmpty())
            << "invoices whose flag does not follow their notes";
        const bool isCredited =
            db.value<bool>("SELECT kreditert FROM regning WHERE oppgjoerid = ? AND lopenr = 2", sent);
        const bool isInvalid = db.value<bool>("SELECT ugyldig FROM oppgjoer WHERE oppgjoerid = ?", open);
        EXPECT_TRUE(isCredited || !isInvalid) << "the invoice was neither credited nor the invalidation refused";
        expectSoundDatabase(db);
        refusals += !isInvalid;
    }

    std::string summary() const override { return std::to_string(refusals) + " invalidations refused"; }

    int refusals = 0;
};

TEST(SeveralWorkstations, StartEachSharedJobAtTheSameMomentAndHaveItDoneOnce)
{
    std::vector<std::unique_ptr<Job>> jobs;
    jobs.push_back(std::make_unique<Reading>("the run at the workshop", Edition::Workshop));
    jobs.push_back(std::make_unique<Reading>("the run at the local office", Edition::LocalOffice));
    jobs.push_back(std::make_unique<Reading>("the run at the head office", Edition::HeadOffice));
    jobs.push_back(std::make_unique<Receipts>());
    jobs.push_back(std::make_unique<Uploads>());
    jobs.push_back(std::make_unique<Sending>());
    jobs.push_back(std::make_unique<Crediting>());

    // A round takes some five minutes on the file server.
    const int rounds =
        std::max(qEnvironmentVariableIntValue("TAMBU_ROUNDS"), qEnvironmentVariableIsEmpty("TAMBU_MOUNTS") ? 4 : 1);
    std::map<Job*, int> played;
    std::map<Job*, qint64> milliseconds;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& job : jobs) {
            if (job->hasFailed)
                continue;
            SCOPED_TRACE(job->name + ", round " + std::to_string(round + 1));
            const int before = failuresSoFar();
            QElapsedTimer timer;
            timer.start();
            try {
                job->play(round);
            } catch (...) {
                ADD_FAILURE() << "an exception of type " << abi::__cxa_current_exception_type()->name();
            }
            job->hasFailed = failuresSoFar() > before;
            ++played[job.get()];
            milliseconds[job.get()] += timer.elapsed();
        }
    }
    for (const auto& job : jobs) {
        std::cout << job->name << ": " << (job->hasFailed ? "failed in round " : "sound in ") << played[job.get()]
                  << (job->hasFailed ? "" : " rounds") << " (" << milliseconds[job.get()] / 1000.0 << " s)"
                  << (job->summary().empty() ? "" : ", ") << job->summary() << '\n';
    }
}

} // namespace
} // namespace tambu::test
