#pragma once

class QWindow;

namespace tambu {

/// Asks the window manager to give the window a border and a title bar with no buttons and no menu, and to let it be
/// neither moved, resized, minimised, maximised nor closed. Qt's own hints cannot say so: where a window has no
/// buttons they leave the manager to add all of them. The window must have its native window. Does nothing where the
/// display is not an X server.
void pinWindow(QWindow& window);

} // namespace tambu
