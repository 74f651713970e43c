#include "icon.h"

#include <plat/ui/icons.h>

#include <QImage>
#include <QPainter>

namespace operface {

QImage PanelIconImage() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The body, its glass and the lid, in the colours of the 16-colour set.
  p.fillRect(2, 14, 28, 12, QColor(128, 128, 128));
  p.fillRect(4, 16, 24, 4, QColor(0, 255, 255));
  p.fillRect(2, 8, 28, 5, QColor(192, 192, 192));
  p.setPen(Qt::black);
  p.drawRect(2, 8, 27, 18);
  p.fillRect(22, 22, 4, 2, QColor(0, 255, 0));
  return image;
}

uint32_t PanelIcon() {
  static uint32_t icon = 0;
  if (!plat::ui::icons::isIcon(icon)) icon = plat::ui::icons::create(PanelIconImage(), 32);
  return icon;
}

}  // namespace operface
