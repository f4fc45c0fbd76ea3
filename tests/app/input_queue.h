#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

namespace tambu::test {

/// The open menu or list, else the modal screen, else the main window; null between two runs of the program.
QWidget* windowOnTop();

/// Stands in for keyboard, mouse and window manager. Each press and each release enters Qt where the system's do, one
/// at a time and only when the program waits for the user. So a release may meet another window than its press did,
/// and the same events have the same effect however busy the machine is.
class InputQueue {
public:
    /// `refill` is called when the program waits and the queue is empty, `beforeEach` before every event.
    InputQueue(std::function<void()> refill, std::function<void()> beforeEach);

    // Places are in the display's coordinates.
    void click(QPoint place, int times = 1, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to);
    void press(QKeyCombination key, const QString& text = {});
    void type(const QString& text);
    void clickCloseBox();

private:
    void programWaits();
    void addMouseEvent(QEvent::Type type, QPoint place, Qt::MouseButton button);

    std::function<void()> m_refill;
    std::function<void()> m_beforeEach;
    std::deque<std::function<void()>> m_events;
    QPointer<QWidget> m_pressedWindow;
    int m_turnsSinceEvent = 0;
    int m_milliseconds = 0; ///< the events' own clock, by which Qt tells a double click
    QObject m_context;
};

} // namespace tambu::test
