#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tambu {
namespace {

/// The property that window managers read for the functions and decorations that a window allows.
struct MotifHints {
    enum : std::uint32_t { functionsGiven = 1, decorationsGiven = 2 };
    enum : std::uint32_t { border = 2, title = 8 };

    std::uint32_t flags = functionsGiven | decorationsGiven;
    std::uint32_t functions = 0;
    std::uint32_t decorations = border | title;
    std::int32_t inputMode = 0;
    std::uint32_t status = 0;
};

} // namespace

void pinWindow(QWindow& window)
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
    const MotifHints hints;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                        atom->atom, 32, sizeof hints / 4, &hints);
    xcb_flush(connection);
}

} // namespace tambu
