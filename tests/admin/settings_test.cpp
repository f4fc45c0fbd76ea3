/*
 * Tests the screens for directories and file format, for the switches, and for automatic invoice
 * numbers. Each test opens a screen through open(), works in it as a user would, and compares the
 * stored settings with what the running program holds. Some tests change the database while the
 * screen is open, to see that saving leaves alone what the user did not touch.
 */
#include "admin/screens/settings_screens.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QAbstractButton>

namespace tambu::test {
namespace {

using testing::ElementsAre;

const QString automatic = "Automatisk påføring ved sending ( OBS ! Kun hvis felt er blankt!)";
const QString counter = "Løpenr - sist brukte nr.Oppdateres for hvert oppgjør som sendes";
const QString preview = "Fullstendig fakturanr påført neste oppgjør ";

struct Settings : testing::Test {
    void open(void (*screen)(TAMBUApp&), const QString& name, const std::function<void(const Screen&)>& work)
    {
        operate([&] { screen(user.goApp); }, {{name, work}});
    }
    // Reads from the database each time, so it shows what was saved and not what the program
    // remembers.
    Oppsett stored() const { return readOppsett(user.db()); }

    Installation installation;
    Workstation user{installation, Edition::Workshop};
};

// The directory loses its outer spaces and gets forward slashes, and format 5 is lowered to 3, the
// highest allowed.
TEST_F(Settings, LimitTheFormatAndApplyTheDirectoriesAtOnce)
{
    // Starts below the limit, so that the 3 found later must come from the screen.
    user.db().execute("UPDATE oppsett SET ediformatnr = 1");
    user.ui.answers = {false};
    open(tamb8000, "KIRU8000", [](const Screen& screen) {
        screen.type("Katalog for utlegging av oppgjør for oversending til HUX", " w:\\edi\\ ");
        screen.type("Filformatnr for sending av oppgjør til HUX", "5");
        screen.click("Lagre");
    });
    EXPECT_THAT(user.ui.shown, ElementsAre("Filformatnr kan maksimalt være 3", "Data er oppdatert i databasen."));
    EXPECT_EQ(stored().ediformatnr, 3);
    EXPECT_EQ(stored().katalogut, "w:/edi/");
    // The running program uses the new directory without a restart.
    EXPECT_EQ(user.goApp.DirUt, "w:/edi/");
}

// The leading dot stands for the program's base directory, and the full path is what gets stored.
TEST_F(Settings, TakeARelativeDirectoryFromTheInstallationsBase)
{
    open(tamb8000, "KIRU8000", [](const Screen& screen) {
        screen.type("Katalog for innlesing av oppgjør fra leverandørens system", "./inn2");
        screen.click("Lagre");
    });
    EXPECT_EQ(stored().kataloginn, user.goApp.DirStdHoved + "/inn2");
    EXPECT_EQ(user.goApp.DirInn, stored().kataloginn);
}

// Return in the field both leaves it and asks to save. As the number is refused, not even the
// lowered value 3 may be stored.
TEST_F(Settings, EnterOnARefusedFormatSavesNothing)
{
    user.db().execute("UPDATE oppsett SET ediformatnr = 1");
    user.ui.answers = {false};
    open(tamb8000, "KIRU8000", [](const Screen& screen) {
        screen.typeAndStay("Filformatnr for sending av oppgjør til HUX", "5");
        screen.press(Qt::Key_Return);
        EXPECT_TRUE(screen.isOpen());
    });
    EXPECT_EQ(stored().ediformatnr, 1);
}

TEST_F(Settings, StoreTheSwitchesAndNothingElse)
{
    Oppsett expected = stored();
    expected.autorapp = expected.autolist = expected.autokred = true;
    expected.edinr = 7;
    open(tamb8100, "Blmform1", [&](const Screen& screen) {
        // Another user's change after the screen was opened. Writing back the whole row as first
        // read would undo it, so only the switches may be saved.
        user.db().execute("UPDATE oppsett SET edinr = 7");
        screen.click("Alltid");
        screen.click("Liste over innleste oppgjør");
        screen.click("Automatisk kreditering ved like regningsnummer og dato");
        screen.click("Lagre");
    });
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(user.goApp.AutoKred);
}

// A read-only user sees the switches but can neither change nor save them, while Ctrl+F12 still
// works.
TEST_F(Settings, OnlyShowTheSwitchesToAReadOnlyOffice)
{
    user.goApp.gcVariant = Edition::LocalOffice;
    user.goApp.BareLese = true;
    user.goApp.RegionNr = "2340";
    open(tamb8100, "Blmform1", [](const Screen& screen) {
        EXPECT_FALSE(screen.button("Ugyldiggjør automatisk tidligere oppgjør").isEnabled());
        EXPECT_FALSE(screen.button("Lagre").isEnabled());
        screen.press(Qt::Key_F12, Qt::ControlModifier);
    });
    EXPECT_THAT(user.ui.shown, ElementsAre("Systemdato: . Region: 2340"));
}

TEST_F(Settings, PreviewTheNextInvoiceNumberAndWantBothParts)
{
    open(tamb8200, "Blmform1", [](const Screen& screen) {
        // Turns the numbering on with both parts empty, so the first save stops at part 1, the
        // second at part 2 and the third at a letter that cannot be sent.
        screen.click(automatic);
        screen.click("Lagre");
        screen.type("Første del av fakturanr :", "ABCDEFGHIJ");
        screen.type(counter, "98");
        screen.click("Lagre");
        screen.type("Siste del av fakturanr :", "Ł");
        screen.click("Lagre");
        screen.type("Siste del av fakturanr :", "VWXYZ");
        // The next number is 98 + 1 = 99. Ten characters, two digits and five characters make 17,
        // and the last part is cut to keep 15.
        EXPECT_EQ(screen.text(preview), "ABCDEFGHIJ99VWX");
        screen.click("Lagre");
    });
    EXPECT_THAT(user.ui.shown,
                ElementsAre("Fakturadel 1 ikke utfylt", "Fakturadel 2 ikke utfylt", HasText("tegn som ikke kan sendes"),
                            "Data lagret i databasen"));
    // The preview does not use up a number: the counter stays at the last one used.
    EXPECT_EQ(stored().pafaktnr, 98);
    EXPECT_EQ(user.goApp.FaktAuto, 3);
}

// Normally a counter raised elsewhere while the screen is open must survive the save. Only the
// choice of no numbering sets it back to 0 and clears the parts.
TEST_F(Settings, UndoAnotherWorkstationsNumberOnlyWhenTheModeResetsTheCounter)
{
    for (const bool reset : {false, true}) {
        // Gives both rounds the same start, since the second would otherwise begin with what the
        // first one left.
        user.db().execute("UPDATE oppsett SET faktauto = 3, fakturadel1 = 'A', fakturadel2 = 'B', pafaktnr = 0");
        open(tamb8200, "Blmform1", [&](const Screen& screen) {
            user.db().execute("UPDATE oppsett SET pafaktnr = 1");
            if (reset)
                screen.click("Ingen endring");
            screen.click("Lagre");
        });
        EXPECT_EQ(stored().pafaktnr, reset ? 0 : 1);
        EXPECT_EQ(stored().fakturadel1, reset ? "" : "A");
    }
}

} // namespace
} // namespace tambu::test
