/*
 * Damages the database files of an installation in chosen ways, starts the program and checks that
 * it offers a repair, what it tells the user and which rows survive. The fixture fills the
 * database with numbered invoices, so that a loss can be traced to the settlement it belongs to.
 * Further tests kill the program in the middle of a repair and expect the next start to finish it,
 * or let damage be met during work and offered for repair at a later start. Through all of this
 * the damaged file must be kept, unchanged, as a copy or in place.
 */
#include "frame/error_handler.h"
#include "frame/repair.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/damaged_files.h"
#include "support/dying.h"
#include "support/fixtures.h"
#include "support/full_disk.h"
#include "support/workstation.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

constexpr int invoices = 1000;
constexpr int invoicesEach = 250;
// Lies among the invoices 251 to 500, and so in settlement 2.
constexpr int markedLine = 375;

void addToPageCount(QByteArray& file, int pages)
{
    // Bytes 28 to 31 of an SQLite file hold its size in pages, with the highest byte first.
    // Changing them makes the header disagree with the file while every row stays intact.
    qToBigEndian(qFromBigEndian<qint32>(file.constData() + 28) + pages, file.data() + 28);
}

class Repair : public testing::Test {
protected:
    Repair()
    {
        // Closed at the end of the constructor, so that a test can change the file while nobody
        // has it open.
        Workstation user(installation, Edition::HeadOffice);
        user.db().transaction([&] {
            int id = 0;
            for (int lopenr = 1; lopenr <= invoices; ++lopenr) {
                // True for 1, 251, 501 and 751, which start the settlements 1 to 4.
                if (lopenr % invoicesEach == 1)
                    id = addSettlement(user.goApp);
                Regning invoice = validInvoice(lopenr);
                // The name can be found again in the raw file. The full stop ends the number, so
                // that a search for NR1. does not hit NR10.
                invoice.fornavn = QString("NR%1.").arg(lopenr);
                Varelinj line = validLine();
                if (lopenr == markedLine)
                    line.artikkelnr = qFromBigEndian<int>("LINE");
                // SQLite stores integers with the highest byte first, so this number appears in
                // the file as the letters LINE and marks the page of that line.
                addInvoice(user.goApp, id, invoice, {line});
            }
            // All settlements start as controlled, so one that is no longer so afterwards was
            // reset by the repair.
            user.db().execute("UPDATE oppgjoer SET kontrollert = 1");
        });
    }

    // Also remembers the name and the harmed bytes, which the expectations below compare with. A
    // test that does its damage by other means must set file, and damaged where it is compared.
    void damage(const QString& name, const std::function<void(QByteArray&)>& harm)
    {
        file = "data/" + name;
        damaged = installation.read(file);
        harm(damaged);
        writeInPlace(installation, file, damaged);
    }

    /// Starts the program and answers its question; false when it ends.
    bool starts(bool answer = true)
    {
        ui.answers = {answer};
        // The previous program must let go of the database before the next one starts, or it would
        // count as another user.
        goApp.reset();
        try {
            // The program is in goApp before Init runs, so after an abort it stays there until the
            // next start or reset.
            goApp.emplace(Edition::HeadOffice, ui, testEnvironment()).Init(installation.iniPath());
            return true;
        } catch (const ProgramAborted&) {
            return false;
        }
    }

    // Compares the complete list of messages, so earlier ones must have been taken away first. The
    // loss is the exact text that follows the success message, and is empty when no row was lost.
    void expectRepaired(const QString& loss = {})
    {
        ASSERT_TRUE(starts());
        EXPECT_THAT(ui.takeShown(),
                    ElementsAre(question(), "TAMBU har korrigert tabell " + installation.path(file) + loss));
        EXPECT_EQ(goApp->db().value<QString>("PRAGMA integrity_check"), "ok");
        // Matches names with something after the extension, and so the copy but not the databases
        // themselves.
        const QStringList copies = installation.files("data").filter(".db.");
        ASSERT_EQ(copies.size(), 1);
        // Compared as a truth value, since a failure would otherwise print two whole database
        // files.
        EXPECT_TRUE(installation.read("data/" + copies[0]) == damaged);
    }

