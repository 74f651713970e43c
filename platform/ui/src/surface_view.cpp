/*
 * Shows the pixels of a gfx::Surface through Qt, as a QImage, through a given painter or in a
 * widget. memoryImage does the format mapping for the others and leaves the rows in memory order;
 * toImage then turns the picture over for a bottom-up surface, while the widget turns its painter.
 * SurfaceView keeps only a pointer, so a surface must outlive its view or be taken away first with
 * setSurface(nullptr).
 */
#include <plat/ui/surface_view.h>

#include <QPainter>

namespace plat::ui {

// The image is built over the surface's own memory and may go on reading it, so the surface has to
// stay alive and unchanged while the image is in use. An invalid surface gives a null image.
QImage memoryImage(const gfx::Surface& s) {
  if (!s.valid()) return {};
  const uchar* bits = s.bits();
  qsizetype stride = qsizetype(s.stride());
  switch (s.format()) {
    case gfx::PixelFormat::Mono1: {
      QImage img(bits, s.width(), s.height(), stride, QImage::Format_Mono);
      img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 is black
      return img;
    }
    case gfx::PixelFormat::Grey8: return QImage(bits, s.width(), s.height(), stride, QImage::Format_Grayscale8);
    case gfx::PixelFormat::Palette8: {
      QImage img(bits, s.width(), s.height(), stride, QImage::Format_Indexed8);
      QList<QRgb> table;
      for (const gfx::Rgb& c : s.palette()) table.push_back(qRgb(c.r, c.g, c.b));
      img.setColorTable(table);
      return img;
    }
    case gfx::PixelFormat::Bgr24: return QImage(bits, s.width(), s.height(), stride, QImage::Format_BGR888);
  }
  return {};
}

QImage toImage(const gfx::Surface& s) {
  QImage img = memoryImage(s);
  return s.rowOrder() == gfx::RowOrder::BottomUp ? img.mirrored(false, true) : img;
}

// The clip counts in surface pixels and only its overlap is converted: a clip at (10, 20) of 50 x
// 50 on a surface of 40 x 100 draws 30 x 50 pixels.
void drawSurface(QPainter& painter, const QRect& clip, const gfx::Surface& s) {
  const QRect part = clip & QRect(0, 0, s.width(), s.height());
  if (part.isEmpty()) return;
  if (s.format() != gfx::PixelFormat::Bgr24) {
    painter.drawImage(part.topLeft(), memoryImage(s), part);
    return;
  }
  QImage screen(part.size(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y) {
    // Rows are a stride apart and pixels 3 bytes, blue first: pixel (10, 20) starts at byte 20 *
    // stride + 30, and its red is from[2].
    const uint8_t* from = s.bits() + size_t(part.top() + y) * s.stride() + size_t(part.left()) * 3;
    auto* to = reinterpret_cast<QRgb*>(screen.scanLine(y));
    for (int x = 0; x < part.width(); ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
  }
  painter.drawImage(part.topLeft(), screen);
}

SurfaceView::SurfaceView(QWidget* parent) : QWidget(parent) {}

void SurfaceView::setSurface(const gfx::Surface* surface) {
  surface_ = surface && surface->valid() ? surface : nullptr;
  updateGeometry();
  update();
}

void SurfaceView::setZoom(double zoom) {
  // Zero, negative and NaN zooms all fail the comparison and become 1.
  zoom_ = zoom > 0 ? zoom : 1.0;
  updateGeometry();
  update();
}

QSize SurfaceView::sizeHint() const {
  if (!surface_) return QWidget::sizeHint();
  // Adding a half rounds to the nearest pixel: 101 pixels at zoom 0.5 give 51.
  return QSize(int(surface_->width() * zoom_ + 0.5), int(surface_->height() * zoom_ + 0.5));
}

void SurfaceView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!surface_) return;
  p.scale(zoom_, zoom_);
  if (surface_->rowOrder() == gfx::RowOrder::BottomUp) {
    // Memory rows run from the bottom: turn the painter over rather than the picture.
    p.translate(0, surface_->height());
    // Together the two calls map y to height - y, so memory row 0 of a surface 100 high fills the
    // band from 99 to 100. In the other order the picture would land above the widget.
    p.scale(1, -1);
  }
  p.drawImage(0, 0, memoryImage(*surface_));
}

}  // namespace plat::ui
