/*
 * Feeds CSV text to the reader and CSV files to the installer, then compares what was loaded or
 * refused. The reader tests pass bytes straight to rowsFromCsv, while the installer tests write
 * files into an Installation, run load() and compare its one summary line per database. refusalOf
 * turns an outcome into text, so that a refusal can be matched like any other value. Several tests
 * then open the same databases through a Workstation, a Store or TAMBUApp, to check that the
 * programs read what the installer wrote.
 */
#include "database/installation.h"

#include "database/reference_csv.h"
#include "frame/directories.h"
#include "support/fixtures.h"
#include "support/workstation.h"

#include <QDir>
#include <QScopeGuard>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A CsvError becomes "line: message", a Failure its own message, and normal completion "accepted".
// Any other exception passes through and fails the test.
QString refusalOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CsvError& error) {
        return QString::number(error.line()) + ": " + error.what();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "accepted";
}

TEST(ReferenceCsv, ReadsQuotedCellsInAnyOrderOfColumns)
{
    // The input combines a byte order mark, shuffled columns, CRLF, a comma and doubled quotes
    // inside a quoted cell, a blank line to be skipped and a last row without a line break.
    const auto rows = rowsFromCsv<Produkt>("\xEF\xBB\xBFpris,artnavn,gyldigfra,artikkelnr,aktivhjlpm\r\n"
                                           "12.5,\"Såle, \"\"myk\"\"\",2024-02-29,121000,1\r\n"
                                           "\r\n"
                                           ",,,7,");
    // The price 12.5 becomes 1250 øre. In the last row the empty cells leave the defaults of
    // Produkt, so 7 is its one set field.
    const Produkt sole = {121000, "Såle, \"myk\"", 0, 1250_oere, QDate(2024, 2, 29), {}, 0, true};
    EXPECT_THAT(rows, ElementsAre(sole, Produkt{.artikkelnr = 7}));
}

TEST(ReferenceCsv, NamesTheLineOfWhatIsWrong)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"", "1: feltnavnene mangler"},
        {"navn\n", "1: ukjent felt: navn"},
        {"pris,pris\n", "1: feltet er nevnt to ganger"},
        {"artnavn\nSåle\n", "1: nøkkelfeltet mangler: artikkelnr"},
        {"artikkelnr\n\n", "2: filen har ingen rader"},
        {"artikkelnr,pris\n1,\n,2\n", "3: artikkelnr mangler verdi"},
        {"artnavn,artikkelnr\n\"to\nlinjer\",1\nkort\n", "4: raden har 1 felt"},
        {"artnavn\n\"åpen\n", "2: anførselstegn er ikke avsluttet"},
        {"artnavn\n\"a\"b\n", "2: anførselstegn eller linjeskift"},
        {"artnavn\nbl\xE5\n", "2: teksten er ikke UTF-8"},
        {"artikkelnr,artnavn\n1," + QByteArray(96, 'a'), "2: artnavn er lengre enn 95 tegn"},
        {"artikkelnr\n12a\n", "2: artikkelnr er ikke et gyldig heltall"},
        {"artikkelnr\n2147483648\n", "2: artikkelnr er ikke et gyldig heltall"},
        {"artikkelnr,pris\n1,\"1,50\"\n", "2: pris er ikke et beløp"},
        {"artikkelnr,pris\n1,1.505\n", "2: pris er ikke et beløp"},
        {"artikkelnr,gyldigtil\n1,2025-02-29\n", "2: gyldigtil er ikke en dato"},
        {"artikkelnr,aktivhjlpm\n1,ja\n", "2: aktivhjlpm må være 0 eller 1"},
    };
    for (const auto& c : cases) {
        // "accepted" begins with no line number, so an input that is wrongly let through fails its
        // case too.
        EXPECT_THAT(refusalOf([&] { rowsFromCsv<Produkt>(c.first); }).toStdString(),
                    testing::StartsWith(c.second.toStdString()));
    }
}

/// For each database "data: kommune 1", with "new" after a new one and "*" for a starter table's rows.
QStringList load(const Installation& installation, const QString& base = {}, const QString& references = "temp")
{
    QStringList lines;
    // With empty references the installer gets an empty directory name, which means that no CSV
    // files are given.
    const QString directory = references.isEmpty() ? QString() : installation.path(references);
    for (const InstalledDatabase& database : install(installationIn(installation.path(base)), directory)) {
        // Paths are made relative to the installation, so the expected lines don't depend on where
        // it lies.
        QString line =
            QDir(installation.path()).relativeFilePath(database.dataDirectory) + (database.isNew ? " new:" : ":");
        for (const LoadedTable& table : database.tables)
            line += u' ' + table.name + u' ' + (table.isStarter ? "*" : QString::number(table.rowCount));
        lines << line;
    }
    return lines;
}

const QByteArray twoMunicipalities = "kommunenr\n0001\n0002\n";

TEST(Installer, ReplacesOnlyTheTablesGivenWhileOthersWork)
{
    const Installation installation;
    Workstation station(installation, Edition::Workshop);
    const int id = addSettlement(station.goApp);
    const QByteArray ini = installation.read("TAMBU.ini");
    installation.write("temp/kommune.csv", "kommunenr,kommunenavn\n0001,TESTBY\n");
    installation.write("temp/trkontor.csv", "tknr,tknavn\n0002,Testkontor\n");

    // The station opened above still has the database open here, so the load must work beside a
    // running program. The second load, without files, must replace nothing.
    EXPECT_THAT(load(installation), ElementsAre("data: kommune 1 trkontor 1"));
    EXPECT_THAT(load(installation, {}, {}), ElementsAre("data:"));

    // Exactly one row in each table shows that the file's rows replace the old ones instead of
    // being added to them. The product, the settlement and the ini file must come through
    // untouched.
    EXPECT_THAT(station.db().select<Kommune>(""), ElementsAre(Kommune{"0001", "TESTBY"}));
    EXPECT_THAT(station.db().select<Trkontor>(""), ElementsAre(Trkontor{"0002", "Testkontor"}));
    EXPECT_TRUE(findProdukt(station.db(), 121000, testDay));
    EXPECT_TRUE(findOppgjoer(station.db(), id));
    EXPECT_EQ(installation.read("TAMBU.ini"), ini);
}