    /// The user is told why, and what to do; the error log in the installation has the cause too.
    void expectNotRepaired(const QString& cause, const QString& advice)
    {
        EXPECT_FALSE(starts());
        // The question, the reason for giving up and the final error message. They are left in
        // place, so that a test can look further at them.
        ASSERT_EQ(ui.shown.size(), 3);
        const QStringList told = ui.shown[1].split(u'\n');
        ASSERT_GE(told.size(), 3) << ui.shown[1].toStdString();
        EXPECT_EQ(told[0], "TAMBU klarer ikke å korrigere tabell " + installation.path(file));
        EXPECT_TRUE(told[1].startsWith("(Feil: " + cause)) << told[1].toStdString();
        EXPECT_TRUE(told.last().contains(advice)) << told.last().toStdString();
        EXPECT_TRUE(ui.shown[2].startsWith("Feilmelding: Får ikke tilgang til database"));
        EXPECT_TRUE(installation.read(file) == damaged);
        EXPECT_TRUE(QString::fromLatin1(installation.read("feillogg.txt")).contains(cause));
    }

    // Accepts a report of loss after the success message, since it compares only the beginning.
    void expectOfferedAndRepaired()
    {
        ASSERT_TRUE(starts());
        const QStringList shown = ui.takeShown();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], question());
        EXPECT_TRUE(shown[1].startsWith("TAMBU har korrigert tabell " + installation.path(file)))
            << shown[1].toStdString();
    }

    QString question() const
    {
        return "Det er funnet feil i datatabell " + installation.path(file) + ". Skal TAMBU prøve å korrigere feilen?";
    }

    // The text is placed directly after FROM, so it may carry a WHERE clause as well as a table
    // name.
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

    Installation installation;
    ScriptedUi ui;
    // Declared after the installation and the user interface it works with, so that it is
    // destroyed before them.
    std::optional<TAMBUApp> goApp;
    QString file;
    QByteArray damaged;

private:
    // Elsewhere than the installation, where a start's error log belongs once it knows the installation.
    QTemporaryDir m_startedFrom;
    WorkingDirectory m_whereStarted{m_startedFrom.path()};
};

class RepairOfPageCount : public Repair, public testing::WithParamInterface<int> {};

TEST_P(RepairOfPageCount, LosesNothing)
{
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, GetParam()); });
    expectRepaired();
    EXPECT_EQ(count("regning"), invoices);
    EXPECT_EQ(count("varelinj"), invoices);
    EXPECT_THAT(controlled(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(tablesLoggedAsIncomplete(installation), testing::IsEmpty());
}

// With 7 the header promises pages that the file does not have, and with -2 it leaves out pages
// that it does have.
INSTANTIATE_TEST_SUITE_P(TooHighOrTooLow, RepairOfPageCount, testing::Values(7, -2));

TEST_F(Repair, KeepsWhatIsLeftOfACutFile)
{
    // The file ends in the middle of a page, just before the name in invoice 700.
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.truncate(bytes.indexOf("NR700.")); });
    expectRepaired(lossOf("regning, varelinj", 2));
    const int left = count("regning");
    EXPECT_GT(left, 650);
    // The numbers that are left run from 1 without a gap, so all that was lost lies at the end.
    EXPECT_EQ(count("regning WHERE lopenr <= " + std::to_string(left)), left);
    // Settlement 3 has the invoices 501 to 750 and settlement 4 those from 751, so both have lost
    // rows and must be controlled again.
    EXPECT_THAT(controlled(), ElementsAre(1, 2));
    EXPECT_THAT(tablesLoggedAsIncomplete(installation), ElementsAre("regning", "varelinj"));
}

TEST_F(Repair, ReadsOnBeyondDamagedPages)
{
    int lost = 0;
    damage("TAMBU.db", [&](QByteArray& bytes) {
        // The pages lie in the settlements 1, 3 and 4, with readable pages between and after them.
        // A repair that stopped at the first bad page would lose far more than the rows counted
        // here.
        for (const char* name : {"NR1.", "NR700.", "NR800."})
            lost += spoilPageOf(bytes, name);
    });
    expectRepaired(lossOf("regning", 3));
    EXPECT_EQ(count("regning"), invoices - lost);
    EXPECT_THAT(controlled(), ElementsAre(2));
    EXPECT_THAT(tablesLoggedAsIncomplete(installation), ElementsAre("regning"));
}

TEST_F(Repair, NoticesWhichSettlementHasLostLines)
{
    damage("TAMBU.db", [](QByteArray& bytes) {
        spoilPageOf(bytes, "LINE");
        addToPageCount(bytes, 1); // so that the start notices
    });
    expectRepaired(lossOf("varelinj", 1));
    // The marked line belongs to settlement 2, whose invoices are all intact. The missing line
    // must be noticed all the same.
    EXPECT_THAT(controlled(), ElementsAre(1, 3, 4));
}

