#pragma once

class QWidget;
class QWindow;

namespace tambu {

/// What the window manager may let the user do with a window besides looking at it.
struct WindowFunctions {
    bool close = false; ///< by its close button, which must then answer as Esc does
    bool move = false;
};

/// Asks the window manager to give the window a border and a title bar with no menu, no button but a close button
/// where closing is allowed, and to let it be neither resized, minimised nor maximised. Qt's own hints cannot say so:
/// where a window has no buttons they leave the manager to add all of them. The window must have its native window.
/// Does nothing where the display is not an X server.
void pinWindow(QWindow& window, WindowFunctions functions = {});

/// Makes a window that waits for an answer what a message box is to the window manager: a title, a close button only
/// where `functions` allow closing, and nothing to minimise or maximise it by. Some managers add those buttons all
/// the same, so one that is minimised comes straight back. Call it before the window is first shown.
void keepInSight(QWidget& window, WindowFunctions functions);

} // namespace tambu
