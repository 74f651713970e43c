#include <plat/ui/testing.h>

#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace plat::ui {

QImage renderWidget(QWidget& widget) {
  widget.ensurePolished();
  if (QLayout* layout = widget.layout()) layout->activate();
  QPixmap pixmap = widget.grab();
  pixmap.setDevicePixelRatio(1.0);
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace plat::ui
