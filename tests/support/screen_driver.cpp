/*
 * Plays the user for code whose dialogs block in event loops of their own. While operate() runs
 * the code, an Operator looks for a waiting modal dialog on a short timer, runs the next step on
 * it if the names agree, and closes it if the step did not. A step works through Screen, which
 * finds controls by the text that a user reads and sends them mouse and key events. A control that
 * is missing or unusable throws, and the Operator reports that as a test failure before it can
 * reach Qt's event loop.
 */
#include "support/screen_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace tambu::test {
namespace {

[[noreturn]] void endStep(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

// An exact match counts first; otherwise mnemonic marks and outer spaces are left out, so "&Lagre
// " reads as "Lagre". The caption is a copy because remove() changes it.
bool reads(QString caption, const QString& wanted)
{
    return caption == wanted || caption.remove(u'&').trimmed() == wanted.trimmed();
}

/// The first control of that kind which is on show and satisfies the condition, or null.
template <class Control, class Condition>
Control* findShown(const QWidget& area, Condition condition)
{
    for (Control* control : area.findChildren<Control*>()) {
        // A dialog opened above this one may be its child, hence the test on the window.
        // isVisibleTo() leaves out hidden tab pages but still finds controls of a closed dialog,
        // so that usable() can say that the screen has closed.
        if (control->window() == area.window() && control->isVisibleTo(area.window()) && condition(*control))
            return control;
    }
    return nullptr;
}

/// Without a window manager nothing gives the focus back to a screen when the one above it closes.
void activate(QWidget& window)
{
    if (QApplication::activeWindow() == &window)
        return;
    window.activateWindow();
    // Stops waiting also when the window closes, which the events handled meanwhile may cause.
    // After five seconds the step goes on regardless.
    std::ignore = QTest::qWaitFor([&] { return QApplication::activeWindow() == &window || !window.isVisible(); });
}

template <class Control>
Control& usable(Control& control, const QString& name)
{
    if (!control.isVisible())
        endStep('"' + name + "\" is on a screen that has closed");
    if (!control.isEnabled())
        endStep('"' + name + "\" is not enabled");
    activate(*control.window());
    return control;
}

template <class Control>
Control& fieldOfKind(QWidget& field, const QString& label)
{
    auto* control = qobject_cast<Control*>(&field);
    if (!control)
        endStep("The field \"" + label + "\" is a " + field.metaObject()->className());
    return *control;
}

int columnOf(const QTableView& grid, const QString& heading)
{
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (reads(grid.model()->headerData(column, Qt::Horizontal).toString(), heading))
            return column;
    }
    endStep("No column \"" + heading + '"');
}

// Scrolls before it measures, since visualRect() is in the coordinates of the viewport and a cell
// out of view could not be clicked.
QPoint scrollToCell(QTableView& grid, int row, const QString& heading)
{
    const QModelIndex index = grid.model()->index(row, columnOf(grid, heading));
    if (!index.isValid())
        endStep(QString("No row %1").arg(row));
    grid.scrollTo(index);
    return grid.visualRect(index).center();
}

// A message box has no name here, so the step that answers one has an empty `screen`.
QString nameOf(const QDialog& dialog)
{
    return qobject_cast<const QMessageBox*>(&dialog) ? QString() : dialog.objectName();
}

std::string describe(const QDialog& dialog)
{
    const auto* box = qobject_cast<const QMessageBox*>(&dialog);
    return (box ? "message \"" + box->text() + '"' : "screen " + dialog.objectName()).toStdString();
}

/// Watches for screens that wait for the user. Of those that are alive only the newest acts.
class Operator {
public:
    explicit Operator(const std::vector<Step>& steps)
        : m_steps(steps)
        , m_newest(newest, this)
    {
        lookSoon();
    }

    void expectAllStepsDone() const
    {
        // Steps are numbered from 1: if one of three was reached, m_next is 1 and steps 2 and 3
        // are reported.
        for (std::size_t step = m_next; step < m_steps.size(); ++step)
            ADD_FAILURE() << "Step " << step + 1 << " was not reached: " << m_steps[step].screen.toStdString();
    }

private:
    /// Where the user stands; a screen that waits has an event loop above it.
    struct Level {
        // Both values are read when a Level is made, so m_level begins as the place where
        // operate() was called.
        int loop = QThread::currentThread()->loopLevel();
        QPointer<QWidget> window = QApplication::activeModalWidget();
    };

