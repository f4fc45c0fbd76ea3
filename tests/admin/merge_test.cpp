/*
 * Merges another database into this one with fusjon and compares the messages and the resulting
 * rows. TwoDatabases fills both sides: here receives, there is the source, and mergeFrom answers
 * the question, names the source directory and returns what was shown. The success tests follow
 * new ids and numbers through the tables; the refusal test upsets one thing per case and checks
 * that no settlement or supplier has been added here.
 */
#include "admin/merge.h"

#include "frame/logs.h"
#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;

const QString merged = "Fusjonering av TAMBU-databaser er gjennomført. Status: ok";
const QString stopped = "Fusjonering av TAMBU-databaser ble avbrutt på grunn av at feil oppstod.";

/// This installation, and another with two settlements in two workshops.
struct TwoDatabases {
    // The first settlement there has the same supplier and number as the one here, so it must get
    // a new number; the second belongs to another supplier and can keep its own.
    TwoDatabases()
    {
        addSettlement(here.goApp);
        Oppgjoer other = validSettlement();
        other.orgnummer = "888888888";
        const int first = addSettlement(there.goApp);
        const int second = addSettlement(there.goApp, other);
        addInvoice(there.goApp, first, validInvoice(), {validLine(), validLine()});
        addInvoice(there.goApp, second);
        // The settlement number also stands in the report text, where the merge has to change it
        // too.
        there.db().insert(Oppgjrapp{first, "Oppgjørsperiode   20250201 \nrest\n"});
        there.db().insert(Kredit{second, 1, first, 1, testDay, 1000_kr});
        // Settlement 77 does not exist in the source, so this row is not to be carried over.
        there.db().insert(Kredit{second, 2, 77, 1, testDay, 1000_kr});
        // As a control of the credit note's settlement that has not finished leaves it.
        there.db().execute("UPDATE kredit SET foroppgjoer = kreditnotaoid, forlopenr = kreditnotalopenr");
        // Supplier 999999999 now has a different name on each side; the name here is the one that
        // stays.
        there.db().execute("UPDATE leverandoer SET navn = 'ANNET NAVN'");
        loggpgm(there.goApp, {.kategori = "Ny kred.regn", .oppgjoerid = second});
        // Belongs to no settlement and is therefore left behind.
        loggpgm(there.goApp, {.kategori = "FTP-sending"});
    }

    // Queues a single yes and drops the first message, the question itself. Since takeShown
    // empties the list, a test can merge twice.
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

struct Merge : testing::Test, TwoDatabases {};

TEST_F(Merge, CarriesEverythingOverUnderNewIdsAndFreeNumbers)
{
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged));

    Store& db = here.db();
    // Id 1 is taken here, so 1 and 2 from the source become 2 and 3. Number 20250201 is taken for
    // 999999999 and becomes 20250241, but is free for 888888888.
    EXPECT_THAT(db.query<QString>("SELECT oppgjoerid || ' ' || orgnummer || ' ' || oppgjoernr FROM oppgjoer"),
                ElementsAre("1 999999999 20250201", "2 999999999 20250241", "3 888888888 20250201"));
    EXPECT_THAT(db.query<QString>("SELECT navn FROM leverandoer"), ElementsAre("TESTVERKSTED", "ANNET NAVN"));
    EXPECT_EQ(count("avdeling"), 2);
    Regning expected = validInvoice();
    expected.oppgjoerid = 2;
    EXPECT_EQ(findRegning(db, 2, 1), expected);
    EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM varelinj"), ElementsAre(2, 2, 3));
    EXPECT_THAT(db.select<Oppgjrapp>(""), ElementsAre(Oppgjrapp{2, "Oppgjørsperiode   20250241 \nrest\n"}));
    // The references follow their settlements: 2 has become 3 and 1 has become 2. The last pair
    // held the credit note's own old id and must follow as well.
    EXPECT_THAT(db.select<Kredit>(""), ElementsAre(Kredit{3, 1, 2, 1, testDay, 1000_kr, 0, false, 3, 1}));
    EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM logg"), ElementsAre(3));

    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged)) << "the first merge left something behind";
}

// The two numbers differ only by the B, so neither may be cut or taken for the other; both are
// unused here and stay as they are.
TEST_F(Merge, KeepsAFreeNumberWhole)
{
    there.db().execute(
        "UPDATE oppgjoer SET orgnummer = '999999999', oppgjoernr = iif(oppgjoerid = 1, '20250301B', '20250301')");
    EXPECT_THAT(mergeFrom(source.path("data")), ElementsAre(merged));
    EXPECT_THAT(here.db().query<QString>("SELECT oppgjoernr FROM oppgjoer ORDER BY oppgjoerid"),
                ElementsAre("20250201", "20250301B", "20250301"));
}

