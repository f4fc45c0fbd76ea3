/*
 * Stands between the program's logic and its windows, for two situations: questions that block
 * until answered, and long work that runs on the same thread as the windows. A question first
 * passes beforeAsking, which refuses an open transaction, throws if the program is ending and
 * hides the activity windows. Long work stores lines in those windows and from time to time
 * reaches repaintAndReadKeys, which processes waiting events with this object as filter for the
 * whole application. Keys and close attempts heard there become flags, which the work polls and
 * thereby clears.
 */
#include "frame/screens/window_ui.h"

#include "frame/error_handler.h"
#include "frame/screens/blmform.h"
#include "frame/screens/common_dialogs.h"
#include "platform/files.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QThread>
#include <QWindow>

#include <utility>

namespace tambu {
namespace {

constexpr std::chrono::milliseconds repaintInterval(50);
constexpr std::chrono::milliseconds longestWaitForDisplay(200);
constexpr int detailWidth = 43;
// Compared as a whole combination, so Ctrl+Shift+F3 does not match.
constexpr QKeyCombination stopKey = Qt::SHIFT | Qt::Key_F3;

bool isAboutToOpen(const ActivityWindow* window)
{
    return !window->lines.isEmpty() && !window->isVisible();
}

// The visibility test comes first, because a widget that was never shown may have no window handle
// to ask.
bool isDrawnOrHidden(const ActivityWindow* window)
{
    return !window->isVisible() || window->windowHandle()->isExposed();
}

/// Raises the flag when the key is pressed in any window, and lets it through.
class KeyListener : public QObject {
public:
    // Keeps a reference to the flag, which must therefore outlive the listener's last event.
    // Destroying the listener also takes it off the application.
    KeyListener(QKeyCombination key, bool& pressed)
        : m_key(key)
        , m_pressed(pressed)
    {
        QApplication::instance()->installEventFilter(this);
    }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->keyCombination() == m_key)
            m_pressed = true;
        return false;
    }

    QKeyCombination m_key;
    bool& m_pressed;
};

} // namespace

// The QApplication must exist before this object, since the windows and the listener both need it.
WindowUi::WindowUi()
    : m_status("STATUS", "STATUS")
    , m_wait("meld", gcSystem)
    , m_progress("thermomete", gcSystem)
    , m_stopListener(std::make_unique<KeyListener>(stopKey, m_stop))
{
}

bool WindowUi::closeWasRequested()
{
    // Asking clears the request, so each attempt to close is reported once.
    return std::exchange(m_closeRequested, false);
}

void WindowUi::abandonScreens()
{
    app().glAvbrytSystem = true;
    // Hiding a dialog ends its exec(), and the code that opened it then meets the flag in
    // unwindIfEnding. With the top one gone, the modal window beneath becomes the active one, so
    // stacked questions go from the top down.
    while (QWidget* screen = QApplication::activeModalWidget())
        screen->hide();
}

// Needed after a dialog as well as before it: one that abandonScreens has hidden returns as if
// cancelled, and the caller would take that for the user's answer.
void WindowUi::unwindIfEnding() const
{
    if (app().glAvbrytSystem)
        throw ProgramAborted();
}

// The activity windows give way to a question, and come back with the next sign of life from the work.
void WindowUi::beforeAsking()
{
    requireNothingOpen();
    unwindIfEnding();
    // Only the windows go; their lines stay. So isBusy() still holds, and the next repaint counts
    // them as about to open again.
    for (ActivityWindow* window : {&m_status, &m_wait, &m_progress})
        window->hide();
}

bool WindowUi::messageBox(const MessageBox& box)
{
    beforeAsking();
    const bool answer = showMessageBox(box);
    unwindIfEnding();
    return answer;
}

bool WindowUi::okspm(const Question& question)
{
    beforeAsking();
    return blm0040(app(), question);
}

void WindowUi::notice(const QString& text, int seconds)
{
    beforeAsking();
    showNotice(text, std::chrono::seconds(seconds));
    unwindIfEnding();
}

bool WindowUi::blm0050(const QStringList& lines)
{
    beforeAsking();
    return tambu::blm0050(app(), lines);
}

