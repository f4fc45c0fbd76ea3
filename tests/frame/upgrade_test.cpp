/*
 * Sets up an installation at the current schema, takes its files back to an older version, and
 * checks that the next start brings schema and data forward again. The fixture's constructor
 * records the fresh schema before a test alters anything, and that list is the yardstick for later
 * comparisons. A Workstation carries out an upgrade that should succeed, while starts() goes
 * through the fixture's own scripted ui, where a test can refuse, escape or kill the run. After a
 * refusal the bytes of the data directory must be unchanged; after a crash the next start must
 * finish the job.
 */
#include "database/schema.h"
#include "frame/error_handler.h"
#include "support/child_process.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/old_versions.h"

#include <QFile>

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Every column and index of the three files.
std::vector<QString> schemaOf(Store& db)
{
    std::vector<QString> lines;
    for (const std::string file : {"main", "poststed", "trkontor"}) {
        const auto ofFile = db.query<QString>(
            "SELECT printf('%s %s %s %s %s %s', ?1, m.name, c.name, c.type, c.\"notnull\", c.dflt_value) FROM " + file
                + ".sqlite_master m LEFT JOIN pragma_table_info(m.name, ?1) c ORDER BY m.name, c.cid",
            file.c_str());
        lines.insert(lines.end(), ofFile.begin(), ofFile.end());
    }
    return lines;
}

class Upgrade : public testing::Test {
protected:
    /// Three settlements of one invoice each, of which the second is approved and the only one sent after 2011.
    Upgrade()
    {
        // Local to the constructor, so this workstation has closed the files before a test body
        // downgrades or edits them.
        Workstation user(installation, Edition::HeadOffice);
        freshSchema = schemaOf(user.db());
        for (const QDate sent : {QDate(2011, 12, 31), QDate(2012, 1, 1), QDate()}) {
            Oppgjoer settlement = validSettlement();
            settlement.senddato = sent;
            // The year of a null QDate is 0, so the settlement that was never sent is left
            // unapproved, as is the one from 2011.
            settlement.del1 = {sent.year() == 2012, "TST1234", QDate(2012, 2, 3)};
            Regning invoice = validInvoice();
            invoice.opprtkdato = QDate(2011, 5, 6);
            Varelinj line = validLine();
            line.underleverandor = 70_kr;
            line.egenbetaling = 250_kr;
            addInvoice(user.goApp, addSettlement(user.goApp, settlement), invoice, {line});
        }
    }

    // Runs SQL on a file under `data` without starting the program, so no upgrade is set off by
    // the change itself.
    void change(const QString& statements, const QString& file = containerFileName) const
    {
        executeAll(installation.path("data/" + file), statements);
    }

    void goBackTo(int version) const { downgrade(installation, version); }

    // Holds full contents by file name, so comparing two results notices a file that was added,
    // removed or altered.
    std::map<QString, QByteArray> dataFiles() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : installation.files("data"))
            files[name] = installation.read("data/" + name);
        return files;
    }

    /// Starts the program with the script in `ui`.
    bool starts(Edition edition = Edition::Workshop)
    {
        // The application lives only for this call, but `ui` belongs to the fixture: answers must
        // be set beforehand, and messages can be read afterwards.
        TAMBUApp goApp(edition, ui, testEnvironment());
        goApp.Init(installation.iniPath());
        return !goApp.Avbryt;
    }

    Installation installation;
    std::vector<QString> freshSchema;
    ScriptedUi ui;
};

TEST_F(Upgrade, MovesTheDataOfTheFirstVersion)
{
    goBackTo(0);
    // This waiting row is expected to replace the office already there: without the file,
    // CanBeRunAgainAfterACrash ends up with "Gammelt" instead.
    change("CREATE TABLE tmp0trko (tknr, tknavn); INSERT INTO tmp0trko VALUES ('0002', 'Nytt')", "tmp0trko.db");

    const Workstation user(installation, Edition::HeadOffice);
    Store& db = user.db();

    EXPECT_EQ(schemaOf(db), freshSchema);
    EXPECT_EQ(readOppsett(db).dbversjon, 27);
    // The match is exact, so the upgrade must also have removed tmp0trko.db and the other old
    // files once their rows were moved.
    EXPECT_THAT(installation.files("data"), ElementsAre("TAMBU.db", "TAMBU.lck", "poststed.db", "trkontor.db"));
    EXPECT_THAT(db.query<QString>("SELECT poststed FROM poststed.poststed"), ElementsAre("GAMMEL"));
    EXPECT_THAT(db.query<QString>("SELECT tknavn FROM trkontor.trkontor"), ElementsAre("Nytt"));
    EXPECT_THAT(db.query<QString>("SELECT kommunenavn FROM kommune ORDER BY kommunenr"),
                ElementsAre("VINDAFJORD", "KRISTIANSUND", "AURE FRA FØR", "INDERØY", "HARSTAD"));
    // Approval and its date arrive for the settlement sent on 1 January 2012 alone; the sign
    // column is empty for all three.
    EXPECT_THAT(
        db.query<QString>("SELECT printf('%d|%s|%s', aksept_slo, akseptdato_slo, akseptsign_slo) FROM oppgjoer"),
        ElementsAre("0||", "1|2012-02-03|", "0||"));

    const Regning invoice = db.find<Regning>("WHERE oppgjoerid = 2").value();
    EXPECT_EQ(invoice.opprtkdato, QDate(2011, 5, 6));
    EXPECT_EQ(invoice.typesoknad, validInvoice().typesoknad);
    // The expected line differs from the one stored by the constructor: its sum is the invoice's
    // whole refund, its count is 1 and it has no fixed price.
    Varelinj line = validLine();
    line.oppgjoerid = 2;
    line.lopenr = line.linjenr = line.antall = 1;
    line.sumvarelin = invoice.sumrefusjon;
    line.fastpris = {};
    line.underleverandor = 70_kr;
    line.egenbetaling = 250_kr;
    EXPECT_THAT(db.select<Varelinj>("WHERE oppgjoerid = 2"), ElementsAre(line));
}

