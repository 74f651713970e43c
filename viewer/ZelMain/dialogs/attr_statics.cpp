// The stamp preview, the font sample and the stamp list.
#include "attr_statics.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <zelmain/image_list.h>

#include <QPainter>

#include <cstdlib>
#include <functional>
#include <string_view>

#include "dib_paint.h"
#include "notices.h"
#include "surface_copy.h"

namespace zelmain {

namespace attr_statics {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;

// Paints the dialog's statics from state that their setters store. The preview and the sample each
// have a Draw that fills a surface, and paintEvent runs it through paintThrough, which copies the
// result to the widget in one go. The stamp list paints nothing here: it hands its image to the
// host class and passes page changes on to the parent.
gfx::Rgb sysColour(int index) { return gfx::Rgb::fromColorRef(m::systemColour(index)); }

// A widget without area, or a surface that cannot be sized, ends the call before anything is
// drawn.
void paintThrough(QWidget* w, const std::function<void(gfx::Surface&)>& draw, gfx::Surface& s) {
  if (w->width() <= 0 || w->height() <= 0 || !fitSurface(s, w->width(), w->height())) return;
  draw(s);
  QPainter painter(w);
  painter.drawImage(0, 0, plat::ui::memoryImage(s));
}

}  // namespace attr_statics

// ---- the stamp preview

CZelPreviewStatic::CZelPreviewStatic(QWidget* parent) : QWidget(parent) {}

// Only the pointers are kept, and update() paints later, from the event loop. The DIB must
// therefore stay valid until another one, or null, is set.
void CZelPreviewStatic::SetDib(const BITMAPINFOHEADER* header, const void* bits) {
  header_ = header;
  bits_ = bits;
  update();
}

void CZelPreviewStatic::Draw(plat::gfx::Surface& s) const {
  namespace gfx = plat::gfx;
  gfx::DeviceContext dc(s);
  dc.fillRect(s.bounds(), gfx::Brush::solid(attr_statics::sysColour(attr_statics::m::COLOR_BTNFACE)));
  if (!header_ || !bits_) return;
  // The height of a top-down DIB is negative, so its size is taken without the sign.
  const int32_t w = header_->biWidth, h = std::abs(header_->biHeight);
  if (w <= 0 || h <= 0) return;
  int32_t dw, dh;
  // The longer side becomes 75 and the other follows in proportion: 300 x 200 gives 75 x 50,
  // placed at x = 12, y = 25. The 64-bit product keeps large dimensions from overflowing.
  if (h < w) {
    dw = 75;
    dh = int32_t(int64_t(h) * 75 / w);
  } else {
    dh = 75;
    dw = int32_t(int64_t(w) * 75 / h);
  }
  const int32_t x = (100 - dw) / 2, y = (100 - dh) / 2;
  paintDib(s, RECT{0, 0, s.width(), s.height()}, header_, bits_, RECT{0, 0, w, h}, RECT{x, y, x + dw, y + dh});
  gfx::Pen pen;
  pen.colour = attr_statics::sysColour(attr_statics::m::COLOR_WINDOWTEXT);
  dc.setPen(pen);
  dc.setBrush(gfx::Brush::hollow());
  // The outline lies one pixel outside the picture and so covers none of it.
  dc.rectangle({x - 1, y - 1, x + dw + 1, y + dh + 1});
}

void CZelPreviewStatic::paintEvent(QPaintEvent*) {
  plat::gfx::Surface s;
  attr_statics::paintThrough(this, [this](plat::gfx::Surface& t) { Draw(t); }, s);
}

// ---- the font sample

CZelSampleStatic::CZelSampleStatic(QWidget* parent) : QWidget(parent), font_(plat::gfx::fonts::defaultGuiFont()) {}

// Setting the colour or the alignment does not repaint, so set those before the text or the font
// for them to show at once.
void CZelSampleStatic::SetText(const std::string& text) {
  text_ = text;
  update();
}

void CZelSampleStatic::SetSampleFont(const plat::gfx::fonts::LogFontA& font) {
  font_ = font;
  update();
}

void CZelSampleStatic::Draw(plat::gfx::Surface& s) const {
  namespace gfx = plat::gfx;
  gfx::DeviceContext dc(s);
  const gfx::Rgb face = attr_statics::sysColour(attr_statics::m::COLOR_BTNFACE);
  dc.fillRect(s.bounds(), gfx::Brush::solid(face));
  const gfx::Rect box{4, 4, s.width() - 4, s.height() - 4};
  // A control of 8 pixels or less either way has no room inside the 4-pixel margin and shows only
  // the background.
  if (box.right <= box.left || box.bottom <= box.top) return;
  dc.setFont(gfx::fonts::fromLogFont(font_));
  dc.setTextColour(gfx::Rgb::fromColorRef(colour_));
  dc.setBackgroundColour(face);
  const int hA = dc.textExtent("A").height;
  const gfx::Size size = dc.textExtent(text_);
  int column = 0, row = 0;  // left, centre, right; top, centre, bottom
  // Codes outside 4 to 11 leave the text at the top left.
  switch (alignment_) {
    case 4: column = 1; break;
    case 5: column = 2; break;
    case 6: row = 1; break;
    case 7: column = 1, row = 1; break;
    case 8: column = 2, row = 1; break;
    case 9: row = 2; break;
    case 10: column = 1, row = 2; break;
    case 11: column = 2, row = 2; break;
    default: break;
  }
  // In a control 200 wide the box runs from 4 to 196, so a text 60 wide starts at 4, 70 or 136.
  const int x = column == 0 ? box.left : column == 1 ? (box.left + box.right) / 2 - size.width / 2 : box.right - size.width;
  const int y = row == 0 ? box.top : row == 1 ? (box.top + box.bottom) / 2 - hA / 2 : box.bottom - size.height;
  dc.setClipRect(box);
  dc.textOut(x, y, text_);
  dc.clearClip();
}

void CZelSampleStatic::paintEvent(QPaintEvent*) {
  plat::gfx::Surface s;
  attr_statics::paintThrough(this, [this](plat::gfx::Surface& t) { Draw(t); }, s);
}

// ---- the stamp list

CZelStampListStatic::CZelStampListStatic(QWidget* parent) : CZelImageListHost(parent) {
  // The list window's page changes go on to the dialog unchanged.
  plat::ui::attachWindowHandle(this, "ZelStampListStatic",
                               [this](plat::message::HWND h, uint32_t message, uint64_t w, int64_t l) -> int64_t {
                                 // A page change is forwarded with its parameters untouched and
                                 // answered with 0; other messages get the default handling.
                                 if (message == zelimagelist::SelChange) {
                                   notifyParent(this, message, w, l);
                                   return 0;
                                 }
                                 return plat::message::defWindowProc(h, message, w, l);
                               });
}

// The message handler captures this object, so it has to be detached before the object is gone.
CZelStampListStatic::~CZelStampListStatic() { plat::ui::detachWindowHandle(this); }

// The image is only remembered and shown: nothing here closes it or the one it replaces.
void CZelStampListStatic::SetStampImage(ZelImgHandle* image) {
  image_ = image;
  Show(image, 75, false);
}

}  // namespace zelmain
