// The image view: a label in a scroll area holding the page as loaded and
// as shown.
#include <plat/ui/image_view.h>

#include <plat/ui/dib_image.h>

#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

namespace plat::ui {

ImageView::ImageView(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  setWidget(label_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
}

imagekit::Status ImageView::load(const std::string& path, uint32_t page) {
  clear();
  imagekit::Probe probe;
  imagekit::Status st = imagekit::probe(path, page, probe);
  imagekit::Bitmap bitmap;
  if (st == imagekit::Status::Ok) {
    const uint16_t bits = probe.page.bits == 1 ? 1 : probe.page.bits <= 8 ? 8 : 24;
    st = imagekit::load(path, page, bits, bitmap);
  }
  QImage image;
  if (st == imagekit::Status::Ok) {
    image = imageFromPackedDib(std::span<const uint8_t>(bitmap.data(), bitmap.size()));
    if (image.isNull()) st = imagekit::Status::Corrupt;
  }
  if (st != imagekit::Status::Ok) {
    error_ = std::filesystem::path(path).filename().string() + ": " + imagekit::describe(st);
    label_->setText(QString::fromStdString(error_));
    label_->resize(viewport()->size());
    return st;
  }
  loaded_ = image;
  showImage(loaded_);
  return st;
}

void ImageView::clear() {
  loaded_ = QImage();
  shown_ = QImage();
  error_.clear();
  label_->clear();
  label_->resize(0, 0);
}

void ImageView::resizeImage(double width, double height) {
  if (loaded_.isNull()) return;
  const int w = std::max(1, int(std::lround(width))), h = std::max(1, int(std::lround(height)));
  if (w == loaded_.width() && h == loaded_.height()) {
    showImage(loaded_);
    return;
  }
  // A 1-bit page shrunk by area keeps thin lines as grey instead of losing them.
  const QImage source = loaded_.depth() == 1 ? loaded_.convertToFormat(QImage::Format_Grayscale8) : loaded_;
  showImage(source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ImageView::showImage(const QImage& image) {
  shown_ = image;
  label_->setPixmap(QPixmap::fromImage(image));
  label_->resize(image.size());
}

}  // namespace plat::ui