TEST_F(Repair, LetsALostCreditNoteCreditNothingUnlessItWasSent)
{
    {
        Workstation user(installation, Edition::HeadOffice);
        user.db().execute("UPDATE regning SET kreditert = 1 WHERE lopenr IN (1, 2)");
        user.db().execute("UPDATE oppgjoer SET sendtstatus = 'X' WHERE oppgjoerid = 4");
        // Invoice 700 in settlement 3 credits invoice 1, and invoice 800 in settlement 4 credits
        // invoice 2. Settlement 4 counts as sent by the status set above.
        user.db().insertAll(std::vector<Kredit>{{3, 700, 1, 1}, {4, 800, 1, 2}});
    }
    damage("TAMBU.db", [](QByteArray& bytes) {
        for (const char* name : {"NR700.", "NR800."})
            spoilPageOf(bytes, name);
        addToPageCount(bytes, 1);
    });
    expectRepaired(lossOf("regning", 2));
    // Both credit notes are lost. Invoice 1 is no longer credited, since its note was never sent,
    // while invoice 2 keeps its mark because the note had gone out.
    EXPECT_THAT(goApp->db().query<int>("SELECT lopenr FROM regning WHERE kreditert"), ElementsAre(2));
}

TEST_F(Repair, OfAFreeTableOpensAllTablesAgain)
{
    // Four extra bytes leave a file whose length is not a whole number of pages.
    damage("trkontor.db", [](QByteArray& bytes) { bytes += "rest"; });
    expectRepaired();
    EXPECT_GT(count("trkontor"), 0);
    // This table is in another file, and must be readable again although only trkontor.db was
    // repaired.
    EXPECT_GT(count("poststed"), 0);
}

const QString backup = "Legg tilbake nattens sikkerhetskopi fra server.";

TEST_F(Repair, LeavesAFileOfRubbishAlone)
{
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.fill('x'); });
    expectNotRepaired("2091 Filen er ingen database", backup);
}

TEST_F(Repair, GivesUpWhenTheSettingsAreLost)
{
    // A few pages can still be read, but without the settings row the repair must refuse and leave
    // the file as it is.
    damage("TAMBU.db", [](QByteArray& bytes) { bytes.truncate(8 * pageSize); });
    expectNotRepaired("2091 For lite av filen kan leses", backup);
}

TEST_F(Repair, NeedsTheDatabaseAlone)
{
    {
        // Started before the damage is done, so its own start finds a sound file. It then holds
        // the database while the repair is tried.
        const Workstation other(installation, Edition::HeadOffice);
        damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, 7); });
        expectNotRepaired("108 Databasen er i bruk av en annen bruker",
                          "Prøv igjen senere, når ingen andre har TAMBU i gang.");
    }
    // It was not begun, so it does not stand in the way of the start when the other is gone.
    ui.takeShown();
    expectRepaired();
}

TEST_F(Repair, ThatCannotWriteSaysWhatItNeeds)
{
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, 7); });
    {
        // Files can grow to only half the size of the database, so no full copy can be written.
        // The limit ends with the block, and the same repair then succeeds.
        const FullDisk disk(damaged.size() / 2);
        expectNotRepaired("1105 Kan ikke skrive til filen", "Prøv igjen senere.");
    }
    EXPECT_THAT(ui.shown[1].toStdString(), testing::HasSubstr("flere ganger filens størrelse: om lag "));
    // The expectation that follows compares all messages, so those of the failed attempt must go
    // first.
    ui.takeShown();
    expectRepaired();
}

enum class Damage {
    PageCount,     ///< a header that misleads, which loses nothing
    CutAtRow,      ///< a file that has lost rows
    CutInLastPage, ///< whose only fault is its length
};

void harm(Damage damage, QByteArray& bytes)
{
    switch (damage) {
    case Damage::PageCount:
        addToPageCount(bytes, 7);
        break;
    case Damage::CutAtRow:
        bytes.truncate(bytes.indexOf("NR700."));
        break;
    case Damage::CutInLastPage:
        // Half a page is missing at the end, so the length is no longer a whole number of pages.
        bytes.chop(pageSize / 2);
        break;
    }
}