TEST(Installer, GivesANewDatabaseTheStarterTableForEachFileNotGiven)
{
    const Installation installation;
    installation.write("temp/kommune.csv", twoMunicipalities);
    EXPECT_THAT(load(installation, "ny"),
                ElementsAre("ny/data new: kommune 2 poststed * trkontor * icd10 * produkt *"));

    ScriptedUi ui;
    TAMBUApp goApp(Edition::Workshop, ui, testEnvironment());
    goApp.Init(installation.path("ny/TAMBU.ini"));
    // The program must start on the new database without a message, so the starter tables and the
    // ini file have to be complete enough for Init.
    EXPECT_THAT(ui.shown, IsEmpty());
    EXPECT_EQ(goApp.db().select<Kommune>("").size(), 2);
    EXPECT_TRUE(findProdukt(goApp.db(), 121000, testDay) && findTrkontor(goApp.db(), "2340"));
}

TEST(Installer, LoadsOnlyTheDatabasesThatTheIniFileNames)
{
    const struct {
        const char* movedTo;
        const char* iniLines;
        const char* loaded;
    } cases[] = {
        {"annen", "katalogdata=%/ANNEN\\", "ANNEN: kommune 2"},
        {"annen", "katalogdata=%/annen\nregioninndeling=JA", "annen: kommune 2"},
        {"annen", "katalogdata=annen", "annen: kommune 2"},
        {"2340/data", "regioninndeling=ja", "2340/DATA: kommune 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.iniLines);
        const Installation installation;
        const QDir base(installation.path());
        // The directory 2340 must exist before data can be moved to 2340/data. The rename works on
        // a copy because base is const.
        ASSERT_TRUE(base.mkdir("2340") && QDir(base).rename("data", test.movedTo));
        installation.addIniLine(QString(test.iniLines).replace(u'%', installation.path()));
        installation.write("temp/kommune.csv", twoMunicipalities);

        EXPECT_THAT(load(installation), ElementsAre(test.loaded));

        // A database made afresh in the default place would show up here as a new data directory.
        EXPECT_FALSE(base.exists("data"));
        // The current directory belongs to the whole process. The guard is declared after the
        // Installation and so runs before it is destroyed, in each round.
        const auto goBack = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
        QDir::setCurrent(base.path());
        EXPECT_EQ(Workstation(installation, Edition::LocalOffice).db().select<Kommune>("").size(), 2);
    }
}

TEST(Installer, MakesEveryRegionsDatabaseAndThenLoadsAllOrNone)
{
    const Installation installation;
    installation.addIniLine("regioninndeling=JA\nkontornummer=1201");
    EXPECT_EQ(load(installation, {}, {}).filter("/DATA new:").size(), 7);
    const Workstation west(installation, Edition::LocalOffice);
    EXPECT_THAT(west.ui.shown, ElementsAre(HasText("Informasjon om HUX-kontor mangler")));

    installation.write("temp/kommune.csv", twoMunicipalities);
    Store north(installation.path("2360/DATA/TAMBU.db"), Store::Access::ReadWrite);
    // One database at version 26 must stop the load for all of them. That west still has OSLO
    // proves that no other region was loaded first.
    north.execute("UPDATE oppsett SET dbversjon = 26");
    EXPECT_THAT(refusalOf([&] { load(installation); }), HasText("må oppgraderes først"));
    EXPECT_TRUE(west.db().value<bool>("SELECT 1 FROM kommune WHERE kommunenavn = 'OSLO'"));

    north.execute("UPDATE oppsett SET dbversjon = 27");
    // Seven regions and the undivided database make eight.
    EXPECT_EQ(load(installation).filter(": kommune 2").size(), 8) << "the undivided database is still there";
    EXPECT_EQ(west.db().select<Kommune>("").size(), 2);
    EXPECT_EQ(north.select<Kommune>("").size(), 2);
}

TEST(Installer, ChangesNothingWhenItFails)
{
    const Installation installation;
    const QByteArray container = installation.read("data/TAMBU.db");
    installation.write("temp/kommune.csv", "kommunenr\n0001\n");
    installation.write("temp/icd10.csv", "icd10,tekst\nM21,\n ,blank\n");
    for (const char* base : {"", "ny"}) {
        EXPECT_EQ(refusalOf([&] { load(installation, base); }), "icd10.csv, linje 3: icd10 mangler verdi");
        EXPECT_THAT(refusalOf([&] { load(installation, base, "ut"); }), HasText("har ingen av filene kommune.csv, "));
    }
    // The whole file is compared byte by byte, and a base directory that did not exist must not be
    // left behind.
    EXPECT_EQ(installation.read("data/TAMBU.db"), container);
    EXPECT_FALSE(QDir(installation.path("ny")).exists());

    // A plain file named restore blocks the directory of that name. Whatever the installer made in
    // inn before it failed must be gone again, while inn and the file, which were there already,
    // stay.
    installation.write("inn/restore", "in the way of the last directory");
    EXPECT_THROW(load(installation, "inn", {}), Failure);
    EXPECT_THAT(QDir(installation.path("inn")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                ElementsAre("restore"));
}

} // namespace
} // namespace tambu::test
