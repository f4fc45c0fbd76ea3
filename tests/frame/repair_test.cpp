#include "frame/error_handler.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/workstation.h"

#include <QRegularExpression>
#include <QtEndian>

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

constexpr int pageSize = 4096;
constexpr int invoices = 1000;
constexpr int invoicesEach = 250;
constexpr int markedLine = 375;

void addToPageCount(QByteArray& file, int pages)
{
    qToBigEndian(qFromBigEndian<qint32>(file.constData() + 28) + pages, file.data() + 28);
}

/// Overwrites the page that holds the text, and returns its number of rows.
int spoilPageOf(QByteArray& file, const char* text)
{
    const qsizetype page = file.lastIndexOf(text) / pageSize * pageSize;
    const int rows = qFromBigEndian<quint16>(file.constData() + page + 3);
    file.replace(page, pageSize, QByteArray(pageSize, 'x'));
    return rows;
}

class Repair : public testing::Test {
protected:
    Repair()
    {
        Workstation user(installation, Edition::HeadOffice);
        user.db().transaction([&] {
            int id = 0;
            for (int lopenr = 1; lopenr <= invoices; ++lopenr) {
                if (lopenr % invoicesEach == 1)
                    id = addSettlement(user.goApp);
                Regning invoice = validInvoice(lopenr);
                invoice.fornavn = QString("NR%1.").arg(lopenr);
                Varelinj line = validLine();
                if (lopenr == markedLine)
                    line.artikkelnr = qFromBigEndian<int>("LINE");
                addInvoice(user.goApp, id, invoice, {line});
            }
            user.db().execute("UPDATE oppgjoer SET kontrollert = 1");
        });
    }

    /// In place, as a fault of the disk would: a rename onto the file would take it from a workstation that holds it
    /// open on the same SMB mount.
    void damage(const QString& name, const std::function<void(QByteArray&)>& harm)
    {
        file = "data/" + name;
        damaged = installation.read(file);
        harm(damaged);
        QFile inPlace(installation.path(file));
        ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
        ASSERT_EQ(inPlace.write(damaged), damaged.size());
        ASSERT_TRUE(inPlace.resize(damaged.size()) && inPlace.flush());
    }

    /// Starts the program and answers its question; false when it ends.
    bool starts(bool answer = true)
    {
        ui.answers = {answer};
        goApp.reset();
        try {
            goApp.emplace(Edition::HeadOffice, ui, testEnvironment()).Init(installation.iniPath());
            return true;
        } catch (const ProgramAborted&) {
            return false;
        }
    }

    void expectRepaired(const QString& loss = {})
    {
        ASSERT_TRUE(starts());
        EXPECT_THAT(ui.takeShown(),
                    ElementsAre(question(), "TAMBU har korrigert tabell " + installation.path(file) + loss));
        EXPECT_EQ(goApp->db().value<QString>("PRAGMA integrity_check"), "ok");
        const QStringList copies = installation.files("data").filter(".db.");
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(installation.read("data/" + copies[0]) == damaged);
    }

    void expectNotRepaired()
    {
        EXPECT_FALSE(starts());
        ASSERT_EQ(ui.shown.size(), 3);
        EXPECT_EQ(ui.shown[1], "TAMBU klarer ikke å korrigere tabell " + installation.path(file));
        EXPECT_TRUE(ui.shown[2].startsWith("Feilmelding: Får ikke tilgang til database"));
        EXPECT_TRUE(installation.read(file) == damaged);
    }

    QString question() const
    {
        return "Det er funnet feil i datatabell " + installation.path(file) + ". Skal TAMBU prøve å korrigere feilen?";
    }

    int count(const std::string& rows) { return goApp->db().value<int>("SELECT count(*) FROM " + rows); }

    std::vector<int> controlled()
    {
        return goApp->db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE kontrollert");
    }

    static QString lossOf(const QString& tables, int settlements)
    {
        return "\nOBS: Rader som ikke kunne leses, er gått tapt i: " + tables + ".\n" + QString::number(settlements)
            + " oppgjør kan være rammet, og må kontrolleres på nytt.";
    }

    QStringList tablesLoggedAsIncomplete() const
    {
        QStringList tables;
        for (const QString& line : QString::fromLatin1(installation.read("feillogg.txt")).split("\r\n")) {
            if (line.contains("Ikke alle rader"))
                tables << line.section(u' ', -1);
        }
        return tables;
    }