// There is no goBackTo here, so the recorded version stays current and cannot reveal that columns
// are missing.
TEST_F(Upgrade, GivesADatabaseOfThisVersionTheFieldsThatWereAddedSince)
{
    // As a database made before the settlements recorded their files.
    for (const char* field : {"innfil", "innfilid", "innstatus", "sendfil", "kvittering", "kvittfil"})
        change(QString("ALTER TABLE oppgjoer DROP COLUMN %1").arg(field));
    // And before the credits recorded the control that made them.
    for (const char* field : {"foroppgjoer", "forlopenr"})
        change(QString("ALTER TABLE kredit DROP COLUMN %1").arg(field));

    const Workstation user(installation, Edition::Workshop);

    EXPECT_EQ(schemaOf(user.db()), freshSchema);
    // A NULL would satisfy neither comparison, so the count of 3 shows that existing rows received
    // real default values.
    EXPECT_EQ(user.db().value<int>("SELECT count(*) FROM oppgjoer WHERE innstatus = 0 AND sendfil = ''"), 3);
}

// The expected sums stand in the order of the three invoices that the fixture adds.
struct VersionCase {
    int version;
    std::vector<Amount> sumegenbet;
};

class UpgradeFrom : public Upgrade, public testing::WithParamInterface<VersionCase> {};

TEST_P(UpgradeFrom, GivesAFreshSchemaAndTheRightCoPayments)
{
    goBackTo(GetParam().version);
    const Workstation user(installation, Edition::HeadOffice);

    EXPECT_THAT(user.ui.shown, IsEmpty());
    EXPECT_EQ(schemaOf(user.db()), freshSchema);
    EXPECT_EQ(user.db().query<Amount>("SELECT sumegenbet FROM regning"), GetParam().sumegenbet);
    EXPECT_EQ(user.db().value<int>("SELECT count(*) FROM varelinj"), 3);
}

// 250 kr is the co-payment the fixture put on each line. From 20 all three invoices get that sum,
// from 22 the first has 1 øre, and from 26 they have what validInvoice gives. The lambda makes the
// version the test's suffix, so a version can be listed once only.
INSTANTIATE_TEST_SUITE_P(Version, UpgradeFrom,
                         testing::Values(VersionCase{20, {250_kr, 250_kr, 250_kr}},
                                         VersionCase{22, {1_oere, 250_kr, 250_kr}},
                                         VersionCase{26, std::vector(3, validInvoice().sumegenbet)}),
                         [](const auto& instance) { return std::to_string(instance.param.version); });

TEST_F(Upgrade, AsksOnlyAWorkshopThatHasSettlements)
{
    goBackTo(26);
    const auto before = dataFiles();
    ui.answers = {false};
    EXPECT_FALSE(starts());
    EXPECT_THAT(ui.takeShown(),
                ElementsAre("Du kjører en ny versjon for første gang, og databasen.\rmå oppdateres. Det anbefales at "
                            "du tar sikkerhetskopi før\rdu fortsetter. Vil du fortsette?"));
    EXPECT_TRUE(dataFiles() == before);

    // The refused start left the database at 26, so the next one still has an upgrade to do. With
    // no settlements left it must go ahead without a question.
    change("DELETE FROM oppgjoer");
    EXPECT_TRUE(starts());
    EXPECT_THAT(ui.shown, IsEmpty());
}

TEST_F(Upgrade, NeedsTheDatabaseAloneAndThenLetsOthersIn)
{
    {
        // Opened before the downgrade, because a workstation that starts on version 26 would carry
        // out the upgrade itself.
        const Workstation other(installation, Edition::HeadOffice);
        goBackTo(26);
        EXPECT_FALSE(starts());
        EXPECT_THAT(ui.takeShown(),
                    ElementsAre("Du kjører en ny versjon for første gang\rog må være alene på systemet for å få\r"
                                "oppdatert databasen. Prøv om igjen alene."));
    }
    // This one upgrades alone and stays open, so the start below meets a database that is in use
    // but already current.
    const Workstation upgrading(installation, Edition::HeadOffice);
    EXPECT_TRUE(starts());
}

