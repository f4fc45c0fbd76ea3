#pragma once

#include "frame/app.h"

#include <QDialog>

#include <functional>

namespace tambu {

enum class Direction { Forste, Forrige, Neste, Siste };

struct FormOptions {
    bool logsUsage = true;
    bool closable = true;     ///< by the close box and by Esc
    bool maximisable = false; ///< has a maximise button
    bool movable = true;      ///< false: pinned in place and kept in sight, as a question is
};

/// The base of every screen: modal, centred over the main window, and entered in the usage log when it is made.
///
/// No exception may cross Qt's event loop, so whatever a screen does in answer to the user goes through perform().
/// The callbacks of the controls in this folder do so by themselves.
class blmform : public QDialog {
public:
    blmform(TAMBUApp& application, const QString& objectName, const QString& title = {}, FormOptions options = {});

    /// Shows the screen and waits until it is closed; true when it was accepted.
    /// Throws ProgramAborted when the program is ending, so that no answer is made up.
    bool run();

    /// Runs an action under the error handler (see attempt()), and closes the screen when the program is to end.
    void perform(const std::function<void()>& action);

    /// Connects a signal to an action that is run through perform().
    template <class Sender, class Signal>
    void on(const Sender* sender, Signal signal, std::function<void()> action)
    {
        connect(sender, signal, this, [this, action = std::move(action)] { perform(action); });
    }

    /// What the navigation buttons do: moves through the screen's grid, unless the screen browses something else.
    virtual void blaknapper(Direction direction);

    /// Esc and the close box.
    void reject() override;

    TAMBUApp& app() const { return goApp; }

    /// The screen that a control stands on.
    static blmform& of(const QWidget& control);

protected:
    void showEvent(QShowEvent* event) override;

    TAMBUApp& goApp;

private:
    FormOptions m_options;
};

/// Runs a control's callback, if it has one, through the perform() of the screen it stands on.
template <class... Arguments>
void answerUser(const QWidget& control, const std::function<void(Arguments...)>& callback, Arguments... arguments)
{
    if (callback)
        blmform::of(control).perform([&] { callback(arguments...); });
}

/// Either of the two Enter keys.
bool isEnter(const QKeyEvent& event);

/// The most room a list asks for, so that its screen, with fields and buttons, fits a display of 1280 by 720.
inline constexpr QSize largestList(1220, 520);

/// What a new window belongs to: the screen on top, else the main window, else nothing.
QWidget* topWindow();

} // namespace tambu