    Installation installation;
    ScriptedUi ui;
    std::optional<TAMBUApp> goApp;
    QString file;
    QByteArray damaged;

private:
    WorkingDirectory m_forTheErrorLog{installation.path()};
};

class RepairOfPageCount : public Repair, public testing::WithParamInterface<int> {};

TEST_P(RepairOfPageCount, LosesNothing)
{
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, GetParam()); });
    expectRepaired();
    EXPECT_EQ(count("regning"), invoices);
    EXPECT_EQ(count("varelinj"), invoices);
    EXPECT_THAT(controlled(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(tablesLoggedAsIncomplete(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TooHighOrTooLow, RepairOfPageCount, testing::Values(7, -2));

TEST_F(Repair, KeepsWhatIsLeftOfACutFile)
{
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.truncate(bytes.indexOf("NR700.")); });
    expectRepaired(lossOf("regning, varelinj", 2));
    const int left = count("regning");
    EXPECT_GT(left, 650);
    EXPECT_EQ(count("regning WHERE lopenr <= " + std::to_string(left)), left);
    EXPECT_THAT(controlled(), ElementsAre(1, 2));
    EXPECT_THAT(tablesLoggedAsIncomplete(), ElementsAre("regning", "varelinj"));
}

TEST_F(Repair, ReadsOnBeyondDamagedPages)
{
    int lost = 0;
    damage("TAMBU.db", [&](QByteArray& bytes) {
        for (const char* name : {"NR1.", "NR700.", "NR800."})
            lost += spoilPageOf(bytes, name);
    });
    expectRepaired(lossOf("regning", 3));
    EXPECT_EQ(count("regning"), invoices - lost);
    EXPECT_THAT(controlled(), ElementsAre(2));
    EXPECT_THAT(tablesLoggedAsIncomplete(), ElementsAre("regning"));
}

TEST_F(Repair, NoticesWhichSettlementHasLostLines)
{
    damage("TAMBU.db", [](QByteArray& bytes) {
        spoilPageOf(bytes, "LINE");
        addToPageCount(bytes, 1); // so that the start notices
    });
    expectRepaired(lossOf("varelinj", 1));
    EXPECT_THAT(controlled(), ElementsAre(1, 3, 4));
}

TEST_F(Repair, LetsALostCreditNoteCreditNothingUnlessItWasSent)
{
    {
        Workstation user(installation, Edition::HeadOffice);
        user.db().execute("UPDATE regning SET kreditert = 1 WHERE lopenr IN (1, 2)");
        user.db().execute("UPDATE oppgjoer SET sendtstatus = 'X' WHERE oppgjoerid = 4");
        user.db().insertAll(std::vector<Kredit>{{3, 700, 1, 1}, {4, 800, 1, 2}});
    }
    damage("TAMBU.db", [](QByteArray& bytes) {
        for (const char* name : {"NR700.", "NR800."})
            spoilPageOf(bytes, name);
        addToPageCount(bytes, 1);
    });
    expectRepaired(lossOf("regning", 2));
    EXPECT_THAT(goApp->db().query<int>("SELECT lopenr FROM regning WHERE kreditert"), ElementsAre(2));
}

TEST_F(Repair, OfAFreeTableOpensAllTablesAgain)
{
    damage("trkontor.db", [](QByteArray& bytes) { bytes += "rest"; });
    expectRepaired();
    EXPECT_GT(count("trkontor"), 0);
    EXPECT_GT(count("poststed"), 0);
}

TEST_F(Repair, LeavesAFileOfRubbishAlone)
{
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.fill('x'); });
    expectNotRepaired();
}

TEST_F(Repair, GivesUpWhenTheSettingsAreLost)
{
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.truncate(8 * pageSize); });
    expectNotRepaired();
}

TEST_F(Repair, NeedsTheDatabaseAlone)
{
    const Workstation other(installation, Edition::HeadOffice);
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, 7); });
    expectNotRepaired();
}

struct Kill {
    const char* moment;
    bool salvage; ///< of a file that has lost rows, rather than one that its header misleads
    FileOperation operation;
    const char* pattern;
    Moment when;
    int skip = 0;
    bool afterReplacing = false;
};

