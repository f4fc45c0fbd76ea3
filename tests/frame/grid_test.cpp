/*
 * Runs a form with a four-row list and works it through clicks and keys as a user would, to check
 * sorting, marking and activation. Each step is given to work, which opens the form and hands the
 * step its screen; the form has to be closed again before work returns. Assertions on the grid
 * itself come after that, when the form has ended but still exists.
 */
#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTest>

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

struct Item {
    QString navn;
    Amount sum;
};

class Grid : public testing::Test {
protected:
    Grid()
    {
        auto* layout = new QVBoxLayout(&form);
        // The form's layout makes the form the parent of the grid, which is why the grid is
        // created with new and not deleted here.
        layout->addWidget(grid);
        layout->addLayout(buttonRow({blmbtnforste(form), blmbtnneste(form), blmbtnsiste(form), blmbtnok(form)}));
        // Two equal sums let a test see how ties are ordered, and the one negative sum gives the
        // Negativ column a single true value.
        grid->DataTilGrid({{"Ås", 900_kr}, {"berg", 10'000_kr}, {"Ærø", 900_kr}, {"Øy", -5_kr}});
    }

    void work(const std::function<void(const Screen&)>& step)
    {
        operate([&] { form.run(); }, {{"LISTE", step}});
    }

    Installation installation;
    Workstation user{installation, Edition::Workshop};
    blmform form{user.goApp, "LISTE"};
    ListGrid<Item>* grid = new ListGrid<Item>(
        {
            {{"Navn *"}, [](const Item& item) { return item.navn; }},
            {{"Sum *"}, [](const Item& item) { return item.sum; }},
            {{"Negativ"}, [](const Item& item) { return item.sum.isNegative(); }},
        },
        true);
};

TEST_F(Grid, HeadingsSortByValueDescendingFirstWithTheEarlierColumnSecond)
{
    work([](const Screen& screen) {
        screen.clickHeading("Negativ");
        // The order is unchanged because true sorts below false: descending puts Øy, the only
        // negative row, last, where it already stood.
        EXPECT_THAT(screen.column("Navn *"), ElementsAre("Ås", "berg", "Ærø", "Øy"));
        screen.clickHeading("Navn *");
        EXPECT_THAT(screen.column("Navn *"), ElementsAre("Ås", "Øy", "Ærø", "berg"));
        screen.clickHeading("Navn *");
        screen.clickHeading("Sum *");
        EXPECT_THAT(screen.column("Sum *"), ElementsAre("10.000,00", "900,00", "900,00", "-5,00"));
        // The second click on the name left it ascending, and that order settles the tie at 900:
        // Ærø comes before Ås, as Å is the last letter of the Norwegian alphabet. Compared as
        // text, 900,00 would have come before 10.000,00.
        EXPECT_THAT(screen.column("Navn *"), ElementsAre("berg", "Ærø", "Ås", "Øy"));
    });
}

TEST_F(Grid, ALongPressDoesNotSort)
{
    grid->ignoreLongPresses();
    work([&](const Screen&) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint heading(header->sectionPosition(1) + 20, 5);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, heading);
        QTest::qSleep(320);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, heading);
    });
    // An ordinary first click would have made the column descending, so false shows that the held
    // press was ignored.
    EXPECT_FALSE(grid->isDescending(1));
}

TEST_F(Grid, MarksFollowTheirRowsAndStripesTheScreen)
{
    work([&](const Screen& screen) {
        screen.clickCell(1, "Markert");
        screen.clickCell(3, "Navn *");
        screen.press(Qt::Key_Space);
        screen.clickHeading("Navn *");
        EXPECT_THAT(screen.column("Markert"), ElementsAre("", "x", "", "x"));
    });
    // The numbers are those of the rows as loaded, listed in screen order: Øy (3) now stands above
    // berg (1).
    EXPECT_THAT(grid->markedRows(), ElementsAre(3, 1));
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(210, 255, 210));

    // Loading new rows returns their number and drops the marks, which would otherwise point at
    // rows of the old list.
    EXPECT_EQ(grid->DataTilGrid({{"en"}, {"to"}}), 2);
    EXPECT_THAT(grid->markedRows(), testing::IsEmpty());
}

TEST_F(Grid, ActivatesTheRowTheUserStandsOnAndNotTheDefaultButton)
{
    QStringList activated;
    grid->onActivate = [&](int row, int) { activated << grid->row(row).navn; };
    work([&](const Screen& screen) {
        screen.clickHeading("Navn *");
        screen.doubleClickCell(1, "Sum *");
        screen.click("Gå til siste ");
        screen.click("Gå til neste");
        grid->setFocus();
        screen.press(Qt::Key_Return);
        EXPECT_TRUE(screen.isOpen());
    });
    // Sorted, the rows are Ås, Øy, Ærø, berg. The double click hits Øy; the buttons then go to
    // berg, where the step to the next row has nowhere to go, and Return activates it without
    // closing the form.
    EXPECT_THAT(activated, ElementsAre("Øy", "berg"));
}

} // namespace
} // namespace tambu::test
