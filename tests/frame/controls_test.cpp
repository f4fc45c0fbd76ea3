/*
 * Operates the form controls and the small standard screens with real key and mouse events and
 * checks what they report. A test adds its controls to the form of the fixture, and work() runs
 * that form while a step types and clicks in it. The callbacks collect their reports in lists that
 * are compared afterwards, so a report too many fails a test just as a missing one does. Messages
 * and the choices after an error go through the scripted user interface of the workstation.
 */
#include "frame/error_handler.h"
#include "frame/screens/activity_window.h"
#include "frame/screens/buttons.h"
#include "frame/screens/common_dialogs.h"
#include "frame/screens/controls.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QTest>

#include <gmock/gmock.h>

namespace tambu::test {
namespace {

using testing::ElementsAre;

class Controls : public testing::Test {
protected:
    // Gives the result of the form: true when it was left by Ok, false when it was cancelled.
    bool work(const std::function<void(const Screen&)>& step)
    {
        bool accepted = false;
        operate([&] { accepted = form.run(); }, {{"SKJEMA", step}});
        return accepted;
    }

    Installation installation;
    Workstation user{installation, Edition::Workshop};
    blmform form{user.goApp, "SKJEMA"};
    // The form is the parent of the layout and deletes it.
    QFormLayout* fields = new QFormLayout(&form);
};

/// A title, a close button only where one is wanted, and nothing to shrink or grow it by.
void expectFixed(const QWidget& window, bool closable = false)
{
    const Qt::WindowFlags flags = window.windowFlags();
    const std::string name = window.objectName().toStdString();
    EXPECT_TRUE(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint)) << name;
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), closable) << name;
    // Qt gives a close button a window menu too; what the window manager is told leaves that out.
    EXPECT_TRUE(closable || !flags.testFlag(Qt::WindowSystemMenuHint)) << name;
    for (const Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(flags.testFlag(button)) << name << ' ' << button;
}

TEST_F(Controls, AQuestionCanBeNeitherClosedNorPutOutOfSight)
{
    // Closing and minimizing must both have no effect, after which the button named here is the
    // way out.
    const auto tryToLeave = [](const char* button) {
        return [button](const Screen& screen) {
            expectFixed(screen.dialog());
            screen.dialog().close();
            screen.dialog().setWindowState(Qt::WindowMinimized);
            EXPECT_TRUE(screen.isOpen());
            EXPECT_FALSE(screen.dialog().isMinimized());
            screen.click(button);
        };
    };
    operate([&] { EXPECT_TRUE(blm0040(user.goApp, {{"Spørsmål"}})); }, {{"BLM0040", tryToLeave("Ok")}});
    operate([&] { EXPECT_FALSE(blm0050(user.goApp, {"Linje"})); }, {{"BLM0050", tryToLeave("Avbryt")}});

    // These windows are not run; their flags are set when they are made.
    for (const char* name : {"STATUS", "meld", "thermomete"})
        expectFixed(ActivityWindow(name, "TAMBU"));
}

TEST_F(Controls, AMessageBoxIsClosedAsByEscButNotPutOutOfSight)
{
    const auto tryToHide = [](const Screen& screen) {
        expectFixed(screen.dialog(), true);
        screen.dialog().setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(screen.isOpen());
        EXPECT_FALSE(screen.dialog().isMinimized());
        screen.dialog().close();
        EXPECT_FALSE(screen.isOpen());
    };
    using Buttons = MessageBox::Buttons;
    // Closing counts as the answer of Esc, which is true for a box with Ok alone and false where
    // there is something to decline.
    for (const auto& [buttons, answerOfEsc] :
         {std::pair(Buttons::Ok, true), std::pair(Buttons::OkCancel, false), std::pair(Buttons::YesNo, false)}) {
        // Starts as the opposite of what is expected, so a box that gives no answer cannot pass.
        bool answer = !answerOfEsc;
        operate([&] { answer = showMessageBox({.text = "Melding", .buttons = buttons}); }, {{"", tryToHide}});
        EXPECT_EQ(answer, answerOfEsc) << static_cast<int>(buttons);
    }
    operate([] { showNotice("Melding", std::nullopt); }, {{"notice", tryToHide}});
    operate([&] { EXPECT_FALSE(okkode(user.goApp, {"Linje"})); }, {{"okkode", tryToHide}});
}