struct Kill {
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* moment;
    Damage damage;
    FileOperation operation;
    // Picks out the file whose operation is meant, by a part of its name.
    const char* pattern;
    Moment when;
    // The number of matching operations that are let through first. With 1, the death comes at the
    // second deletion of the journal.
    int skip = 0;
};

/// Qt names a file that it saves whole by a link where it can make one without a name, else by a rename.
FileOperation namingOfSavedFiles(const Installation& installation)
{
    // Saves a trial file and counts the links made for it; if there were none, Qt must have used a
    // rename. The trial file is removed again, since the tests list the contents of this
    // directory.
    countFrom(FileOperation::Link, "naming");
    EXPECT_TRUE(saveFile(installation.path("data/naming"), "x"));
    removeFile(installation.path("data/naming"));
    return operationsSeen() > 0 ? FileOperation::Link : FileOperation::Rename;
}

class KilledRepair : public Repair, public testing::WithParamInterface<Kill> {
protected:
    /// Every row of every table of the database, in the order of their numbers.
    QStringList storedRows()
    {
        QStringList rows;
        for (const QString& table : goApp->db().query<QString>("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                               "ORDER BY name")) {
            // The row number is compared too, so a repair that gave rows new numbers would be
            // found out.
            QStringList columns = {"rowid"};
            for (const QString& column : goApp->db().query<QString>("SELECT name FROM pragma_table_info(?)", table)) {
                // The usage log's row of each start has the time of that start, and a checksum over it.
                if (table != u"loggbruk" || (column != u"datotid" && column != u"sjekksum"))
                    columns << "quote(" + column + ")";
            }
            const std::string sql = "SELECT " + columns.join(" || '|' || ").toStdString() + " FROM "
                + table.toStdString() + " ORDER BY rowid";
            for (const QString& row : goApp->db().query<QString>(sql))
                rows << table + ": " + row;
        }
        return rows;
    }

    /// "+" before a row that only the first has, "-" before one that only the second has.
    static QStringList differences(const QStringList& rows, const QStringList& expected)
    {
        // Says nothing of order or repeated rows. It is there to give a short failure text, and
        // the caller compares the complete lists as well.
        QStringList found;
        for (const QString& row : rows) {
            if (!expected.contains(row))
                found << "+" + row;
        }
        for (const QString& row : expected) {
            if (!rows.contains(row))
                found << "-" + row;
        }
        return found;
    }

    /// Puts the damaged file back in place, as if the repair had never been, and forgets its copy aside.
    void damageAgain()
    {
        // Ends the program before its database file is overwritten.
        goApp.reset();
        // A copy is needed, because damage reads the repaired file into damaged before it calls
        // the function that puts these bytes back.
        const QByteArray bytes = damaged;
        damage("TAMBU.db", [&](QByteArray& inPlace) { inPlace = bytes; });
        for (const QString& copy : installation.files("data").filter(".skadet-"))
            ASSERT_TRUE(removeFile(installation.path("data/" + copy)));
    }
};

TEST_P(KilledRepair, IsFinishedByTheNextStartFromTheCopyAsideAsIfNeverKilled)
{
    const Kill& kill = GetParam();
    damage("TAMBU.db", [&](QByteArray& bytes) { harm(kill.damage, bytes); });
    // A repair without a kill comes first; its messages and rows are the measure for the killed
    // ones.
    ASSERT_TRUE(starts());
    const QStringList told = ui.takeShown();
    const QStringList unkilled = storedRows();
    damageAgain();

    const FileOperation naming = namingOfSavedFiles(installation);
    const FileOperation operation = kill.operation == FileOperation::Link ? naming : kill.operation;
    // Twice, since the start after the kill repairs again, and may leave no second copy aside when it too is killed.
    for (int killed = 0; killed < 2; ++killed) {
        ChildProcess dying([&] {
            // Set in the child process, so that only this start dies and the test itself goes on.
            dieAt(operation, kill.pattern, kill.when, kill.skip);
            starts();
        });
        // If the chosen operation never came, the child would end normally, and this would reveal
        // that the moment was not reached.
        ASSERT_EQ(dying.wait(), ChildProcess::Ending::Killed);
        ui.takeShown();
    }

    ASSERT_TRUE(starts());
    // The start that finishes the job asks and reports exactly as an undisturbed repair does, with
    // the same account of losses.
    EXPECT_EQ(ui.takeShown(), told);
    EXPECT_EQ(goApp->db().value<QString>("PRAGMA integrity_check"), "ok");
    const QStringList rows = storedRows();
    EXPECT_THAT(differences(rows, unkilled), testing::IsEmpty());
    EXPECT_EQ(rows, unkilled);

    QStringList files = installation.files("data");
    // The name is followed by eight digits, a hyphen and a number. One such copy may remain after
    // three attempts, and it must hold the first damage and not a half-repaired file.
    const QStringList aside = files.filter(QRegularExpression("^TAMBU\\.db\\.skadet-[0-9]{8}-[0-9]+$"));
    ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(installation.read("data/" + aside[0]) == damaged);
    files.removeOne(aside[0]);
    // No draft, journal or other working file of the killed repairs may be left.
    EXPECT_THAT(files, testing::UnorderedElementsAre("TAMBU.db", "TAMBU.lck", "poststed.db", "trkontor.db"));
}

// A link here stands for the naming of a file that Qt saves whole, which is a rename where it cannot make one without
// a name. The journal of the damaged file is deleted once before it is made, and once when the repaired pages are in.
INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, KilledRepair,
    testing::Values(
        Kill{"copyingAside", Damage::PageCount, FileOperation::Link, ".skadet-", Moment::Before},
        Kill{"namingTheCopy", Damage::PageCount, FileOperation::Link, ".repareres", Moment::Before},
        Kill{"drafting", Damage::PageCount, FileOperation::Link, ".ny", Moment::Before},
        Kill{"reindexingTheDraft", Damage::PageCount, FileOperation::Open, ".ny-journal", Moment::After},
        Kill{"puttingInPlace", Damage::PageCount, FileOperation::Open, "TAMBU.db-journal", Moment::After},
        Kill{"writtenInPlace", Damage::PageCount, FileOperation::Unlink, "TAMBU.db-journal", Moment::Before, 1},
        Kill{"putInPlace", Damage::PageCount, FileOperation::Unlink, "TAMBU.db-journal", Moment::After, 1},
        Kill{"copyingTheDamagedFile", Damage::CutAtRow, FileOperation::Link, ".gml", Moment::Before},
        Kill{"puttingWhatWasSalvagedInPlace", Damage::CutAtRow, FileOperation::Open, "TAMBU.db-journal", Moment::After},
        Kill{"salvagedAndWrittenInPlace", Damage::CutAtRow, FileOperation::Unlink, "TAMBU.db-journal", Moment::Before,
             1},
        Kill{"salvagedAndPutInPlace", Damage::CutAtRow, FileOperation::Unlink, "TAMBU.db-journal", Moment::After, 1},
        Kill{"cutAndPuttingInPlace", Damage::CutInLastPage, FileOperation::Open, "TAMBU.db-journal", Moment::After},
        Kill{"cutAndWrittenInPlace", Damage::CutInLastPage, FileOperation::Unlink, "TAMBU.db-journal", Moment::Before,
             1},
        Kill{"cutAndPutInPlace", Damage::CutInLastPage, FileOperation::Unlink, "TAMBU.db-journal", Moment::After, 1}),
    [](const testing::TestParamInfo<Kill>& kill) { return kill.param.moment; });

