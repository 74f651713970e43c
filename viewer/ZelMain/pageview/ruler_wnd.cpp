/*
 * Keeps a ruler's settings, places it along its parent's edge and paints its scale. SetInfo takes
 * the flagged fields and leads to a repaint, directly or through Place; paintEvent then has Draw
 * render into a 24-bit surface kept between paints and copies that to the widget. Draw turns the
 * extent, zoom and resolution into steps of the chosen unit, and for each step a mark function
 * decides from the zoom how long the tick is and whether it gets a number. Zoom factors are in
 * ten-thousandths, so 10000 means one screen pixel per image pixel.
 */
#include "ruler_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>

#include <QPainter>

#include <cmath>
#include <cstring>
#include <string>

#include "edges.h"
#include "geometry.h"

namespace zelmain {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;

namespace {

// With the thickness of 18 a long tick covers 12 pixels, a medium one 8 and a short one 5. None
// suppresses the number too.
enum class Tick { None, Short, Medium, Long };

struct Mark {
  Tick tick = Tick::None;
  bool number = false;
};

// Works in thousandths of a millimetre so that half steps can be tested as integers. The tests run
// from coarse to fine and the first match wins, so their order matters. At 20 mm g is 20000: with
// e = 10000 that is a long numbered tick, with e = 5000 a medium one without a number. Half
// millimetres appear from e = 80000.
Mark millimetreMark(double i, int64_t e) {
  const int64_t g = int64_t(std::llround(i * 1000));
  if (g == 0 || g % 40000 == 0) return {Tick::Long, true};
  if (g % 20000 == 0) return {e >= 7000 ? Tick::Long : Tick::Medium, e >= 7000};
  if (g % 10000 == 0) return {e >= 10000 ? Tick::Long : e >= 7000 ? Tick::Medium : Tick::Short, e >= 7000};
  if (g % 5000 == 0) return {e >= 7000 ? Tick::Medium : Tick::Short, false};
  if (g % 1000 == 0 && e >= 7000) return {Tick::Short, false};
  if (g % 1000 != 0 && e >= 80000) return {Tick::Short, false};
  return {};
}

// g counts tenths of an inch: 20 is the 2 inch mark, numbered at any zoom, 10 is 1 inch, numbered
// from e = 10000, and 5 is a half inch.
Mark inchMark(int64_t g, int64_t e) {
  if (g == 0 || g % 20 == 0) return {Tick::Long, true};
  if (g % 10 == 0) return {Tick::Long, e >= 10000};
  if (g % 5 == 0) return {Tick::Medium, false};
  return {Tick::Short, false};
}

// Finer multiples get ticks only as the zoom grows. Pixel 50 at e = 10000 gets a medium numbered
// tick; below 2500 it matches no case and gets none. Multiples of 1000 must be tested before 500
// and 100, which divide them too.
Mark pixelMark(int64_t n, int64_t e) {
  if (n == 0 || n % 1000 == 0) return {Tick::Long, true};
  if (n % 500 == 0) return {e >= 2500 ? Tick::Long : Tick::Medium, true};
  if (n % 100 == 0) return {e >= 2500 ? Tick::Long : Tick::Short, e >= 5000};
  if (n % 50 == 0 && e >= 2500) return {e >= 20000 ? Tick::Long : Tick::Medium, e >= 10000};
  if (n % 10 == 0 && e >= 2500) return {e >= 60000 ? Tick::Long : e >= 30000 ? Tick::Medium : Tick::Short, e >= 30000};
  if (e >= 60000) return {n % 5 == 0 ? Tick::Medium : Tick::Short, false};
  if (e >= 30000) return {Tick::Short, false};
  return {};
}

}  // namespace

// Gives null for a null pointer or a widget of another class; the exports rely on this to check
// their argument.
CZelRulerWnd* rulerOf(QWidget* w) { return dynamic_cast<CZelRulerWnd*>(w); }

CZelRulerWnd::CZelRulerWnd(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so each paint has to cover the whole widget; Draw does so
  // by filling the surface first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::ArrowCursor);
  plat::ui::attachWindowHandle(this, "ZelRulerWnd");
}

CZelRulerWnd::~CZelRulerWnd() = default;

int CZelRulerWnd::SetInfo(const ZelRulerInfo& in) {
  bool changed = false, place = false;
  // Notes a change only when the value differs, so sending the same numbers again causes no
  // repaint.
  auto take = [&](int32_t& mine, int32_t v) {
    if (mine != v) mine = v, changed = true;
  };
  // Only the two orientations are taken: another value would place the
  // ruler along one edge and draw it for the other.
  if ((in.flags & zelruler::Orientation) && (in.orientation == 0 || in.orientation == 1)) {
    orientation_ = in.orientation;
    place = true;
  }
  if (in.flags & zelruler::Unit) take(unit_, in.unit);
  if (in.flags & zelruler::Origin) take(origin_, in.origin);
  if (in.flags & zelruler::Extent) take(extent_, in.extent);
  if (in.flags & zelruler::Resolution) {
    take(xDpi_, in.xResolution);
    take(yDpi_, in.yResolution);
  }
  if (in.flags & zelruler::Zoom) take(zoom_, in.zoom);
  if (in.flags & zelruler::Font) {
    font_ = in.font;
    // Escapement is in tenths of a degree, so 900 turns the text to read upwards. The orientation
    // has to be taken before this line, as Vertical() depends on it.
    font_.lfEscapement = Vertical() ? 900 : in.font.lfEscapement;
    hasFont_ = changed = true;
  }
  // Place repaints a visible ruler itself, so the other branch is for changes that leave the
  // orientation alone.
  if (place) {
    Place();
  } else if (changed && isVisible()) {
    repaint();
  }
  return 1;
}

// out.flags is input: fields not asked for keep the caller's values. The orientation is handed out
// together with the unit.
void CZelRulerWnd::GetInfo(ZelRulerInfo& out) const {
  if (out.flags & zelruler::Unit) {
    out.orientation = orientation_;
    out.unit = unit_;
  }
  if (out.flags & zelruler::Origin) out.origin = origin_;
  if (out.flags & zelruler::Extent) out.extent = extent_;
  if (out.flags & zelruler::Resolution) {
    out.xResolution = xDpi_;
    out.yResolution = yDpi_;
  }
  if (out.flags & zelruler::Zoom) out.zoom = zoom_;
  if (out.flags & zelruler::Font) out.font = font_;
}

void CZelRulerWnd::Place() {
  QWidget* p = parentWidget();
  if (!p) return;
  const int t = thickness_, right = p->width(), bottom = p->height();
  if (orientation_ == 1) {
    // The vertical ruler starts 2 pixels above the lower edge of a horizontal one so that their
    // frames overlap: in a parent 600 high it gets y 16 and height 584. The max keeps a very low
    // parent from giving a negative height.
    setGeometry(0, t - 2, t, std::max(0, bottom - (t - 2)));
  } else {
    setGeometry(0, 0, right, t);
  }
  if (isVisible()) repaint();
}

void CZelRulerWnd::resizeEvent(QResizeEvent*) { update(); }

void CZelRulerWnd::paintEvent(QPaintEvent*) {
  if (!isVisible() || width() <= 0 || height() <= 0) return;
  // The surface is made again only when missing or of another size; Draw overwrites all of it, so
  // old content does not matter.
  if (!surface_.valid() || surface_.width() != width() || surface_.height() != height())
    surface_ = gfx::Surface::create(width(), height(), gfx::PixelFormat::Bgr24);
  if (!surface_.valid()) return;
  Draw(surface_);
  QPainter painter(this);
  painter.drawImage(0, 0, plat::ui::memoryImage(surface_));
}

void CZelRulerWnd::Draw(gfx::Surface& s) const {
  const RECT c{0, 0, s.width(), s.height()};
  if (emptyRect(c)) return;
  gfx::DeviceContext dc(s);
  const gfx::Rgb face = gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_BTNFACE));
  const gfx::Rgb ink = gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_WINDOWTEXT));
  dc.fillRect({0, 0, c.right, c.bottom}, gfx::Brush::solid(face));
  const bool vertical = Vertical();
  const int32_t t = thickness_;
  if (!vertical) {
    // The horizontal ruler keeps a square of t by t at its left as the corner between both rulers;
    // its scale begins to the right of it.
    drawEdge(dc, RECT{c.left, c.top, t, c.bottom}, edge::Etched, edge::Left | edge::Top | edge::Bottom);
    drawEdge(dc, RECT{t - 1, c.top, c.right - 2, c.bottom}, edge::Raised, edge::Bottom);
    drawEdge(dc, RECT{t - 1, c.top, c.right, c.bottom - 2}, edge::Etched, edge::Left | edge::Top);
    drawEdge(dc, RECT{t - 1, c.top, c.right, c.bottom - 1}, edge::Etched, edge::Right);
  } else {
    drawEdge(dc, RECT{c.left, c.top, c.right, c.bottom - 2}, edge::Raised, edge::Right);
    drawEdge(dc, RECT{c.left, c.top, c.right - 2, c.bottom - 2}, edge::Etched, edge::Left | edge::Top);
    drawEdge(dc, RECT{c.left, c.top, c.right, c.bottom}, edge::Etched, edge::Bottom);
  }
  // The scale: the factor of this ruler's axis, as the page display's.
  const ZoomFactors f = zoomFactors(zoom_, xDpi_, yDpi_);
  const int64_t e = vertical ? f.y : f.x;
  // A resolution of zero or less counts as 72, which also keeps the division below from failing.
  const double d = (vertical ? yDpi_ : xDpi_) > 0 ? double(vertical ? yDpi_ : xDpi_) : 72.0;
  // The frame is already drawn here, so an empty page still shows a blank ruler.
  if (e <= 0 || extent_ <= 0) return;
  gfx::fonts::LogFontA lf = hasFont_ ? font_ : gfx::fonts::defaultGuiFont();
  // SetInfo turns only a font it is given, so the default font is turned here.
  if (!hasFont_ && vertical) lf.lfEscapement = 900;
  dc.setFont(gfx::fonts::fromLogFont(lf));
  dc.setTextColour(ink);
  dc.setBackgroundColour(face);
  dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
  const double b = vertical ? 0 : t;
  const int32_t along = vertical ? c.bottom : c.right;
  const gfx::Brush pen = gfx::Brush::solid(ink);
  auto draw = [&](double p, const Mark& mark, int64_t number) {
    if (mark.tick == Tick::None) return;
    const int32_t ip = int32_t(std::floor(p));
    if (p <= b || ip <= 0 || ip >= along) return;
    const int32_t to = mark.tick == Tick::Long ? 4 : mark.tick == Tick::Medium ? 8 : 11;
    // From t - 2 towards the outer edge, the end point left out.
    if (vertical) {
      dc.fillRect({to + 1, ip, t - 1, ip + 1}, pen);
    } else {
      dc.fillRect({ip, to + 1, ip + 1, t - 1}, pen);
    }
    if (!mark.number) return;
    const std::string text = std::to_string(number);
    if (vertical) {
      // Turned text runs upwards from its start, so the start moves down by about 5 pixels a
      // digit: "120" at p = 100 starts at 117.
      dc.textOut(2, int32_t(std::floor(p + 2 + 5.0 * double(text.size()))), text);
    } else {
      dc.textOut(int32_t(std::floor(p + 2)), 2, text);
    }
  };
  const double extent = extent_, origin = origin_;
  // The first step whose tick can be seen: earlier ones lie at or before the base.
  auto firstStep = [&](double s) { return std::max(0.0, std::floor((b - origin) / s) - 1); };
  if (unit_ == zelruler::Millimetres || unit_ == zelruler::Inches) {
    const bool mm = unit_ == zelruler::Millimetres;
    // The extent is in screen pixels. With extent 720, e = 10000 and 72 dots per inch it is 10
    // inches: total is 254 millimetres or 100 tenths of an inch, and perUnit 2.83 or 7.2 pixels.
    const double total = extent / double(e) * 10000 / d * (mm ? 25.4 : 10);
    if (!(total > 0)) return;
    const double perUnit = extent / total;
    const double step = mm ? 0.5 : 1;
    for (double k = firstStep(perUnit * step); k * step < total; ++k) {
      // The position is computed from the step count rather than summed up, so rounding errors do
      // not grow along the ruler.
      const double i = k * step, p = origin + b + i * perUnit;
      if (p >= along) break;
      if (mm) {
        draw(p, millimetreMark(i, e), int64_t(i));
      } else {
        draw(p, inchMark(int64_t(i), e), int64_t(i) / 10);
      }
    }
    return;
  }
  const double total = extent / double(e) * 10000;
  const double perPixel = double(e) * 0.0001;
  for (double n = firstStep(perPixel); n <= total; ++n) {
    // The added 0.5 is worth 0.00005 pixel and keeps the floor in draw from landing one pixel low
    // when the product falls just short of a whole number.
    const double p = origin + b + (n * double(e) + 0.5) * 0.0001;
    if (p >= along) break;
    draw(p, pixelMark(int64_t(n), e), int64_t(n));
  }
}

}  // namespace zelmain
