#include <plat/ui/png_file.h>

#include <QImageReader>

namespace plat::ui {

QImage readPngFile(const QString& path) {
  QImageReader reader(path, "png");
  // Without detection the reader takes only a plug-in that names "png"
  // itself (none does) and then its own PNG handler.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace plat::ui
