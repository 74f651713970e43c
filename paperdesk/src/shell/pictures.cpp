#include "pictures.h"

#include <plat/path.h>
#include <plat/ui/png_file.h>

#include <QBitmap>
#include <QImage>

#include <future>
#include <optional>
#include <utility>

namespace paperdesk {

namespace {
QString artFile(const char* name) {
  return QString::fromStdString(plat::path::join(plat::path::join(plat::path::programFolder(), "paperdesk_art"), name));
}

QImage readArt(const char* name) { return plat::ui::readPngFile(artFile(name)); }

// The start's pictures as a thread read them, each taken once.
struct StartPictures {
  QImage logo, strip;
};
std::future<StartPictures> g_ahead;
std::optional<QImage> g_aheadStrip;

// The picture read ahead when there is one not yet taken, else the file read now.
QImage takeLogo() {
  if (!g_ahead.valid()) return readArt("IDB_LOGO.png");
  StartPictures read = g_ahead.get();
  g_aheadStrip = std::move(read.strip);
  return read.logo;
}
QImage takeStrip() {
  if (g_ahead.valid()) g_aheadStrip = g_ahead.get().strip;
  if (!g_aheadStrip) return readArt("toolbar.png");
  QImage strip = std::move(*g_aheadStrip);
  g_aheadStrip.reset();
  return strip;
}
}  // namespace

void readStartPicturesAhead() {
  if (g_ahead.valid()) return;
  // The names are made here: the thread reads the files only.
  g_ahead = std::async(std::launch::async, [logo = artFile("IDB_LOGO.png"), strip = artFile("toolbar.png")] {
    return StartPictures{plat::ui::readPngFile(logo), plat::ui::readPngFile(strip)};
  });
}

QPixmap logoPicture() {
  const QImage image = takeLogo();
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

QPixmap toolBarStrip() { return QPixmap::fromImage(takeStrip()); }

}  // namespace paperdesk
