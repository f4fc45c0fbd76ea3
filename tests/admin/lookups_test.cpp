/*
 * Searches for diagnoses, offices and products, mostly by driving the lookup screens through
 * operate, which hands the open screen to a work function, and partly by calling the find
 * functions directly. The office test relies on what the installation brings, while the diagnosis
 * and product tests first empty their table, so their results rest on the rows they insert.
 */
#include "admin/lookups.h"

#include "admin/screens/lookup_screens.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Lookups : testing::Test {
    Installation installation;
    Workstation user{installation, Edition::Workshop};
};

TEST_F(Lookups, DiagnosesOfOneCodeStandEarliestFirstInBothDirections)
{
    user.db().execute("DELETE FROM icd10");
    user.db().insertAll(std::vector<Icd10>{
        {"M21", "ny", QDate(2020, 1, 1)}, {"M21", "gammel", QDate(1999, 1, 1)}, {"M20", "annen"}, {"S88", "utenfor"}});
    const auto work = [](const Screen& screen) {
        screen.type("ICD10-Kode :", "m2*");
        EXPECT_THAT(screen.column("Beskrivelse *"), ElementsAre("annen", "gammel", "ny"));
        // Turns only the order of the codes: within M21, gammel from 1999 still comes before ny
        // from 2020.
        screen.clickHeading("ICD10 kode *");
        EXPECT_THAT(screen.column("Beskrivelse *"), ElementsAre("gammel", "ny", "annen"));
        // A star works at the end of a code but not inside it, or M21 would be found.
        screen.type("ICD10-Kode :", "M*1");
        EXPECT_TRUE(screen.shows("Antall funnet : 0"));
    };
    operate([&] { tamb6000(user.goApp); }, {{"TAMB6000", work}});
}

TEST_F(Lookups, OfficesAreFoundByNameOrNumberAndSortTheNorwegianWay)
{
    const auto work = [&](const Screen& screen) {
        screen.click("Søk");
        EXPECT_THAT(user.ui.takeShown(), ElementsAre("Du må oppgi et søkebegrep"));
        screen.type("Navn", "*");
        screen.click("Søk");
        EXPECT_THAT(screen.column("HUX lokalt navn *"),
                    ElementsAre("Midt-Norge", "Nord", "Oslo", "Sør", "Vest", "Øst"));
        screen.type("Navn", "ø");
        screen.click("Søk");
        screen.clickCell(0, "HUX lokalt nr *");
        EXPECT_EQ(screen.text("Ktr nr:"), "2320");
        screen.button("Søk på navn").setFocus();
        screen.press(Qt::Key_Down);
        EXPECT_TRUE(screen.field("Ktr nr:").hasFocus());
        // The test leaves ø in Navn, so finding Vest shows that the search now goes by number.
        screen.type("Ktr nr:", "234");
        screen.click("Søk");
        EXPECT_THAT(screen.column("HUX lokalt navn *"), ElementsAre("Vest"));
    };
    operate([&] { tamb6250(user.goApp); }, {{"KIRU6250", work}});
    // As a LIKE pattern % would match every name, so it has to be taken as plain text.
    EXPECT_THAT(findMunicipalities(user.db(), SearchBy::Name, "%"), IsEmpty());
}

TEST_F(Lookups, ProductsAreFoundByNumberBeforeNameAndByValidity)
{
    user.db().execute("DELETE FROM produkt");
    user.db().insertAll(std::vector<Produkt>{
        {.artikkelnr = 121000, .artnavn = "Lårprotese", .gyldigtil = testDay},
        {.artikkelnr = 122000, .artnavn = "Lårhylse", .gyldigtil = testDay.addDays(-1)},
        {.artikkelnr = 361000, .artnavn = "Ortose", .gyldigfra = testDay.addDays(1)},
    });
    const auto count = [&](const ProductSearch& search) { return findProducts(user.db(), search).size(); };
    EXPECT_EQ(count({.number = "1*2"}), 2U);
    // A number, even a lone star, goes before the name, so Ort does not narrow the three.
    EXPECT_EQ(count({.number = "*", .name = "Ort"}), 3U);
    EXPECT_EQ(count({.name = "LÅR"}), 2U);
    // In names a star is an ordinary character, unlike in numbers.
    EXPECT_EQ(count({.name = "lår*"}), 0U);

    const auto work = [](const Screen& screen) {
        EXPECT_TRUE(screen.shows("Antall funnet :3"));
        screen.click("Vis bare produkt gyldig pr dato");
        // A product valid to testDay still counts on that day; the other two ended the day before
        // or start the day after.
        EXPECT_THAT(screen.column("Varenr. *"), ElementsAre("121000"));
    };
    operate([&] { tamb6400(user.goApp); }, {{"KIRU6400", work}});
}

} // namespace
} // namespace tambu::test