TEST_F(Upgrade, EscapeLeavesEveryFileAsItWas)
{
    goBackTo(0);
    change("CREATE TABLE poststed (postnr, poststed, kommunenr)", "tmp0Post.db");
    const auto before = dataFiles();
    for (const int statements : {1, 125}) { // the latter is after the free tables have moved
        // Escape is down during a single progress call. With 1, `left` begins at 2, the first call
        // makes it 1 and the second makes it 0, which sets the flag; a third call would clear it
        // again. The number 125 therefore depends on how many calls come before the point wanted.
        ui.onProgress = [this, left = statements + 1](const QString&) mutable { ui.escape = --left == 0; };
        EXPECT_FALSE(starts(Edition::HeadOffice));
        EXPECT_THAT(ui.takeShown(),
                    ElementsAre("Oppdatering av databasen er avbrutt. \rDatabasen kan være ødelagt. Legg evt. tilbake "
                                "sikkerhetskopi."));
        EXPECT_TRUE(dataFiles() == before);
    }
}

TEST_F(Upgrade, ARefusedStepIsNeverSkipped)
{
    goBackTo(16);
    change("ALTER TABLE oppgjoer ADD sumkredd2a");
    const auto before = dataFiles();
    // The column added above makes a step fail, and fail again on the retry. Ignore must then end
    // the start instead of passing over the step, hence two errors and unchanged files.
    ui.errorChoices = {ErrorChoice::Retry, ErrorChoice::Ignore};
    EXPECT_FALSE(starts(Edition::HeadOffice));
    EXPECT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(dataFiles() == before);
}

TEST_F(Upgrade, CanBeRunAgainAfterACrash)
{
    goBackTo(0);
    // EXPECT_EXIT runs the start in a child process, so _Exit ends only that one, and without
    // destructors that could tidy up. Exit code 9 also proves that the 125th call was reached.
    ui.onProgress = [left = 125](const QString&) mutable {
        if (--left == 0)
            std::_Exit(9);
    };
    EXPECT_EXIT(starts(Edition::HeadOffice), testing::ExitedWithCode(9), "");

    const Workstation user(installation, Edition::HeadOffice);
    EXPECT_EQ(schemaOf(user.db()), freshSchema);
    EXPECT_EQ(user.db().value<int>("SELECT count(*) FROM varelinj"), 3);
    EXPECT_EQ(user.db().value<QString>("SELECT tknavn FROM trkontor"), "Gammelt");
}

// `moment` also becomes the test's name, so it must be unique and made of letters, digits or
// underscores.
struct CommitKill {
    const char* moment;
    FileOperation operation;
    Moment when;
};

class KilledUpgrade : public Upgrade, public testing::WithParamInterface<CommitKill> {};

// From before version 17 the upgrade changes the three files in one commit, which SQLite holds together by a
// super-journal beside the database.
TEST_P(KilledUpgrade, LeavesNoSuperJournalAfterTheNextStart)
{
    goBackTo(16);
    ChildProcess killed([&] {
        // Set inside the child, so the test process is not killed. SQLite names a super-journal
        // after the main database, followed by "-mj" and further characters, so this is just the
        // beginning of the name.
        dieAt(GetParam().operation, "TAMBU.db-mj", GetParam().when);
        starts(Edition::HeadOffice);
    });
    // If the awaited file operation never came, the child would end in another way and the checks
    // below would prove nothing, so the test stops here.
    ASSERT_EQ(killed.wait(), ChildProcess::Ending::Killed);

    const Workstation user(installation, Edition::HeadOffice);
    EXPECT_THAT(user.ui.shown, IsEmpty());
    EXPECT_EQ(schemaOf(user.db()), freshSchema);
    EXPECT_EQ(user.db().value<int>("SELECT count(*) FROM varelinj"), 3);
    EXPECT_THAT(installation.files("data"), ElementsAre("TAMBU.db", "TAMBU.lck", "poststed.db", "trkontor.db"));
}

// Deleting the super-journal is SQLite's commit point. Killed before it, the three files are
// rolled back at the next opening and the upgrade runs anew; killed after it, they already hold
// the new version.
INSTANTIATE_TEST_SUITE_P(AtEachMoment, KilledUpgrade,
                         testing::Values(CommitKill{"superJournalMade", FileOperation::Open, Moment::After},
                                         CommitKill{"journalsWritten", FileOperation::Unlink, Moment::Before},
                                         CommitKill{"committed", FileOperation::Unlink, Moment::After}),
                         [](const auto& kill) { return kill.param.moment; });

} // namespace
} // namespace tambu::test
