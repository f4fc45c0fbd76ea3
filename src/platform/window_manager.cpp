#include "platform/window_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tambu {
namespace {

/// The property that window managers read for the functions and decorations that a window allows.
struct MotifHints {
    enum : std::uint32_t { functionsGiven = 1, decorationsGiven = 2 };
    enum : std::uint32_t { move = 4, close = 32 };
    enum : std::uint32_t { border = 2, title = 8 };

    std::uint32_t flags = functionsGiven | decorationsGiven;
    std::uint32_t functions = 0;
    std::uint32_t decorations = border | title;
    std::int32_t inputMode = 0;
    std::uint32_t status = 0;
};

/// Pins the window as it is shown, which is before the window manager reads the hints, and undoes a minimise.
class Keeper : public QObject {
public:
    Keeper(QWidget& window, WindowFunctions functions)
        : QObject(&window)
        , m_functions(functions)
    {
        window.installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& window = static_cast<QWidget&>(*watched);
        if (event->type() == QEvent::Show && window.windowHandle())
            pinWindow(*window.windowHandle(), m_functions);
        // A box that the user has put out of sight would leave the program waiting with no window to answer in.
        if (event->type() == QEvent::WindowStateChange && window.isMinimized())
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        return false;
    }

    WindowFunctions m_functions;
};

} // namespace

void pinWindow(QWindow& window, WindowFunctions functions)
{
    // Other platforms, the one for tests among them, may speak to an X server too, but their windows are none of its.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (QGuiApplication::platformName() != u"xcb" || !connection)
        return;
    constexpr char name[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return;
    MotifHints hints;
    if (functions.close)
        hints.functions |= MotifHints::close;
    if (functions.move)
        hints.functions |= MotifHints::move;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                        atom->atom, 32, sizeof hints / 4, &hints);
    xcb_flush(connection);
}

void keepInSight(QWidget& window, WindowFunctions functions)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowCloseButtonHint, functions.close);
    window.setWindowFlags(flags);
    new Keeper(window, functions);
}

} // namespace tambu
