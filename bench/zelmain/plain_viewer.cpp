// A minimal Qt image viewer for the first-page benchmark: the first page of
// a TIFF file read whole through libtiff (Qt has no TIFF reader here) and
// painted in a window fitted to its width with smooth scaling; with
// --label first, the bare viewer: the page in a label at 100 %.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstring>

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
  const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
  if (argc < 2 + label) return 2;
  const char* path = argv[1 + label];
  QImage page = firstPage(path);
  if (page.isNull()) {
    std::fprintf(stderr, "%s: no page\n", path);
    return 1;
  }
  const QString title = QString("Plain viewer - [%1]").arg(path);
  if (label) {
    QLabel view;
    view.setPixmap(QPixmap::fromImage(page));
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setWindowTitle(title);
    view.resize(1280, 1024);
    view.show();
    return app.exec();
  }
  PlainPageView view(std::move(page));
  view.setWindowTitle(title);
  view.resize(1280, 1024);
  view.show();
  return app.exec();
}