    // A timer does not fire again while it is being handled, so each look has its own.
    void lookSoon()
    {
        QTimer::singleShot(1, &m_context, [this] {
            // The next look is set up first, because look() may run a step that opens another
            // dialog, and that dialog's event loop needs a timer to find it.
            lookSoon();
            if (newest == this)
                look();
        });
    }

    void look()
    {
        const Level now;
        const QPointer<QDialog> dialog = qobject_cast<QDialog*>(now.window);
        // A dialog is waiting when it is a new modal window in a deeper event loop than the last
        // one handled. This also passes over the looks that fire while a step works on its own
        // dialog.
        if (!dialog || now.loop <= m_level.loop || now.window == m_level.window)
            return;

        // Going back to the old level afterwards lets the next dialog be seen, even at the same
        // depth as this one.
        const QScopedValueRollback<Level> level(m_level, now);
        // A dialog that a step opens is not matched against this list; the step must wrap it in an
        // operate() of its own, or it counts as unexpected. A step is used up even if it fails.
        if (!m_working && m_next < m_steps.size() && m_steps[m_next].screen == nameOf(*dialog))
            work(m_steps[m_next++], *dialog);
        else
            reportUnexpected(*dialog);
        // The step may have destroyed the dialog, which the QPointer shows. One left open would
        // keep its event loop, and so the test, waiting.
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }

    void work(const Step& step, QDialog& dialog)
    {
        const QScopedValueRollback<bool> working(m_working, true);
        activate(dialog);
        try {
            // A step without work simply has its dialog closed by look().
            if (step.work)
                step.work(Screen(dialog));
        } catch (const std::exception& error) {
            ADD_FAILURE() << describe(dialog) << ": " << error.what();
        } catch (...) {
            ADD_FAILURE() << describe(dialog) << ": the step threw";
        }
    }

    void reportUnexpected(const QDialog& dialog)
    {
        ADD_FAILURE() << "No step for the " << describe(dialog);
        // Code that reopens a rejected dialog would loop for ever, so the 21st unexpected one ends
        // the test program.
        if (++m_unexpected > 20)
            qFatal("A screen keeps coming back");
    }

    static inline Operator* newest = nullptr;

    // A reference, so the steps must outlive the Operator, as the argument of operate() does.
    const std::vector<Step>& m_steps;
    // Puts the previous Operator back on destruction, which lets a step call operate() itself.
    QScopedValueRollback<Operator*> m_newest;
    Level m_level;
    std::size_t m_next = 0;
    bool m_working = false;
    int m_unexpected = 0;
    // Owns the pending timer calls and is destroyed first, so none of them reaches an Operator
    // that is gone.
    QObject m_context;
};

} // namespace

Screen::Screen(QDialog& dialog)
    : m_dialog(dialog)
{
}

Screen Screen::within(const QString& title) const
{
    Screen narrowed(m_dialog);
    // The search starts in the current area, so calls can be chained for a frame within a frame.
    narrowed.m_area = findShown<QGroupBox>(*m_area, [&](const QGroupBox& box) { return reads(box.title(), title); });
    if (!narrowed.m_area)
        endStep("No frame \"" + title + '"');
    return narrowed;
}

void Screen::click(const QString& caption) const
{
    // Tabs are sought in the whole dialog, even from a narrowed Screen, and win over a button with
    // the same caption.
    for (QTabBar* tabs : m_dialog.findChildren<QTabBar*>()) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (reads(tabs->tabText(tab), caption))
                return QTest::mouseClick(&usable(*tabs, caption), Qt::LeftButton, {}, tabs->tabRect(tab).center());
        }
    }
    QAbstractButton& target = usable(button(caption), caption);
    // A tick box or an option may be far wider than the part of it that answers.
    QTest::mouseClick(&target, Qt::LeftButton, {}, QPoint(8, target.height() / 2));
}

QAbstractButton& Screen::button(const QString& caption) const
{
    auto* found =
        findShown<QAbstractButton>(*m_area, [&](const auto& button) { return reads(button.text(), caption); });
    // The tool tip serves for buttons that show an icon without text.
    if (!found)
        found =
            findShown<QAbstractButton>(*m_area, [&](const auto& button) { return reads(button.toolTip(), caption); });
    if (!found)
        endStep("No button \"" + caption + '"');
    return *found;
}