/// Frees the pages of a settlement's invoices, and puts rubbish on the first page of the list of free pages, where
/// SQLite looks only when it needs a page for new rows.
void spoilFreePages(Installation& installation)
{
    {
        // Closed before the file is changed, so that the deletions are in the file and no open
        // connection has its pages in memory.
        Workstation user(installation, Edition::HeadOffice);
        user.db().transaction([&] {
            user.db().execute("DELETE FROM varelinj WHERE oppgjoerid = 4");
            user.db().execute("DELETE FROM regning WHERE oppgjoerid = 4");
        });
    }
    const QString path = installation.path("data/TAMBU.db");
    QFile file(path);
    // Opened for both reading and writing so that the rest stays as it is, and never created if
    // the path is wrong.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    const QByteArray header = file.read(100);
    // Bytes 32 to 35 of the header give the first page of the list of free pages, or 0 when there
    // is none.
    const quint32 trunk = qFromBigEndian<quint32>(header.constData() + 32);
    ASSERT_GT(trunk, 0U);
    // Pages are counted from 1, so page 5 begins after four whole pages.
    ASSERT_TRUE(file.seek(qint64(trunk - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, 'x')), pageSize);
}

/// Adds invoices until SQLite needs a free page; false when that fails.
bool addInvoices(Workstation& user)
{
    // Answers the error dialogue, so that attempt returns false instead of running again.
    user.ui.errorChoices = {ErrorChoice::Ignore};
    return attempt(user.goApp, [&] {
        user.db().transaction([&] {
            const int id = addSettlement(user.goApp);
            // As many invoices as were deleted, enough to need the pages that were freed.
            for (int lopenr = 1; lopenr <= invoicesEach; ++lopenr)
                addInvoice(user.goApp, id, validInvoice(lopenr), {validLine()});
        });
    });
}

