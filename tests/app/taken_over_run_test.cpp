#include "app/wiring.h"
#include "control/run/automatic_run.h"
#include "soundness.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/ftp_server.h"
#include "support/settlement_files.h"

#include <QRegularExpression>

#include <set>

// A run killed after any of its commits, and then taken over by the next run, leaves everything as an unbroken run of
// the same files leaves it: the settlements with their reports, counts and sums, each invoice's verdict, the credits,
// the receipts, and the prints with the run's summary.

namespace tambu::test {
namespace {

using testing::IsEmpty;

/// An invoice of the test patient with this invoice id, approved, as a workshop sends it.
Invoice invoiceWithId(int lopenr, int regnid, Amount sum = 1000_kr)
{
    Invoice invoice = {validInvoice(lopenr), {validLine()}};
    invoice.regning.regnid = QString::number(regnid);
    invoice.regning.godkjent = true;
    invoice.regning.kreditnota = sum.isNegative();
    invoice.regning.sumrefusjon = sum;
    return invoice;
}

/// A file of the test department, whose head claims what its invoices add up to.
SettlementFile fileOf(const QString& oppgjoernr, std::vector<Invoice> invoices)
{
    SettlementFile file = validFile(0);
    Oppgjoer& row = file.oppgjoer;
    row.oppgjoernr = oppgjoernr;
    row.regnfra = invoices.front().regning.regnid;
    row.regntil = invoices.back().regning.regnid;
    Amount total;
    for (const Invoice& invoice : invoices)
        total += invoice.regning.sumrefusjon;
    row.sumrefusjon = row.sumnorge = row.sumdel1 = row.faktura[0] = total;
    file.invoices = std::move(invoices);
    return file;
}

/// Where a case lays what it brings, before any run.
struct Desk {
    const Installation& installation;
    Workstation& user;

    void write(const SettlementFile& file) const
    {
        installation.write("inn/" + file.oppgjoer.oppgjoernr, bytesOf(file));
    }

