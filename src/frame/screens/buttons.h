#pragma once

#include "frame/screens/blmform.h"

#include <QPushButton>

#include <functional>

class QHBoxLayout;
class QLineEdit;

namespace tambu {

/// Enter presses the button that has the focus. Elsewhere it presses only a button that the screen has made its
/// default, never one that merely comes first.
class blmcommandbutton : public QPushButton {
public:
    /// The action is run through blmform::perform().
    blmcommandbutton(const QString& caption, std::function<void()> action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The closing buttons. Without an action of the screen's own they just close it.
blmcommandbutton* blmbtnok(blmform& form, std::function<void()> action = {}); ///< "Ok", and the default
blmcommandbutton* blmbtnavslutt(blmform& form, std::function<void()> action = {});
blmcommandbutton* blmbtnavbryt(blmform& form, std::function<void()> action = {});

/// A button that Enter presses from anywhere on the screen.
blmcommandbutton* defaultButton(const QString& caption, std::function<void()> action);

// The navigation buttons, which call blmform::blaknapper().
blmcommandbutton* blmbtnforste(blmform& form);
blmcommandbutton* blmbtnforrige(blmform& form);
blmcommandbutton* blmbtnneste(blmform& form);
blmcommandbutton* blmbtnsiste(blmform& form);

/// The buttons along the bottom of a screen, at its right edge.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

/// The button "..." that fills a box with a directory from the picker, which starts at the box's directory, or at
/// the program's own when the box is empty.
blmcommandbutton* directoryButton(TAMBUApp& goApp, QLineEdit* box);

} // namespace tambu
