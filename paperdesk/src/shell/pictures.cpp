#include "pictures.h"

#include <plat/path.h>
#include <plat/ui/png_file.h>

#include <QBitmap>
#include <QImage>

namespace paperdesk {

namespace {
QString artFile(const char* name) {
  return QString::fromStdString(plat::path::join(plat::path::join(plat::path::programFolder(), "paperdesk_art"), name));
}
}  // namespace

QPixmap logoPicture() {
  const QImage image = plat::ui::readPngFile(artFile("IDB_LOGO.png"));
  if (image.isNull()) {
    QPixmap empty(256, 96);
    empty.fill(Qt::transparent);
    return empty;
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(204, 204, 204), Qt::MaskInColor));
  return pixmap;
}

QIcon programIcon() { return QIcon(artFile("Paperdesk.png")); }

QPixmap toolBarStrip() { return QPixmap::fromImage(plat::ui::readPngFile(artFile("toolbar.png"))); }

}  // namespace paperdesk