TEST_F(Controls, ABoxIsLeftWhenFullAndByEnterButNotByClosing)
{
    QStringList left;
    for (const char* label : {"A", "B"}) {
        auto* box = addField(fields, label, new blmtextbox(3));
        box->setUpperCase();
        box->onLeave = [&left, box] { left << box->text(); };
    }
    // Avbryt is placed before Ok, so Enter has to find the default button and not the first one.
    fields->addRow(buttonRow({blmbtnavbryt(form), blmbtnok(form)}));

    EXPECT_TRUE(work([](const Screen& screen) {
        // Three letters fill A and move the focus to B. The x is dropped and does not spill over,
        // or B would report XB. Enter then leaves B and accepts the form, and the closing that
        // follows does not report B again.
        screen.type("A", "æøåx");
        screen.press(Qt::Key_B);
        screen.press(Qt::Key_Return);
    }));
    EXPECT_THAT(left, ElementsAre("ÆØÅ", "B"));
}

TEST_F(Controls, ABoxThatWasLeftByEnterIsLeftAgainOnlyWithAnotherText)
{
    QStringList left;
    auto* box = addField(fields, "A", new blmtextbox);
    box->onLeave = [&] { left << box->text(); };
    // A check box takes the focus without being a default button, so Enter does not close the
    // form.
    fields->addRow(new blmcheckbox("B"));

    // The first Enter reports 1, and the click on B adds nothing, as the text is the same. Typing
    // 1 anew and pressing Enter reports it again. The 2 then makes 12, which the click reports.
    work([](const Screen& screen) {
        screen.typeAndStay("A", "1");
        screen.press(Qt::Key_Return);
        screen.click("B");
        screen.typeAndStay("A", "1");
        screen.press(Qt::Key_Return);
        screen.press(Qt::Key_2);
        screen.click("B");
    });
    EXPECT_THAT(left, ElementsAre("1", "1", "12"));
}

TEST_F(Controls, AClickThatEndsInAMessageLeavesNoButtonPressed)
{
    auto* box = addField(fields, "A", new blmtextbox);
    // The press on Ok takes the focus from A, so the message opens while the mouse button is still
    // down.
    box->onLeave = [&] { blmform(user.goApp, "MELDING").run(); };
    blmcommandbutton* ok = blmbtnok(form);
    fields->addRow(ok);

    EXPECT_TRUE(work([&](const Screen& screen) {
        const QPoint place = ok->geometry().center();
        const auto release = [&](const Screen&) {
            QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, place);
        };
        // The release comes while the message is open and cannot reach the button, which would
        // stay pressed if nobody raised it.
        operate([&] { QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, place); }, {{"MELDING", release}});
        EXPECT_FALSE(ok->isDown());
        screen.click("Ok");
    }));
}

TEST_F(Controls, OptionsAreEnteredAtTheChosenOneAndChosenByTheArrows)
{
    auto* options = addField(fields, "Valg", new blmoptiongroup({"En", "To", "Tre"}));
    addField(fields, "A", new blmtextbox);
    // Values count from 1, so 2 is To; 0 means that none is chosen. Setting a value from code is
    // not reported.
    options->setValue(2);
    std::vector<int> chosen;
    options->onClick = [&] { chosen.push_back(options->value()); };

    work([&](const Screen& screen) {
        // Space reports the 2 where the group is entered and Down gives 3. The second Down is at
        // the end and reports nothing, and Left goes back to 2.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Tab})
            screen.press(key);
        EXPECT_TRUE(screen.field("A").hasFocus());
        options->setValue(0);
        screen.press(Qt::Key_Backtab);
        // With none chosen, Up takes the first option.
        screen.press(Qt::Key_Up);
    });
    EXPECT_THAT(chosen, ElementsAre(2, 3, 2, 1));
}

TEST_F(Controls, ADisplayShowsTheBeginningOfItsTextEachTime)
{
    auto* box = addField(fields, "Navn", blmtextbox::display("Et langt navn", 4));
    // A Qt line edit puts the cursor at the end when its text is set, which would scroll the
    // beginning of a long text out of sight.
    box->setText(box->text());
    EXPECT_EQ(box->cursorPosition(), 0);
}

