// The page card of a page window.
#include "protocol/page_card.h"

#include <plat/bytes.h>
#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "protocol/viewer_protocol.h"

namespace zel::pagewnd {

namespace {

constexpr int kCardMargin = 3;

// Up to 8 bits per pixel the result is an index into the colour table; above that it is the
// finished colour. imageOfDib tells the two apart by the same depth.
uint32_t bitsAt(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: {
      const uint32_t v = plat::bytes::le16(row + 2 * x);
      // Each 5-bit part is stretched to 0..255, so 31 becomes 255 and 16 becomes 131.
      return qRgb(int((v >> 10) & 31) * 255 / 31, int((v >> 5) & 31) * 255 / 31, int(v & 31) * 255 / 31);
    }
    case 24: return 0xFF000000u | plat::bytes::le24(row + 3 * x);  // blue, green, red
    // At 32 bits the fourth byte is ignored and the pixel made opaque.
    default: return 0xFF000000u | plat::bytes::le24(row + 4 * x);
  }
}

}  // namespace

QImage imageOfDib(const void* block, size_t size) {
  // This check comes before any read of the block; a block that fails it gives a null image.
  if (protocol::checkedDibSize(block, size) == 0) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  const auto* bytes = static_cast<const uint8_t*>(block);
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Rows are padded to whole 4-byte units: 10 pixels at 24 bits are 240 bits, which take 32 bytes.
  const size_t row = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const uint8_t* bits = bytes + protocol::dibBitsOffset(h);
  QImage image(h.biWidth, height, QImage::Format_RGB32);
  const auto* table = reinterpret_cast<const RGBQUAD*>(bytes + sizeof h);
  for (int y = 0; y < height; ++y) {
    // A positive height means the rows are stored bottom-up, so for 100 rows the top line of the
    // image is stored row 99.
    const uint8_t* line = bits + row * size_t(h.biHeight < 0 ? y : height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < h.biWidth; ++x) {
      const uint32_t v = bitsAt(line, x, h.biBitCount);
      out[x] = h.biBitCount < 16 ? qRgb(table[v].rgbRed, table[v].rgbGreen, table[v].rgbBlue) : QRgb(v);
    }
  }
  return image;
}

// Qt does not clear the background of an opaque widget, so paintEvent has to cover every pixel
// itself.
PageCard::PageCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

PageCard::~PageCard() {
  plat::ui::detachWindowHandle(this);
  if (thumb_) iiGlobalFree(thumb_);
}

bool PageCard::create(HWND parentHandle, const RECT& rect, uint32_t base) {
  const HWND self = plat::ui::attachWindowHandle(this, "ZelThumbCtrl");
  if (!self) return false;
  plat::message::setWindowText(self, "Thumbnail Ctrl");
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  show();
  parent_ = parentHandle;
  // layout() works from this stored rectangle, not from the widget's present size.
  rect_ = rect;
  base_ = base;
  return true;
}

void PageCard::setMode(uint32_t flags) {
  mode_ = flags;
  repaint();
}

// The card takes over the block and frees it when it is replaced or the card is destroyed, so the
// caller must neither free it nor pass in the block already held. Null clears the thumbnail.
void PageCard::setThumbnail(void* dib) {
  if (thumb_) iiGlobalFree(thumb_);
  thumb_ = dib;
  image_ = dib ? imageOfDib(dib, iiGlobalSize(dib)) : QImage();
  repaint();
}

bool PageCard::layout(CardLayout& out) const {
  if ((mode_ & (kCardNumber | kCardImage)) == 0) return false;
  const int side = std::min(rect_.right - rect_.left, rect_.bottom - rect_.top);
  const int s = side <= 3 * kCardMargin ? 0 : side - 3 * kCardMargin;
  const int d = (mode_ & kCardThree) ? 3 : (mode_ & kCardTwo) ? 2 : 1;
  uint32_t pw = 60, ph = 90;
  // The number wins when both modes are set and keeps the fixed 60 by 90 shape; only an image card
  // needs a thumbnail.
  if (!(mode_ & kCardNumber)) {
    if (image_.isNull()) return false;
    pw = uint32_t(image_.width());
    ph = uint32_t(image_.height());
  }
  out.frames = d;
  // The longer side fills the space and the other is scaled and centred. A number card with side
  // 100 and one frame has s = 91, height 91, width 60 and left 3 + 29 / 2 = 17.
  if (ph >= pw) {
    out.height = s;
    out.width = int(double(s) / ph * pw);
    out.left = kCardMargin + (s - out.width - 2 * d) / 2;
    out.top = kCardMargin;
  } else {
    out.width = s;
    out.height = int(double(s) / pw * ph);
    out.left = kCardMargin;
    out.top = kCardMargin + (s - out.height - 2 * d) / 2;
  }
  return true;
}

void PageCard::paintEvent(QPaintEvent*) {
  // Drawn into an off-screen image, copied to the window in one step.
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(kAppWorkspace);
  CardLayout l;
  if (layout(l)) {
    QPainter p(&buffer);
    p.setPen(Qt::black);
    // Frames are drawn from the back, each 2 pixels further up and left, so that the front one
    // covers the others.
    for (int k = l.frames; k >= 1; --k) {
      const QRect r(l.left + 2 * k, l.top + 2 * k, l.width, l.height);
      p.fillRect(r, Qt::white);
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QRect front(l.left + 2, l.top + 2, l.width, l.height);
    if (mode_ & kCardNumber) {
      p.setBackground(Qt::white);
      const QString text = QString::number(page_);
      const QFontMetrics m(p.font());
      const int x = front.left() + (l.width - m.horizontalAdvance(text)) / 2;
      const int y = front.top() + (l.height - m.height()) / 2;
      // drawText takes the baseline, so the ascent is added to the top of the text.
      p.drawText(QPoint(x, y + m.ascent()), text);
    } else {
      p.drawImage(QRect(front.left() + 1, front.top() + 1, l.width - 2, l.height - 2), image_);
    }
  }
  QPainter(this).drawImage(0, 0, buffer);
}

void PageCard::notify(uint32_t offset) {
  // The offsets are 2 and 3 for left press and release, 4 and 5 for right; with a base of 1000 a
  // left press sends 1002.
  if (parent_) plat::message::sendMessage(parent_, base_ + offset, 0, 0);
}

void PageCard::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) notify(2);
  if (e->button() == Qt::RightButton) notify(4);
  QWidget::mousePressEvent(e);
}

void PageCard::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) notify(3);
  if (e->button() == Qt::RightButton) notify(5);
  QWidget::mouseReleaseEvent(e);
}

// A double click gets the default handling only and sends nothing.
void PageCard::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

}  // namespace zel::pagewnd
