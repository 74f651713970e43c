// The built-in icons, drawn: a level is a filled disc of its colour, the
// arrows are triangles, the application a small device.
#include <sentinel/monitor_rules.h>
#include <sentinel/resource_icons.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sentinel {

namespace {

QPixmap blank(int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  return p;
}

QIcon disc(QColor colour) {
  QIcon icon;
  // Drawn once for each size, so neither has to be scaled from the other.
  for (int size : {16, 32}) {
    QPixmap p = blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(colour);
    // One pixel in from the edge, so the outline is not cut off: at size 16 the disc spans 1 to
    // 15.
    g.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    // Painting ends before the pixmap is handed on.
    g.end();
    icon.addPixmap(p);
  }
  return icon;
}

QIcon arrow(bool right) {
  QPixmap p = blank(16);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The left arrow mirrors the right one about x = 8: base at 5 and tip at 12 become 11 and 4.
  path.moveTo(right ? 5 : 11, 3);
  path.lineTo(right ? 12 : 4, 8);
  path.lineTo(right ? 5 : 11, 13);
  path.closeSubpath();
  g.fillPath(path, Qt::black);
  g.end();
  return QIcon(p);
}

QIcon device() {
  QPixmap p = blank(32);
  QPainter g(&p);
  g.setPen(Qt::black);
  g.setBrush(QColor(0xC0, 0xC0, 0xC0));
  g.drawRect(3, 10, 26, 16);
  g.setBrush(Qt::white);
  g.drawRect(8, 4, 16, 6);
  g.setBrush(QColor(0, 128, 0));
  g.drawRect(22, 14, 4, 3);
  g.end();
  return QIcon(p);
}

}  // namespace

QIcon ResourceIcon(int id) {
  switch (id) {
    case kIconLeft: return arrow(false);
    case kIconRight: return arrow(true);
    case kIconNormal: return disc(QColor(0, 160, 0));
    case kIconError: return disc(QColor(200, 0, 0));
    case kIconWarning: return disc(QColor(230, 200, 0));
    case kIconPowerSave: return disc(QColor(0, 80, 200));
    // An id without a case of its own, kIconApplication among them, gets the device picture.
    default: return device();
  }
}

}  // namespace sentinel
