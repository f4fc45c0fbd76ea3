/*
 * Feeds queued mouse and keyboard events to a running Qt program from inside its own event loop.
 * The input calls only queue closures; when the loop is about to block, programWaits() runs, and
 * after a few such turns it lets one event out. The target window is looked up then, so input can
 * be queued for screens that are not open yet.
 */
#include "input_queue.h"

#include "frame/screens/blmform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>

namespace tambu::test {
namespace {

/// Turns of the event loop that let layouts, deferred deletes and queued calls follow an event.
constexpr int turnsToSettle = 3;

/// A click beside a modal screen goes to the window under it, and it is for Qt to refuse it.
QWidget* windowAt(QPoint place)
{
    for (QWidget* window = windowOnTop(); window;) {
        if (window->geometry().contains(place))
            return window;
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    }
    return windowOnTop();
}

} // namespace

QWidget* windowOnTop()
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : topWindow();
}

InputQueue::InputQueue(std::function<void()> refill, std::function<void()> beforeEach)
    : m_refill(std::move(refill))
    , m_beforeEach(std::move(beforeEach))
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &m_context,
                     [this] { programWaits(); });
}

void InputQueue::programWaits()
{
    // Keeps the loop from sleeping, so that it comes back here and the turns are counted even when
    // nothing else happens.
    QAbstractEventDispatcher::instance()->wakeUp();
    if (++m_turnsSinceEvent < turnsToSettle || !windowOnTop())
        return;
    m_turnsSinceEvent = 0;
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != topWindow()) {
        topWindow()->activateWindow();
        return;
    }
    m_beforeEach();
    if (m_events.empty())
        m_refill();
    if (m_events.empty())
        return;
    // The event may open a screen, whose event loop then takes the following ones.
    const auto event = std::move(m_events.front());
    // Removed before it runs: if it opens a modal screen, event() returns only when that closes,
    // and until then the inner loop enters this method again.
    m_events.pop_front();
    event();
    QAbstractEventDispatcher::instance()->wakeUp();
}

void InputQueue::addMouseEvent(QEvent::Type type, QPoint place, Qt::MouseButton button)
{
    m_events.emplace_back([this, type, place, button, time = ++m_milliseconds] {
        // A press picks the window, and the move and release follow it there even when the pointer
        // has left it. If it has closed, the window is picked afresh.
        if (type == QEvent::MouseButtonPress || !m_pressedWindow || !m_pressedWindow->isVisible())
            m_pressedWindow = windowAt(place);
        qt_handleMouseEvent(m_pressedWindow->windowHandle(), m_pressedWindow->mapFromGlobal(place), place,
                            type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                            type == QEvent::MouseMove ? Qt::NoButton : button, type, {}, time);
    });
}

void InputQueue::click(QPoint place, int times, Qt::MouseButton button)
{
    // Keeps separate gestures from merging into a double click. With an interval of 400 ms, a
    // double click queued at 0 gets the times 801 to 804, and the next click starts at 1605.
    m_milliseconds += 2 * QApplication::doubleClickInterval();
    for (int time = 0; time < times; ++time) {
        addMouseEvent(QEvent::MouseButtonPress, place, button);
        addMouseEvent(QEvent::MouseButtonRelease, place, button);
    }
}

void InputQueue::drag(QPoint from, QPoint to)
{
    m_milliseconds += 2 * QApplication::doubleClickInterval();
    addMouseEvent(QEvent::MouseButtonPress, from, Qt::LeftButton);
    addMouseEvent(QEvent::MouseMove, to, Qt::LeftButton);
    addMouseEvent(QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

void InputQueue::press(QKeyCombination key, const QString& text)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        m_events.emplace_back(
            [=] { qt_handleKeyEvent(windowOnTop()->windowHandle(), type, key.key(), key.keyboardModifiers(), text); });
    }
}

void InputQueue::type(const QString& text)
{
    // Qt's key codes for Latin letters equal the upper-case character, so "a" gives Key_A, while
    // the text stays "a".
    for (const QChar character : text)
        press(static_cast<Qt::Key>(character.toUpper().unicode()), character);
}

void InputQueue::clickCloseBox()
{
    m_events.emplace_back([] { windowOnTop()->close(); });
}

} // namespace tambu::test
