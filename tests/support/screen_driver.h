#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QTableView>

#include <functional>
#include <vector>

namespace tambu::test {

/// A real screen, worked with keys and clicks. Controls are found by what the user sees; one that is not there,
/// or not enabled, ends the step and fails the test.
class Screen {
public:
    explicit Screen(QDialog& dialog);

    QDialog& dialog() const { return m_dialog; }
    bool isOpen() const { return m_dialog.isVisible(); }
    /// The screen narrowed to the frame with this title, for a label that stands in more than one.
    Screen within(const QString& title) const;

    /// Presses a button, tick box or option, named by its caption or else its tooltip.
    void click(const QString& caption) const;
    QAbstractButton& button(const QString& caption) const;
    /// The buddy of the visible label with this text.
    QWidget& field(const QString& label) const;
    /// Replaces the text of a box and leaves it.
    void type(const QString& label, const QString& text) const;
    /// The same without the Tab that leaves it.
    void typeAndStay(const QString& label, const QString& text) const;
    /// Chooses the item of a drop-down list that begins with the text.
    void choose(const QString& label, const QString& item) const;
    /// The text of a box or a drop-down list.
    QString text(const QString& label) const;
    /// Whether a visible label, or a message box's text, holds this.
    bool shows(const QString& text) const;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const;

    QTableView& grid() const;
    /// The texts of a column from the top; a tick box is "x" or "".
    QStringList column(const QString& heading) const;
    void clickHeading(const QString& heading) const;
    void clickCell(int row, const QString& heading) const;
    void doubleClickCell(int row, const QString& heading) const;

private:
    QDialog& m_dialog;
    const QWidget* m_area = &m_dialog;
};

struct Step {
    QString screen; ///< its object name; empty for a message box
    std::function<void(const Screen&)> work;
};

/// Calls `open`, which shows modal screens, and works each of them with the next step as it appears. A screen that
/// its step leaves open is closed. A screen that a step opens is worked by an operate() inside that step.
/// A step that is never reached, and a screen that has no step, fail the test.
void operate(const std::function<void()>& open, const std::vector<Step>& steps);

} // namespace tambu::test
