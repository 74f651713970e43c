#pragma once
// An image view: one page of a picture file (TIFF, BMP, PNG, JPEG) loaded
// through the imaging kit, shown at a size the caller sets, with scroll
// bars when it is larger than the view.  A file it cannot load leaves the
// view empty and shows why.
#include <plat/export.h>
#include <plat/imagekit.h>

#include <QImage>
#include <QScrollArea>

#include <cstdint>
#include <string>

class QLabel;

namespace plat::ui {

class PLAT_EXPORT ImageView : public QScrollArea {
 public:
  explicit ImageView(QWidget* parent = nullptr);

  // Loads page `page` (from 1) of the file within the kit's limits and shows
  // it at its own size.  On failure the view holds no picture and shows the
  // file's name with the reason; the status tells which.
  imagekit::Status load(const std::string& path, uint32_t page = 1);
  // Empties the view.
  void clear();

  // The held picture's size in pixels (0 when empty).
  int imageWidth() const { return shown_.width(); }
  int imageHeight() const { return shown_.height(); }
  // Scales the held picture to this size (fractions rounded to the nearest
  // pixel, at least 1); grey levels keep a shrunk 1-bit page legible.
  void resizeImage(double width, double height);

  const QImage& image() const { return shown_; }
  // The reason of the last failed load; empty after a load that worked.
  const std::string& error() const { return error_; }

 private:
  void showImage(const QImage& image);

  QLabel* label_;
  QImage loaded_;
  QImage shown_;
  std::string error_;
};

}  // namespace plat::ui