TEST(MergeRefusal, SaysThatNothingWasMergedAndWhy)
{
    // The longer closing is expected once the source has been opened and its version accepted;
    // earlier refusals give the short one.
    const QString nothingMerged = stopped + " Ingenting er fusjonert inn.";
    struct Case {
        const char* name;
        std::function<QString(TwoDatabases&)> prepare; ///< gives the directory to choose
        QString reason;                                ///< `%1` for that directory
        QString closing;
    };
    const auto data = [](TwoDatabases& both) { return both.source.path("data"); };
    const Case cases[] = {
        {"no directory", [](TwoDatabases&) { return QString(); }, "Ingen katalog valgt. Fusjonering er derfor avbrutt.",
         stopped},
        {"no database", [](TwoDatabases& both) { return both.source.path("inn"); }, "Finner ikke tabellen %1/TAMBU.db",
         stopped},
        {"no database file",
         [](TwoDatabases& both) {
             both.source.write("ut/TAMBU.db", QByteArray(5000, 'x'));
             return both.source.path("ut");
         },
         "Klarer ikke å åpne tabell %1/TAMBU.db", stopped},
        {"this database", [](TwoDatabases& both) { return both.target.path("data"); },
         "Klarer ikke å åpne tabell %1/TAMBU.db", stopped},
        {"another version",
         [&](TwoDatabases& both) {
             both.there.db().execute("UPDATE oppsett SET dbversjon = 26");
             return data(both);
         },
         "TAMBU-databasen du ønsker å innfusjonere har ikke samme versjon som denne. Start TAMBU på den andre "
         "databasen for å oppgradere, avslutt, og prøv igjen.",
         stopped},
        {"a table missing",
         [&](TwoDatabases& both) {
             // A view can still be read by the old name, so a trial SELECT would succeed; the
             // refusal needs a check that logg is a table.
             both.there.db().execute("ALTER TABLE logg RENAME TO hidden");
             both.there.db().execute("CREATE VIEW logg AS SELECT * FROM hidden");
             return data(both);
         },
         "Finner ikke tabellen %1/TAMBU.db (logg)", nothingMerged},
        {"a table damaged",
         [](TwoDatabases& both) {
             Store& db = both.there.db();
             const int size = db.value<int>("PRAGMA page_size");
             const int page = db.value<int>("SELECT rootpage FROM sqlite_schema WHERE name = 'regning'");
             // Pages are numbered from 1, so page 5 of 4096 bytes would begin at 16384.
             // Overwriting the root page of regning in a copy leaves a file that still opens, with
             // that table unreadable.
             both.source.write(
                 "ut/TAMBU.db",
                 both.source.read("data/TAMBU.db").replace((page - 1) * size, size, QByteArray(size, 'x')));
             return both.source.path("ut");
         },
         "Klarer ikke å åpne tabell %1/TAMBU.db (regning)", nothingMerged},
        {"ids used up",
         [&](TwoDatabases& both) {
             // Leaves too few ids for the two settlements that come in.
             both.here.db().execute("UPDATE oppsett SET oppgjoerid = 9999998");
             return data(both);
         },
         "Avbryter fusjonering pga manglende intern oppgjørs-id", nothingMerged},
        {"no free number",
         [&](TwoDatabases& both) {
             // The two incoming settlements now clash with each other, not with the one here.
             both.there.db().execute("UPDATE oppgjoer SET orgnummer = '888888888', oppgjoernr = '2025'");
             return data(both);
         },
         "Avbryter fusjonering pga manglende oppgjørsnr for oppgjør 2025 (org.nr 888888888, avd.nr 00001).",
         nothingMerged},
        {"a failure while copying",
         [&](TwoDatabases& both) {
             // Strikes when the first invoice is copied, so the counts below also show that
             // settlements and suppliers copied before it are rolled back.
             both.here.db().execute("CREATE TRIGGER full BEFORE INSERT ON regning BEGIN SELECT raise(ABORT, 'x'); END");
             both.here.ui.errorChoices = {ErrorChoice::Ignore};
             return data(both);
         },
         {},
         nothingMerged},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh pair for each case, since prepare changes the databases.
        TwoDatabases both;
        const QString directory = test.prepare(both);

        // Works on a copy because replace changes the string itself. An empty reason means that
        // the closing is the only message expected.
        const QString reason = QString(test.reason).replace("%1", directory);
        const QStringList expected = reason.isEmpty() ? QStringList{test.closing} : QStringList{reason, test.closing};

        EXPECT_EQ(both.mergeFrom(directory), expected);
        EXPECT_EQ(both.count("oppgjoer"), 1);
        EXPECT_EQ(both.count("leverandoer"), 1);
    }
}

} // namespace
} // namespace tambu::test
