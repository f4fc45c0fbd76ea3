#include "admin/merge.h"

#include "frame/logs.h"
#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;

const QString merged = "Fusjonering av TAMBU-databaser er gjennomført. Status: ok";
const QString stopped = "Fusjonering av TAMBU-databaser ble avbrutt på grunn av at feil oppstod.";

struct Merge : testing::Test {
    Merge()
    {
        addSettlement(here.goApp);
        Oppgjoer other = validSettlement();
        other.orgnummer = "888888888";
        const int first = addSettlement(there.goApp);
        const int second = addSettlement(there.goApp, other);
        addInvoice(there.goApp, first, validInvoice(), {validLine(), validLine()});
        addInvoice(there.goApp, second);
        there.db().insert(Oppgjrapp{first, "Oppgjørsperiode   20250201 \nrest\n"});
        there.db().insert(Kredit{second, 1, first, 1, testDay, 1000_kr});
        there.db().insert(Kredit{second, 2, 77, 1, testDay, 1000_kr});
        there.db().execute("UPDATE leverandoer SET navn = 'ANNET NAVN'");
        loggpgm(there.goApp, {.kategori = "Ny kred.regn", .oppgjoerid = second});
        loggpgm(there.goApp, {.kategori = "FTP-sending"});
    }

    QStringList mergeFrom(const QString& directory)
    {
        here.ui.answers = {true};
        here.ui.path = directory;
        fusjon(here.goApp);
        return here.ui.takeShown().mid(1);
    }

    int count(const std::string& table) const { return here.db().value<int>("SELECT count(*) FROM " + table); }

    Installation target;
    Installation source;
    Workstation here{target, Edition::Workshop};
    Workstation there{source, Edition::Workshop};
};

TEST_F(Merge, CarriesEverythingOverUnderNewIdsAndFreeNumbers)
{
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged));

    Store& db = here.db();
    EXPECT_THAT(db.query<QString>("SELECT oppgjoerid || ' ' || orgnummer || ' ' || oppgjoernr FROM oppgjoer"),
                ElementsAre("1 999999999 20250201", "2 999999999 20250241", "3 888888888 20250201"));
    EXPECT_THAT(db.query<QString>("SELECT navn FROM leverandoer"), ElementsAre("TESTVERKSTED", "ANNET NAVN"));
    EXPECT_EQ(count("avdeling"), 2);
    Regning expected = validInvoice();
    expected.oppgjoerid = 2;
    EXPECT_EQ(findRegning(db, 2, 1), expected);
    EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM varelinj"), ElementsAre(2, 2, 3));
    EXPECT_THAT(db.select<Oppgjrapp>(""), ElementsAre(Oppgjrapp{2, "Oppgjørsperiode   20250241 \nrest\n"}));
    EXPECT_THAT(db.select<Kredit>(""), ElementsAre(Kredit{3, 1, 2, 1, testDay, 1000_kr}));
    EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM logg"), ElementsAre(3));

    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged)) << "the first merge left something behind";
}

TEST_F(Merge, KeepsAFreeNumberWhole)
{
    there.db().execute(
        "UPDATE oppgjoer SET orgnummer = '999999999', oppgjoernr = iif(oppgjoerid = 1, '20250301B', '20250301')");
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged));
    EXPECT_THAT(here.db().query<QString>("SELECT oppgjoernr FROM oppgjoer ORDER BY oppgjoerid"),
                ElementsAre("20250201", "20250301B", "20250301"));
}

TEST_F(Merge, ASettlementWithoutIdOrNumberStopsItWithNothingStored)
{
    there.db().execute("UPDATE oppgjoer SET orgnummer = '888888888', oppgjoernr = '2025'");
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(stopped));

    there.db().execute("UPDATE oppgjoer SET oppgjoernr = '20250201'");
    here.db().execute("UPDATE oppsett SET oppgjoerid = 9999998");
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(stopped));

    EXPECT_EQ(count("oppgjoer"), 1);
    EXPECT_EQ(count("leverandoer"), 1);
}

TEST_F(Merge, RefusesWhatIsNoOtherDatabaseOfThisVersion)
{
    source.write("ut/TAMBU.db", QByteArray(5000, 'x'));
    EXPECT_THAT(mergeFrom(source.path("inn")), ElementsAre(HasText("Finner ikke tabellen "), stopped));
    EXPECT_THAT(mergeFrom(source.path("ut")), ElementsAre(HasText("Klarer ikke å åpne tabell "), stopped));
    EXPECT_THAT(mergeFrom(target.path("data")), ElementsAre(HasText("Klarer ikke å åpne tabell "), stopped));

    there.db().execute("ALTER TABLE logg RENAME TO hidden");
    there.db().execute("CREATE VIEW logg AS SELECT * FROM hidden");
    EXPECT_THAT(mergeFrom(source.path("data")),
                ElementsAre(HasText("Finner ikke tabellen "), HasText("Legg evt. tilbake sikkerhetskopi")));

    there.db().execute("UPDATE oppsett SET dbversjon = 26");
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(HasText("samme versjon som denne"), stopped));
    EXPECT_EQ(count("oppgjoer"), 1);
}

TEST_F(Merge, NamesTheOtherDatabaseWhenThatIsDamaged)
{
    const int pageSize = there.db().value<int>("PRAGMA page_size");
    const int page = there.db().value<int>("SELECT rootpage FROM sqlite_schema WHERE name = 'regning'");
    source.write("ut/TAMBU.db",
                 source.read("data/TAMBU.db").replace((page - 1) * pageSize, pageSize, QByteArray(pageSize, 'x')));

    EXPECT_THAT(
        mergeFrom(source.path("ut")),
        ElementsAre("Klarer ikke å åpne tabell " + source.path("ut/TAMBU.db") + " (regning)", HasText(stopped)));
    EXPECT_EQ(count("oppgjoer"), 1);
}

} // namespace
} // namespace tambu::test