    /// An earlier settlement of the department, controlled and sent, with approved invoices of these ids.
    int addSent(const QString& oppgjoernr, const std::vector<int>& regnids) const
    {
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = oppgjoernr;
        settlement.sendtstatus = "X";
        settlement.kontrollert = true;
        const int id = addSettlement(user.goApp, settlement);
        int lopenr = 0;
        for (const int regnid : regnids) {
            Invoice invoice = invoiceWithId(++lopenr, regnid);
            addInvoice(user.goApp, id, invoice.regning, invoice.lines);
            settlement.sumdel1 += invoice.regning.sumrefusjon;
        }
        user.db().execute("UPDATE oppgjoer SET sumdel1 = ? WHERE oppgjoerid = ?", settlement.sumdel1, id);
        user.db().insert(Oppgjrapp{.oppgjoerid = id, .rapport = "KONTROLL AV OPPGJØR", .utskrevet = true});
        return id;
    }
};

/// What one case brings to the installation: its settlement files, and any earlier settlements they refer to. Each
/// case has settlement numbers and invoice ids of its own.
struct Case {
    const char* name;
    std::function<void(const Desk&)> lay;
    std::vector<Edition> editions = {Edition::Workshop, Edition::LocalOffice, Edition::HeadOffice};
    bool onlyWithAutokred = false; ///< where the workshop credits automatically
};

const Case cases[] = {
    {"a credit note behind an invoice that uses the credited invoice's id again",
     [](const Desk& desk) {
         desk.addSent("20250101", {3001});
         desk.write(
             fileOf("20250203", {invoiceWithId(1, 3002), invoiceWithId(2, 3001), invoiceWithId(3, 3001, -1000_kr)}));
     }},
    {"invoices that use the ids of a sent settlement's again, which the workshop credits automatically",
     [](const Desk& desk) {
         desk.addSent("20250102", {4001, 4002, 4003});
         desk.write(fileOf("20250204", {invoiceWithId(1, 4001), invoiceWithId(2, 5001), invoiceWithId(3, 4002)}));
         desk.write(fileOf("20250205", {invoiceWithId(1, 4003), invoiceWithId(2, 5002)}));
     },
     {Edition::Workshop},
     true},
    {"a settlement whose period has been sent before, from a program too old for the local office",
     [](const Desk& desk) {
         const int sent = desk.addSent("20250240", {7001});
         desk.user.db().execute("UPDATE oppgjoer SET regnfra = '7002' WHERE oppgjoerid = ?", sent);
         SettlementFile file = fileOf("20250207", {invoiceWithId(1, 7002)});
         file.oppgjoer.versjonkontroll = "4.3";
         desk.write(file);
     }},
    {"a settlement that is rejected as a whole",
     [](const Desk& desk) {
         SettlementFile file = fileOf("20250206", {invoiceWithId(1, 6001)});
         file.oppgjoer.bankkonto.clear();
         desk.write(file);
     }},
};

struct Setting {
    const char* name;
    Edition edition;
    bool autokred = false;
};

const Setting settings[] = {
    {"AtTheWorkshop", Edition::Workshop},
    {"AtTheWorkshopThatCreditsAutomatically", Edition::Workshop, true},
    {"AtTheLocalOffice", Edition::LocalOffice},
    {"AtTheHeadOffice", Edition::HeadOffice},
};

/// The rows that a run makes and changes, in the order in which they were made, a line of text for each line of their
/// fields. A report's time of day is left out.
QStringList storedState(Store& db)
{
    QStringList state;
    for (const char* table : {"oppgjoer", "oppgjrapp", "regning", "varelinj", "kredit"}) {
        QStringList columns;
        for (const QString& column : db.query<QString>("SELECT name FROM pragma_table_info(?)", table))
            columns << "quote(" + column + ")";
        const std::string sql =
            "SELECT " + columns.join(" || '|' || ").toStdString() + " FROM " + table + " ORDER BY rowid";
        int rowNumber = 0;
        for (const QString& row : db.query<QString>(sql)) {
            const QString name = QString(table) + ' ' + QString::number(++rowNumber) + ": ";
            for (const QString& line : row.split(u'\n'))
                state << name + QString(line).remove(QRegularExpression("   Tid: \\d\\d:\\d\\d"));
        }
    }
    return state;
}

/// What was printed, each print as its text.
QStringList printsOf(const ScriptedUi& ui)
{
    QStringList prints;
    for (const Report& report : ui.printed) {
        for (const QString& line : textOf(report).split(u'\n'))
            prints << report.layout + ": " + line;
    }
    return prints;
}

struct Outcome {
    QStringList state;
    QStringList prints;
    QStringList receipts; ///< those at the agency, sorted; a receipt's name is only its upload's number
};

class TakenOverRun {
public:
    explicit TakenOverRun(const Setting& setting)
        : m_setting(setting)
    {
        if (setting.edition == Edition::LocalOffice)
            m_agency.emplace();
        Workstation user(installation, setting.edition);
        user.db().execute("UPDATE oppsett SET autolist = 1, autorapp = 1, autokred = ?", setting.autokred);
        for (const Case& test : cases) {
            if (std::ranges::count(test.editions, setting.edition) > 0 && (setting.autokred || !test.onlyWithAutokred))
                test.lay({installation, user});
        }
    }

    struct Commits {
        int firstRead = 0; ///< before the first file was read
        int beforePrints = 0;
        int all = 0;
    };

    Commits runUnbroken()
    {
        Workstation user(installation, m_setting.edition, environment());
        countFrom(FileOperation::Unlink, "TAMBU.db-journal");
        std::optional<int> firstRead;
        std::optional<int> beforePrints;
        user.ui.onProgress = [&](const QString& text) {
            if (text.startsWith("Oppgjør leses inn fra fil") && !firstRead)
                firstRead = operationsSeen();
            if (text.startsWith(printingText) && !beforePrints)
                beforePrints = operationsSeen();
        };
        run(user);
        EXPECT_TRUE(firstRead && beforePrints);
        return {firstRead.value_or(0), beforePrints.value_or(0), operationsSeen()};
    }

    /// False when the run was not killed, having got beyond the commit.
    bool runUntil(Moment moment, int skip)
    {
        ChildProcess dying([&] {
            Workstation user(installation, m_setting.edition, environment());
            dieAt(FileOperation::Unlink, "TAMBU.db-journal", moment, skip);
            run(user);
        });
        return dying.wait() == ChildProcess::Ending::Killed;
    }

    void runAgain()
    {
        Workstation user(installation, m_setting.edition, environment());
        run(user);
    }

