// A minimal Qt image viewer for the first-page benchmark: the first page of
// a TIFF file read whole through libtiff (Qt has no TIFF reader here) and
// painted in a window fitted to its width with smooth scaling.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <tiffio.h>

#include <cstdio>

namespace {

class PlainPageView : public QWidget {
 public:
  explicit PlainPageView(QImage page) : page_(std::move(page)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = page_.size().scaled(width(), page_.height() * width() / page_.width(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(0, 0), fitted), page_);
  }

 private:
  QImage page_;
};

QImage firstPage(const char* path) {
  TIFF* tif = TIFFOpen(path, "r");
  if (!tif) return {};
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  QImage page(int(w), int(h), QImage::Format_ARGB32);
  const bool ok = TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(page.bits()), ORIENTATION_TOPLEFT, 0);
  TIFFClose(tif);
  // libtiff's ABGR words as Qt's ARGB.
  return ok ? page.rgbSwapped() : QImage();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QImage page = firstPage(argv[1]);
  if (page.isNull()) {
    std::fprintf(stderr, "%s: no page\n", argv[1]);
    return 1;
  }
  PlainPageView view(std::move(page));
  view.setWindowTitle(QString("Plain viewer - [%1]").arg(argv[1]));
  view.resize(1280, 1024);
  view.show();
  return app.exec();
}
