/*
 * Drives the screen where a user marks waiting files to be read, and checks which files tamb4220
 * returns. The same three files are offered to a normal user, who marks and sorts, and to a
 * read-only user, who must get an empty list.
 */
#include "exchange/screens/file_choice.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QAbstractButton>
#include <QScrollBar>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

// The amounts are chosen to tell sorting by value from sorting by text: 1000,50 is the largest but
// would come last as text.
const std::vector<WaitingFile> waiting = {
    {"a", "999999999", "00001", "TESTVERKSTED", "EN", "20250202", {2025, 3, 3}, 900_kr},
    {"b", "999999999", "00002", "TESTVERKSTED", "TO", "20250201", {2025, 3, 3}, 100050_oere},
    {"c", "999999999", "00010", "TESTVERKSTED", "TI", "20250203", {2025, 2, 28}, 5_kr},
};

TEST(FileChoice, KeepsTheMarksThroughSortingAndWantsAtLeastOne)
{
    Installation installation;
    Workstation user(installation, Edition::LocalOffice);
    std::vector<WaitingFile> chosen;
    const auto work = [&](const Screen& screen) {
        // The test's display is 800 pixels wide: the names give way, not the last column.
        EXPECT_EQ(screen.grid().horizontalScrollBar()->maximum(), 0);
        EXPECT_THAT(screen.column("Avd.nr *"), ElementsAre("10", "2", "1"));
        screen.click("Les inn markerte oppgjør");
        EXPECT_THAT(user.ui.takeShown(), ElementsAre("Ingen oppgjør er markert"));
        // Marks the file with department 10. After sorting it is in the last row, so its mark has
        // to follow the file and not the row number.
        screen.clickCell(0, "Markert");
        screen.clickHeading("Refusjon *");
        EXPECT_THAT(screen.column("Avd.nr *"), ElementsAre("2", "1", "10"));
        // A double click outside the mark column must mark the row as well, here department 2 with
        // the largest amount.
        screen.doubleClickCell(0, "Navn *");
        screen.click("Les inn markerte oppgjør");
    };
    operate([&] { chosen = tamb4220(user.goApp, waiting); }, {{"TAMBU4220", work}});
    EXPECT_THAT(chosen, ElementsAre(Field(&WaitingFile::name, "b"), Field(&WaitingFile::name, "c")));
}

TEST(FileChoice, GivesAReadOnlyUserNothingToRead)
{
    Installation installation;
    Workstation user(installation, Edition::LocalOffice);
    user.goApp.BareLese = true;
    const auto work = [](const Screen& screen) {
        screen.clickCell(0, "Markert");
        EXPECT_FALSE(screen.button("Les inn markerte oppgjør").isEnabled());
        // The screen has to be closed this way, as the button that reads the files is disabled.
        screen.click("Avslutt");
    };
    operate([&] { EXPECT_THAT(tamb4220(user.goApp, waiting), IsEmpty()); }, {{"TAMBU4220", work}});
}

} // namespace
} // namespace tambu::test
