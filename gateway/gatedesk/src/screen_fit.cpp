// A window kept within its screen by one control that gives up the room.
#include "screen_fit.h"

#include <plat/ui/screen.h>

#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace gatedesk {

void fitToScreen(QWidget& window, QWidget& stretch) {
  const QSize room = plat::ui::screenRoom(window);
  if (room.isEmpty()) return;
  const int dx = std::clamp(window.width() - room.width(), 0, std::max(0, stretch.width() - 1));
  const int dy = std::clamp(window.height() - room.height(), 0, std::max(0, stretch.height() - 1));
  if (dx == 0 && dy == 0) return;
  // The controls past the middle (the buttons beside or under the list)
  // keep their distance from the edge that moves; the others stay.
  const QPoint middle(window.width() / 2, window.height() / 2);
  for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == &stretch || w->isWindow() || qobject_cast<QMenuBar*>(w)) continue;
    const QPoint c = w->geometry().center();
    w->move(w->x() - (c.x() > middle.x() ? dx : 0), w->y() - (c.y() > middle.y() ? dy : 0));
  }
  stretch.resize(stretch.width() - dx, stretch.height() - dy);
  window.setFixedSize(window.width() - dx, window.height() - dy);
  for (QMenuBar* bar : window.findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    bar->resize(window.width(), bar->height());
}

}  // namespace gatedesk