QWidget& Screen::field(const QString& label) const
{
    // The label's buddy is the field. A label without one is passed over, so plain text that reads
    // the same does no harm.
    const auto* found =
        findShown<QLabel>(*m_area, [&](const QLabel& shown) { return shown.buddy() && reads(shown.text(), label); });
    if (!found)
        endStep("No field \"" + label + '"');
    return *found->buddy();
}

void Screen::type(const QString& label, const QString& text) const
{
    QWidget& box = field(label);
    typeAndStay(label, text);
    // Tab leaves the field as a user would, so that what the program does on leaving it happens.
    // If the focus has already moved on, another Tab would skip a field.
    if (isOpen() && m_dialog.focusWidget() == &box)
        QTest::keyClick(&box, Qt::Key_Tab);
}

void Screen::typeAndStay(const QString& label, const QString& text) const
{
    QLineEdit& box = usable(fieldOfKind<QLineEdit>(field(label), label), label);
    if (box.isReadOnly())
        endStep('"' + label + "\" is read-only");
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    // A box that is typed full passes the focus on by itself.
    for (const QChar character : text) {
        // Checked before each character, since the one before may have closed the dialog or moved
        // the focus; the rest is then dropped.
        if (isOpen() && m_dialog.focusWidget() == &box)
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(character), {});
    }
}

void Screen::choose(const QString& label, const QString& item) const
{
    QComboBox& box = usable(fieldOfKind<QComboBox>(field(label), label), label);
    // Takes the first item that begins with the text, so a short text may match more than the one
    // meant.
    const int index = box.findText(item, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (index < 0)
        endStep("No item \"" + item + "\" in \"" + label + '"');
    box.setFocus();
    box.setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a user's choice, so
    // it is sent by hand.
    Q_EMIT box.activated(index);
}

QString Screen::text(const QString& label) const
{
    QWidget& shown = field(label);
    if (const auto* list = qobject_cast<QComboBox*>(&shown))
        return list->currentText();
    if (const auto* value = qobject_cast<QLabel*>(&shown))
        return value->text();
    return fieldOfKind<QLineEdit>(shown, label).text();
}

bool Screen::shows(const QString& text) const
{
    return findShown<QLabel>(*m_area, [&](const QLabel& label) { return label.text().contains(text); }) != nullptr;
}

void Screen::press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    usable(m_dialog, m_dialog.objectName());
    // QTest sends the key straight to a widget, so the one with the focus is picked here, or the
    // dialog when there is none.
    QTest::keyClick(m_dialog.focusWidget() ? m_dialog.focusWidget() : &m_dialog, key, modifiers);
}

QTableView& Screen::grid() const
{
    auto* found = findShown<QTableView>(*m_area, [](const QTableView&) { return true; });
    if (!found)
        endStep("No grid");
    return *found;
}

QStringList Screen::column(const QString& heading) const
{
    const QAbstractItemModel& model = *grid().model();
    const int column = columnOf(grid(), heading);
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, column);
        // A cell without a tick box has no check state, which converts to 0, Unchecked, and so
        // gives its text.
        texts << (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "x" : index.data().toString());
    }
    return texts;
}

void Screen::clickHeading(const QString& heading) const
{
    QHeaderView& header = *usable(grid(), heading).horizontalHeader();
    const int column = columnOf(grid(), heading);
    // In viewport coordinates: a column that starts at 120 and is 80 wide is clicked at 160.
    const QPoint middle(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, middle);
}

void Screen::clickCell(int row, const QString& heading) const
{
    QTableView& table = usable(grid(), heading);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, scrollToCell(table, row, heading));
}

void Screen::doubleClickCell(int row, const QString& heading) const
{
    clickCell(row, heading);
    // The first click may already have closed the dialog.
    if (!isOpen())
        return;
    QWidget* cells = grid().viewport();
    // Measured again, since the first click may have moved the rows.
    const QPoint middle = scrollToCell(grid(), row, heading);
    // Completes the sequence press, release, double click, release, of which clickCell() sent the
    // first two.
    QMouseEvent second(QEvent::MouseButtonDblClick, middle, cells->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                       {});
    QApplication::sendEvent(cells, &second);
    QTest::mouseRelease(cells, Qt::LeftButton, {}, middle);
}

void operate(const std::function<void()>& open, const std::vector<Step>& steps)
{
    Operator user(steps);
    // Must block until its dialogs have closed, since nobody looks for them after this function
    // returns.
    open();
    user.expectAllStepsDone();
}

} // namespace tambu::test