bool WindowUi::okkode(const QStringList& lines)
{
    beforeAsking();
    return tambu::okkode(app(), lines);
}

Output WindowUi::blm0200(OutputChoices choices)
{
    beforeAsking();
    return tambu::blm0200(app(), choices);
}

QString WindowUi::blm0030(const QString& defaultResult)
{
    beforeAsking();
    return tambu::blm0030(app(), defaultResult);
}

void WindowUi::blm0500()
{
    beforeAsking();
    tambu::blm0500(app());
}

QString WindowUi::blm0700()
{
    beforeAsking();
    return tambu::blm0700(app());
}

ErrorChoice WindowUi::blm0300(const QString& error, const QString& details, const QString& location)
{
    beforeAsking();
    return tambu::blm0300(app(), error, details, location);
}

QString WindowUi::chooseDirectory(const QString& prompt, const QString& start)
{
    beforeAsking();
    // A start that is no directory becomes an empty path, which leaves the starting place to the
    // file dialog.
    const QString from = isDirectory(start) ? resolvePath(start) : QString();
    QFileDialog picker(topWindow(), prompt, from);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    picker.setViewMode(QFileDialog::List); // the details, kind and date, would be in English
    const bool chosen = picker.exec() == QDialog::Accepted;
    unwindIfEnding();
    return chosen ? withoutTrailingSeparator(picker.selectedFiles().value(0)) : QString();
}

void WindowUi::printerSetup()
{
    beforeAsking();
    const std::optional<QString> fault = m_printing.setUp();
    unwindIfEnding();
    // Reached only when the program is not ending. The message goes through beforeAsking once
    // more.
    if (fault)
        message(*fault);
}

bool WindowUi::print(const Report& report)
{
    // Checks for a transaction but skips beforeAsking, so a wait text stays up while the print is
    // made. Only the message about a failure hides it.
    requireNothingOpen();
    const PrintResult result = m_printing.print(report, app());
    if (!result.made) {
        QStringList lines = {"Klarer ikke å skrive ut: " + report.title};
        for (const QString& line : {result.destination, result.refusal}) {
            if (!line.isEmpty())
                lines << line;
        }
        message(lines.join(u'\r'));
    } else if (!result.pdfPath.isEmpty())
        m_mainWindow.showLastPrint(result.pdfPath);
    return result.made;
}

bool WindowUi::printToFile(const Report& report, const QString& path)
{
    return m_printing.printToFile(report, app(), path);
}

void WindowUi::preview(const Report& report)
{
    beforeAsking();
    m_printing.preview(report, app());
}

void WindowUi::meld(const QStringList& lines)
{
    setLines(m_wait, lines);
}

void WindowUi::meldslut()
{
    setLines(m_wait, {});
}

void WindowUi::thermsta(const QString& heading, const QString& detail)
{
    // A detail of 50 characters becomes its first 40 and three dots, 43 in all; one of exactly 43
    // is left whole.
    const QString shown = detail.size() > detailWidth ? detail.left(detailWidth - 3) + "..." : detail;
    // Set before setLines, which may paint at once and would otherwise show the percentage of the
    // previous job.
    m_progress.percent = 0;
    setLines(m_progress, {heading, shown.toLower()});
}

void WindowUi::thermupd(int percent)
{
    m_progress.percent = std::min(percent, 100);
    // Besides emptying the detail line, this repaints without regard to the 50 ms interval, so
    // every call costs a full round of event processing.
    thermDetail({});
}

void WindowUi::thermDetail(const QString& detail)
{
    // No lines means that no progress window is open, and last() needs at least one. After
    // thermsta there are two, so the heading is never the one overwritten.
    if (m_progress.lines.isEmpty())
        return;
    m_progress.lines.last() = detail;
    // The steps are few and long, so each is shown before it begins.
    repaintAndReadKeys();
}

void WindowUi::thermend()
{
    setLines(m_progress, {});
}

void WindowUi::showStatus(const QStringList& lines)
{
    setLines(m_status, lines);
}

bool WindowUi::isBusy() const
{
    return !m_status.lines.isEmpty() || !m_wait.lines.isEmpty() || !m_progress.lines.isEmpty();
}

