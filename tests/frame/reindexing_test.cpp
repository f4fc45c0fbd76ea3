/*
 * Runs the reindexing of all databases of an installation and checks its progress texts, its
 * messages and what it leaves in the files. One test has the databases to itself, one has a second
 * workstation open, and one puts a broken and a busy database beside the others. The date in the
 * settings and the usage log show what was recorded in each case.
 */
#include "support/fixtures.h"
#include "support/workstation.h"

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

class Reindexing : public testing::Test {
protected:
    Installation installation;
    Workstation user{installation, Edition::HeadOffice};
};

TEST_F(Reindexing, RemovesDeletedRowsForGoodAndEndsTheLocks)
{
    const int id = addSettlement(user.goApp);
    // Lets SQLite leave deleted content in the file. Otherwise the name would be gone before the
    // reindexing, and the test could not tell that it was the reindexing that removed it.
    user.db().executeAlone("PRAGMA secure_delete = OFF");
    addInvoice(user.goApp, id);
    user.db().execute("DELETE FROM regning");
    ASSERT_TRUE(installation.read("data/TAMBU.db").contains("TESTPERSON"));
    user.goApp.locks().lockSettlement(id).keep();
    // Not a valid database, so opening it would give an error message. It is one of the four files
    // counted, and accounts for the 25 % that comes before any file is named.
    installation.write("data/2019.db", "a history file is not even opened");
    QStringList progress;
    user.ui.onProgress = [&](const QString& text) { progress << text; };

    user.goApp.Reindekser();

    EXPECT_THAT(progress,
                ElementsAre("Reindekserer 4 databaser. Vennligst vent...", "25 %", "Reindekserer nå TAMBU.db...",
                            "50 %", "Reindekserer nå poststed.db...", "75 %", "Reindekserer nå trkontor.db...",
                            "100 %"));
    EXPECT_THAT(user.ui.shown, ElementsAre("Databasene er nå reindeksert"));
    EXPECT_FALSE(installation.read("data/TAMBU.db").contains("TESTPERSON"));
    EXPECT_EQ(readOppsett(user.db()).datoreindex, testDay);
    EXPECT_GT(user.db().value<int>("SELECT count(*) FROM trkontor"), 0);
    const Workstation other(installation, Edition::HeadOffice);
    // The lock kept above was never released by the test, so another can take it only because the
    // reindexing ended it.
    EXPECT_TRUE(other.goApp.locks().lockSettlement(id));
}

TEST_F(Reindexing, IsRefusedWhileAnotherHasTheDatabaseOpen)
{
    const Workstation other(installation, Edition::HeadOffice);
    user.goApp.Reindekser();

    EXPECT_THAT(user.ui.shown,
                ElementsAre("Du må være eneste bruker for å kunne reindeksere\rDu får derfor ikke reindeksert nå"));
    EXPECT_FALSE(readOppsett(user.db()).datoreindex.isValid());
    // The attempt is logged even though it was refused, while the date stays unset.
    EXPECT_EQ(user.db().value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'PREINDEKSER'"), 1);
}

TEST_F(Reindexing, TellsOfEachFileThatFailsAndGoesOnButClaimsNoSuccess)
{
    installation.write("data/a.db", QByteArray(5000, 'x'));
    Store busy(installation.path("data/b.db"), Store::Access::Create);
    // The open transaction keeps b.db in use for as long as the reindexing runs.
    busy.transaction([&] { user.goApp.Reindekser(); });

    EXPECT_THAT(user.ui.shown,
                ElementsAre("Kan ikke reindeksere denne database. a.db\rVennligst sjekk installasjon.\r"
                            "Feilnr: 2091 Databasefilen er ødelagt (file is not a database)",
                            "Det finnes en annen bruker på denne database, b.db\rKan ikke reindeksere.\r"
                            "Feilnr:  108 Databasen er i bruk av en annen bruker"));
    // The date is set although two files failed; only the success message is withheld.
    EXPECT_EQ(readOppsett(user.db()).datoreindex, testDay);
}

} // namespace
} // namespace tambu::test
