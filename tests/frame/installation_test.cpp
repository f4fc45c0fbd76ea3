/*
 * Checks the reading of reference data from CSV and the installer that loads such files into an
 * installation. Refusals are turned into text by one helper, so that the tests can compare the
 * message and the line it names. The installer tests run it on an installation in use and on files
 * with errors, and then look at what was replaced and what was left as it was.
 */
#include "frame/installation.h"

#include "frame/reference_csv.h"
#include "support/fixtures.h"
#include "support/workstation.h"

#include <QDir>

namespace tambu::test {
namespace {

using testing::ElementsAre;

// Runs the work and returns its refusal as text: a CsvError with its line number in front, another
// Failure by its message alone. Other exceptions pass through and fail the test.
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
    // The input has a byte order mark, a comma and doubled quotes inside a quoted cell, and an
    // empty line that gives no row. The row of empty cells does count, and gives a Produkt with
    // default values.
    const auto rows = rowsFromCsv<Produkt>("\xEF\xBB\xBFpris,artnavn,gyldigfra,artikkelnr,aktivhjlpm\r\n"
                                           "12.5,\"Såle, \"\"myk\"\"\",2024-02-29,121000,1\r\n"
                                           "\r\n"
                                           ",,,,");
    // Fields without a column keep their defaults, and the price 12.5 becomes 1250 øre.
    const Produkt sole = {121000, "Såle, \"myk\"", 0, 1250_oere, QDate(2024, 2, 29), {}, 0, true};
    EXPECT_THAT(rows, ElementsAre(sole, Produkt()));
}

TEST(ReferenceCsv, NamesTheLineOfWhatIsWrong)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"", "1: feltnavnene mangler"},
        {"navn\n", "1: ukjent felt: navn"},
        {"pris,pris\n", "1: feltet er nevnt to ganger"},
        {"artnavn,pris\n\"to\nlinjer\",1\nkort\n", "4: raden har 1 felt"},
        {"artnavn\n\"åpen\n", "2: anførselstegn er ikke avsluttet"},
        {"artnavn\n\"a\"b\n", "2: anførselstegn eller linjeskift"},
        {"artnavn\nbl\xE5\n", "2: teksten er ikke UTF-8"},
        {"artnavn\n" + QByteArray(96, 'a'), "2: artnavn er lengre enn 95 tegn"},
        {"artikkelnr\n12a\n", "2: artikkelnr er ikke et gyldig heltall"},
        {"artikkelnr\n2147483648\n", "2: artikkelnr er ikke et gyldig heltall"},
        {"pris\n\"1,50\"\n", "2: pris er ikke et beløp"},
        {"pris\n1.505\n", "2: pris er ikke et beløp"},
        {"gyldigtil\n2025-02-29\n", "2: gyldigtil er ikke en dato"},
        {"aktivhjlpm\nja\n", "2: aktivhjlpm må være 0 eller 1"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(refusalOf([&] { rowsFromCsv<Produkt>(c.first); }).toStdString(),
                    testing::StartsWith(c.second.toStdString()));
    }
}

TEST(Installer, ReplacesOnlyTheTablesGivenWhileOthersWork)
{
    const Installation installation;
    Workstation station(installation, Edition::Workshop);
    const int id = addSettlement(station.goApp);
    const QByteArray ini = installation.read("TAMBU.ini");
    installation.write("temp/kommune.csv", "kommunenr,kommunenavn\n0001,TESTBY\n");
    installation.write("temp/trkontor.csv", "tknr,tknavn\n0002,Testkontor\n");

    install(installation.path(), installation.path("temp"));
    // A second run without a source must keep what the first one loaded, so the checks below cover
    // both.
    install(installation.path());

    EXPECT_THAT(station.db().select<Kommune>(""), ElementsAre(Kommune{"0001", "TESTBY"}));
    EXPECT_THAT(station.db().select<Trkontor>(""), ElementsAre(Trkontor{"0002", "Testkontor"}));
    EXPECT_TRUE(findProdukt(station.db(), 121000, testDay));
    EXPECT_TRUE(findOppgjoer(station.db(), id));
    EXPECT_EQ(installation.read("TAMBU.ini"), ini);
}

TEST(Installer, ChangesNothingWhenItFails)
{
    const Installation installation;
    const QByteArray container = installation.read("data/TAMBU.db");
    installation.write("temp/kommune.csv", "kommunenr\n0001\n");
    installation.write("temp/produkt.csv", "pris\n1\nx\n");
    // Tried on the existing installation, whose database must stay the same to the byte, and on a
    // new directory, which must not be left behind.
    for (const QString& base : {installation.path(), installation.path("ny")})
        EXPECT_TRUE(refusalOf([&] { install(base, installation.path("temp")); }).startsWith("produkt.csv, linje 3: "));
    EXPECT_EQ(installation.read("data/TAMBU.db"), container);
    EXPECT_FALSE(QDir(installation.path("ny")).exists());

    // A file bears the name of a directory that the installer needs. The directories it made
    // before meeting it must be gone again, and the file must remain.
    installation.write("inn/brukere", "in the way of the last directory");
    EXPECT_THROW(install(installation.path("inn")), Failure);
    EXPECT_THAT(QDir(installation.path("inn")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                ElementsAre("brukere"));
}

} // namespace
} // namespace tambu::test