    Outcome outcome() const
    {
        Workstation observer(installation, m_setting.edition);
        expectSoundDatabase(observer.db());
        Outcome outcome{storedState(observer.db()), m_prints, {}};
        if (m_agency) {
            for (const QString& name : m_agency->files())
                outcome.receipts << QString::fromLatin1(m_agency->read(name));
            outcome.receipts.sort();
        }
        return outcome;
    }

    Installation installation;

private:
    /// A control commits after each invoice, so that it can be killed between any two.
    static Environment environment()
    {
        Environment environment = testEnvironment();
        environment.controlSlice = std::chrono::milliseconds(0);
        return environment;
    }

    void run(Workstation& user)
    {
        // To go on, and not to register a department's dates.
        user.ui.answers = {true};
        user.ui.answers.resize(20, false);
        if (m_agency)
            m_agency->serve(user.goApp);
        tamb4200(user.goApp, runHooks(user.goApp));
        EXPECT_THAT(user.ui.errors, IsEmpty());
        m_prints = printsOf(user.ui);
    }

    const Setting& m_setting;
    std::optional<FtpServer> m_agency;
    QStringList m_prints;
};

/// The lines of one that the other lacks, each marked with the side that has it.
QStringList differences(const QStringList& expected, const QStringList& actual)
{
    QStringList lines;
    for (const QString& line : expected) {
        if (!actual.contains(line))
            lines << "unbroken: " + line;
    }
    for (const QString& line : actual) {
        if (!expected.contains(line))
            lines << "taken over: " + line;
    }
    return lines;
}

/// The moments of a run's commits at which it is killed: as it makes each commit of its readings, which end as soon as
/// it has made the commit before, and at a few moments spread over the whole run, after a commit as well. With
/// `TAMBU_KILLS` in the environment, that many are spread.
std::set<std::pair<int, Moment>> killsFor(int firstRead, int beforePrints, int commits)
{
    std::set<std::pair<int, Moment>> kills;
    for (int skip = firstRead; skip < beforePrints; ++skip)
        kills.emplace(skip, Moment::Before);
    const int moments = 2 * commits;
    const int spread = std::min(std::max(qEnvironmentVariableIntValue("TAMBU_KILLS"), 8), moments);
    for (int kill = 0; kill < spread; ++kill) {
        const int moment = kill * moments / spread;
        kills.emplace(moment / 2, moment % 2 == 0 ? Moment::Before : Moment::After);
    }
    return kills;
}

/// Kills a run and lets the next run take over. A run killed among its prints has made some of them, and the next one
/// makes them again.
void expectEachTakeOverToEndAsAnUnbrokenRun(const Setting& setting)
{
    TakenOverRun unbroken(setting);
    const auto [firstRead, beforePrints, commits] = unbroken.runUnbroken();
    const Outcome expected = unbroken.outcome();
    ASSERT_GT(beforePrints, firstRead);

    const auto kills = killsFor(firstRead, beforePrints, commits);
    QStringList failures;
    for (const auto& [skip, moment] : kills) {
        const bool isBefore = moment == Moment::Before;
        const std::string where = (isBefore ? "as it made commit " : "after commit ") + std::to_string(skip + 1)
            + " of " + std::to_string(commits);
        SCOPED_TRACE("killed " + where);
        TakenOverRun run(setting);
        ASSERT_TRUE(run.runUntil(moment, skip));
        run.runAgain();
        const Outcome outcome = run.outcome();
        QStringList found = differences(expected.state, outcome.state);
        if (skip < beforePrints)
            found += differences(expected.prints, outcome.prints);
        if (outcome.receipts != expected.receipts) {
            found << QString("%1 receipts, where an unbroken run gives %2")
                         .arg(outcome.receipts.size())
                         .arg(expected.receipts.size());
            found += differences(expected.receipts, outcome.receipts);
        }
        if (!found.isEmpty())
            failures << QString::fromStdString(where) + ":\n  " + found.join("\n  ");
    }
    EXPECT_THAT(failures, IsEmpty()) << failures.size() << " of " << kills.size() << " killings ended otherwise";
}

class TakenOver : public testing::TestWithParam<Setting> {};

TEST_P(TakenOver, EndsAsAnUnbrokenRun)
{
    expectEachTakeOverToEndAsAnUnbrokenRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Run, TakenOver, testing::ValuesIn(settings),
                         [](const auto& setting) { return std::string(setting.param.name); });

} // namespace
} // namespace tambu::test