TEST_F(Controls, EnterPressesTheButtonThatHasTheFocus)
{
    fields->addRow(buttonRow({blmbtnok(form), blmbtnavbryt(form)}));
    EXPECT_FALSE(work([](const Screen& screen) {
        // Ok must not win as the default button once another button has the focus.
        screen.button("Avbryt").setFocus();
        screen.press(Qt::Key_Return);
        EXPECT_FALSE(screen.isOpen());
    }));
}

TEST_F(Controls, ADateBoxTakesTheUsualWaysToWriteADate)
{
    auto* box = addField(fields, "Dato", new DateBox);
    // With no default button Enter leaves the focus in the box.
    fields->addRow(new blmcheckbox("B"));
    work([&](const Screen& screen) {
        for (const char* text : {"04.03.2025", "04032025", "040325", "4.3.25"}) {
            // type() also leaves the box, and that is when the text is rewritten; typeAndStay
            // below shows that Enter alone does it too.
            screen.type("Dato", text);
            EXPECT_EQ(screen.text("Dato"), "04.03.2025") << text;
        }
        // An empty date is valid, while 30 February is refused, with one message in all.
        screen.type("Dato", "");
        EXPECT_TRUE(box->check());
        screen.type("Dato", "30.02.2025");
        EXPECT_FALSE(box->check());
        screen.typeAndStay("Dato", "040325");
        screen.press(Qt::Key_Return);
        EXPECT_EQ(box->text(), "04.03.2025");
    });
    EXPECT_THAT(user.ui.shown, ElementsAre("Ugyldig dato"));
}

TEST_F(Controls, TheDepartmentBoxGivesTheKeysOfTheUsersChoice)
{
    Oppgjoer settlement = validSettlement();
    // One number is the beginning of the other, so choosing 1 must not end up at 12.
    for (const char* department : {"1", "12"}) {
        settlement.avdelingsnr = department;
        addSettlement(user.goApp, settlement);
    }
    auto* box = addField(fields, "Avdeling", new DepartmentBox(user.db()));
    QStringList chosen;
    box->onChoice = [&] { chosen << box->GetLevrNr() + u'|' + box->GetLevrAvdNr() + u'|' + box->GetLevrNavn(); };
    // Setting the department from code is not reported.
    box->setDepartment({"999999999", "12"});

    work([](const Screen& screen) {
        screen.choose("Avdeling", "999999999/1 ");
        // Choosing the same department again gives no report. Up then reaches the blank entry,
        // whose keys are all empty.
        screen.choose("Avdeling", "999999999/1 ");
        screen.press(Qt::Key_Up);
    });
    EXPECT_THAT(chosen, ElementsAre("999999999|1|TESTVERKSTED", "||"));
}

TEST_F(Controls, AbortingInAnInnerScreenClosesEveryScreen)
{
    const auto openInner = [&] {
        blmform inner(user.goApp, "INDRE");
        (new QFormLayout(&inner))->addRow(new blmcommandbutton("Feil", [] { throw Failure(7, "Prøve"); }));
        inner.run();
        // Reached only if run() returned normally after the abort; the exception has to pass this
        // point.
        ADD_FAILURE() << "The outer screen went on";
    };
    fields->addRow(new blmcommandbutton("Åpne", openInner));
    user.ui.errorChoices = {ErrorChoice::Ignore, ErrorChoice::Abort};

    const auto failTwice = [](const Screen& inner) {
        inner.click("Feil");
        inner.click("Feil");
    };
    // The abort travels out through both screens, so the outer one is closed as well before work()
    // throws.
    EXPECT_THROW(work([&](const Screen& outer) {
                     operate([&] { outer.click("Åpne"); }, {{"INDRE", failTwice}});
                     EXPECT_FALSE(outer.isOpen());
                 }),
                 ProgramAborted);
    EXPECT_TRUE(installation.read("feillogg.txt").contains("INDRE      7 "));
    // Opening a screen is logged with an F before its name, and the failed button adds no entry.
    EXPECT_THAT(user.db().query<QString>("SELECT funksjon FROM loggbruk"), ElementsAre("PSTART", "FSKJEMA", "FINDRE"));
}

} // namespace
} // namespace tambu::test