/// Qt names a file that it saves whole by a link where it can make one without a name, else by a rename.
FileOperation namingOfSavedFiles(const Installation& installation)
{
    countFrom(FileOperation::Link, "naming");
    EXPECT_TRUE(saveFile(installation.path("data/naming"), "x"));
    removeFile(installation.path("data/naming"));
    return operationsSeen() > 0 ? FileOperation::Link : FileOperation::Rename;
}

class KilledRepair : public Repair, public testing::WithParamInterface<Kill> {};

TEST_P(KilledRepair, LeavesNoCopyButTheOneAsideAfterTheNextStart)
{
    const Kill& kill = GetParam();
    damage("TAMBU.db", [&](QByteArray& bytes) {
        if (kill.salvage)
            bytes.truncate(bytes.indexOf("NR700."));
        else
            addToPageCount(bytes, 7);
    });
    const FileOperation naming = namingOfSavedFiles(installation);
    const FileOperation operation = kill.operation == FileOperation::Link ? naming : kill.operation;
    // Twice, since the start after a kill before the repaired file was in place repairs again.
    for (int killed = 0; killed < 2; ++killed) {
        ChildProcess dying([&] {
            dieAt(operation, kill.pattern, kill.when, kill.skip);
            starts();
        });
        ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed);
        ui.takeShown();
        if (kill.afterReplacing)
            break;
    }

    ASSERT_TRUE(starts());
    const QString repaired = "TAMBU har korrigert tabell " + installation.path(file)
        + (kill.salvage ? lossOf("regning, varelinj", 2) : QString());
    if (kill.afterReplacing)
        EXPECT_THAT(ui.takeShown(), testing::IsEmpty());
    else
        EXPECT_THAT(ui.takeShown(), ElementsAre(question(), repaired));
    EXPECT_EQ(goApp->db().value<QString>("PRAGMA integrity_check"), "ok");
    if (kill.salvage)
        EXPECT_GT(count("regning"), 650);
    else
        EXPECT_EQ(count("regning"), invoices);

    QStringList files = installation.files("data");
    const QStringList aside = files.filter(QRegularExpression("^TAMBU\\.db\\.skadet-[0-9]{8}-[0-9]+$"));
    ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(installation.read("data/" + aside[0]) == damaged);
    files.removeOne(aside[0]);
    EXPECT_THAT(files, testing::UnorderedElementsAre("TAMBU.db", "TAMBU.lck", "poststed.db", "trkontor.db"));
}

// A link here stands for the naming of a file that Qt saves whole, which is a rename where it cannot make one without
// a name. The journal of the damaged file is deleted once before it is made, and once when the repaired pages are in.
INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, KilledRepair,
    testing::Values(
        Kill{"copyingAside", false, FileOperation::Link, ".skadet-", Moment::Before},
        Kill{"drafting", false, FileOperation::Link, ".ny", Moment::Before},
        Kill{"reindexingTheDraft", false, FileOperation::Open, ".ny-journal", Moment::After},
        Kill{"puttingInPlace", false, FileOperation::Open, "TAMBU.db-journal", Moment::After},
        Kill{"writtenInPlace", false, FileOperation::Unlink, "TAMBU.db-journal", Moment::Before, 1},
        Kill{"putInPlace", false, FileOperation::Unlink, "TAMBU.db-journal", Moment::After, 1, true},
        Kill{"copyingTheDamagedFile", true, FileOperation::Link, ".gml", Moment::Before},
        Kill{"puttingWhatWasSalvagedInPlace", true, FileOperation::Open, "TAMBU.db-journal", Moment::After},
        Kill{"salvagedAndWrittenInPlace", true, FileOperation::Unlink, "TAMBU.db-journal", Moment::Before, 1},
        Kill{"salvagedAndPutInPlace", true, FileOperation::Unlink, "TAMBU.db-journal", Moment::After, 1, true}),
    [](const testing::TestParamInfo<Kill>& kill) { return kill.param.moment; });

TEST_F(Repair, CanBeDeclined)
{
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, 7); });
    EXPECT_FALSE(starts(false));
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[1].contains("(Feil: 2091 "));
    EXPECT_TRUE(installation.read(file) == damaged);
}

} // namespace
} // namespace tambu::test