TEST_F(Repair, IsOfferedForDamageThatTheWorkMet)
{
    spoilFreePages(installation);
    file = "data/TAMBU.db";
    damaged = installation.read(file);
    {
        Workstation user(installation, Edition::HeadOffice);
        // The start finds nothing wrong, as the damage lies where no row is stored.
        EXPECT_TRUE(user.ui.takeShown().isEmpty());
        EXPECT_FALSE(addInvoices(user));
        ASSERT_EQ(user.ui.errors.size(), 1);
        EXPECT_TRUE(user.ui.errors[0].startsWith("2091 Databasefilen er ødelagt")) << user.ui.errors[0].toStdString();
    }
    expectOfferedAndRepaired();
    EXPECT_EQ(goApp->db().value<QString>("PRAGMA integrity_check"), "ok");
    // The 250 deleted invoices stay deleted, and those of the failed attempt were rolled back with
    // their transaction.
    EXPECT_EQ(count("regning"), invoices - invoicesEach);
    goApp.reset();

    // Nothing is left to check or ask.
    Workstation user(installation, Edition::HeadOffice);
    // The repair has ended the matter, so this start asks nothing and the same work now succeeds.
    EXPECT_TRUE(user.ui.takeShown().isEmpty());
    EXPECT_TRUE(addInvoices(user));
    EXPECT_TRUE(installation.files("data").filter(".kontrolleres").isEmpty());
}

TEST_F(Repair, IsOfferedForDamageThatTheWorkMetOnlyWithTheDatabaseAlone)
{
    spoilFreePages(installation);
    file = "data/TAMBU.db";
    {
        Workstation user(installation, Edition::HeadOffice);
        // Meets the damage and leaves a record of it, while this workstation stays open.
        EXPECT_FALSE(addInvoices(user));
        // Another is at work, and the start goes on as before.
        ASSERT_TRUE(starts());
        EXPECT_TRUE(ui.takeShown().isEmpty());
        goApp.reset();
    }
    // The other workstation has closed by now, so this start can have the database alone and makes
    // the offer.
    expectOfferedAndRepaired();
}

TEST_F(Repair, IsNotOfferedWhereTheFileThatDamageWasRecordedForIsSound)
{
    // Leaves a record without any damage, so the start has to check the files and find them sound.
    recordDamage(installation.path("data"));
    ASSERT_TRUE(starts());
    EXPECT_TRUE(ui.takeShown().isEmpty());
    // The record is gone too, so later starts do not check again.
    EXPECT_THAT(installation.files("data"),
                testing::UnorderedElementsAre("TAMBU.db", "TAMBU.lck", "poststed.db", "trkontor.db"));
}

TEST_F(Repair, KeepsTheRecordOfDamageWhereAFileCannotBeChecked)
{
    recordDamage(installation.path("data"));
    // One opening of the database fails, and the program still starts. An error in reading proves
    // neither damage nor soundness, so nothing is offered and the record must stay.
    failAt(FileOperation::Open, "data/TAMBU.db", EIO);
    ASSERT_TRUE(starts());
    EXPECT_TRUE(ui.takeShown().isEmpty());
    EXPECT_EQ(installation.files("data").filter(".kontrolleres").size(), 1);

    // Now the file can be read and is found sound, which is what finally removes the record.
    ASSERT_TRUE(starts());
    EXPECT_TRUE(ui.takeShown().isEmpty());
    EXPECT_TRUE(installation.files("data").filter(".kontrolleres").isEmpty());
}

TEST_F(Repair, CanBeDeclined)
{
    damage("TAMBU.db", [](QByteArray& bytes) { addToPageCount(bytes, 7); });
    // Declining ends the program with the reason, and without a third message, since no repair was
    // tried.
    EXPECT_FALSE(starts(false));
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[1].contains("(Feil: 2091 "));
    EXPECT_TRUE(installation.read(file) == damaged);
}

} // namespace
} // namespace tambu::test