// The first window to open and the last to close do so at once, since no further sign of life may follow.
void WindowUi::setLines(ActivityWindow& window, const QStringList& lines)
{
    // Compared before and after the change. With nothing open, a wait text turns false into true
    // and is painted at once; with a status window already up, busy stays true and the new text
    // may wait for the next due repaint.
    const bool wasBusy = isBusy();
    window.lines = lines;
    if (wasBusy == isBusy())
        keepAlive();
    else
        repaintAndReadKeys();
}

void WindowUi::keepAlive()
{
    // A deadline that was never set counts as expired, so the very first call repaints.
    if (m_nextRepaint.hasExpired())
        repaintAndReadKeys();
}

void WindowUi::repaintAndReadKeys()
{
    const std::array windows = {&m_status, &m_progress, &m_wait};
    // Must be asked before present(), which may make the windows visible and so hide the fact that
    // one is opening.
    const bool opens = std::ranges::any_of(windows, isAboutToOpen);
    const int line = m_mainWindow.fontMetrics().height();
    m_status.present(topWindow(), 0);
    m_progress.present(topWindow(), 0);
    // Comes last, because its offset depends on whether either of the others is visible by now.
    m_wait.present(topWindow(), m_status.isVisible() || m_progress.isVisible() ? 11 * line : 0);

    // The filter installed last is asked first. It swallows key presses before any KeyListener
    // sees them, which is why eventFilter sets the flags itself. It must come off again below, or
    // questions would get no keys or clicks.
    QApplication::instance()->installEventFilter(this);
    QApplication::processEvents();
    // A window that has just opened stays blank through the next long step, unless the display gets time to show it.
    const QDeadlineTimer patience(longestWaitForDisplay);
    // The time limit ends the wait for a window that the display never exposes.
    while (opens && !std::ranges::all_of(windows, isDrawnOrHidden) && !patience.hasExpired()) {
        QThread::msleep(2);
        QApplication::processEvents();
    }
    QApplication::instance()->removeEventFilter(this);
    // Counted from the end of the repaint, so that a slow one does not make the next due
    // immediately.
    m_nextRepaint.setRemainingTime(repaintInterval);
}

// Returning true keeps the event from its receiver. What is not listed, such as painting and
// timers, passes on, and that is what keeps the windows drawn.
bool WindowUi::eventFilter(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        m_escape = m_escape || key.key() == Qt::Key_Escape;
        m_stop = m_stop || key.keyCombination() == stopKey;
        return true;
    }
    case QEvent::Close:
        // The attempt can arrive at the widget or at its native window, so both are compared.
        // Other windows refuse to close too, but leave no request behind.
        if (receiver == &m_mainWindow || receiver == m_mainWindow.windowHandle())
            m_closeRequested = true;
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        // Accepting it makes the key an ordinary press, and no shortcut.
        event->accept();
        return true;
    case QEvent::Shortcut:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool WindowUi::escapePressed()
{
    // Work that does nothing but poll for the key still gets its windows painted and its events
    // read.
    keepAlive();
    return std::exchange(m_escape, false);
}

void WindowUi::hearEscapeEverywhere(bool on)
{
    // Cleared when switched off as well, so an Esc meant for one piece of work does not stop the
    // next.
    m_escape = false;
    m_escapeListener = on ? std::make_unique<KeyListener>(Qt::Key_Escape, m_escape) : nullptr;
}

bool WindowUi::stopPressed()
{
    keepAlive();
    // The key press is used up by asking, but glAvbrytSystem is not: once the program is ending,
    // every call answers true.
    return std::exchange(m_stop, false) || app().glAvbrytSystem;
}

void WindowUi::discardKeys()
{
    // Keys still waiting in the queue must first be turned into flags, or they would count after
    // the clearing.
    repaintAndReadKeys();
    m_escape = m_stop = m_closeRequested = false;
}

void WindowUi::showCurrentSettlement(const QString& lblCurrOppgj, const QString& lblCurrNavn)
{
    m_mainWindow.showCurrentSettlement(lblCurrOppgj, lblCurrNavn);
}

void WindowUi::showBannerWarning(const QString& lblForeldede)
{
    m_mainWindow.showWarning(lblForeldede);
}

} // namespace tambu
