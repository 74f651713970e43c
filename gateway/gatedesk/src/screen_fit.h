#pragma once
// The manager's list windows and its preview on a small screen: laid out in
// the units of their font, they grow with it past the screen.
#include <QSize>

class QWidget;

namespace gatedesk {

// Shrinks `window`, when it is wider or taller than its plat::ui::screenRoom, to that
// room: `stretch` (a list that scrolls its columns, a view that scales its
// page) gives up the difference, the controls on the window's right half
// (or its lower half) move with its right (or lower) edge and a menu bar
// keeps the window's width.  A window that fits is left as it is.  Call it
// once the window is laid out (from its show event).
void fitToScreen(QWidget& window, QWidget& stretch);

}  // namespace gatedesk
