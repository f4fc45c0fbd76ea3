/*
 * Drives the override code screen in the local office's edition and checks that the code belongs
 * to the date typed, or to the test day when the field is empty.
 */
#include "admin/screens/override_code_screen.h"

#include "frame/override_code.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

namespace tambu::test {
namespace {

TEST(OverrideCodeScreen, ShowsTheCodeOfTheDateTypedOrElseOfToday)
{
    const Installation installation;
    Workstation office(installation, Edition::LocalOffice);
    const auto work = [&](const Screen& screen) {
        EXPECT_TRUE(isOverrideCode(screen.text("er"), testDay));

        screen.type("Dato", "1.1.2030");
        // There is no 31 February, so the entry is refused and the date and code before it stay.
        screen.type("Dato", "31.2.2030");
        EXPECT_THAT(office.ui.shown, testing::ElementsAre("Ugyldig dato"));
        EXPECT_EQ(screen.text("Dagens nødkode for dato"), "01.01.2030");
        EXPECT_TRUE(isOverrideCode(screen.text("er"), QDate(2030, 1, 1)));

        // The cursor is still in the field, so Return has to take the date without closing the
        // screen.
        screen.typeAndStay("Dato", "02.01.2030");
        screen.press(Qt::Key_Return);
        ASSERT_TRUE(screen.isOpen());
        EXPECT_TRUE(isOverrideCode(screen.text("er"), QDate(2030, 1, 2)));

        screen.type("Dato", "");
        EXPECT_EQ(screen.text("Dagens nødkode for dato"), "14.03.2025");
        EXPECT_TRUE(isOverrideCode(screen.text("er"), testDay));
    };
    operate([&] { tamb8600(office.goApp); }, {{"KIRU8600", work}});
}

} // namespace
} // namespace tambu::test
