// The page's pointer editing of lines and rectangles.
#include <coverlet/designer/page_pointer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace coverlet::designer {

int16_t round16(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  return int16_t(std::clamp(r, double(std::numeric_limits<int16_t>::min()), double(std::numeric_limits<int16_t>::max())));
}

namespace {

// A whole number of 32 bits, halves to even; far values stop at the ends.
int32_t round32(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

bool within(float v, float a, float b, float margin) {
  return std::min(a, b) - margin <= v && v <= std::max(a, b) + margin;
}

int16_t slope(float dx, float dy) { return round16(10.0 * double(dx) / double(dy)); }

}  // namespace

bool lineEndHit(float ex, float ey, float x, float y) {
  return ex - 5 < x && x < ex + 5 && ey - 5 < y && y < ey + 5;
}

bool lineBodyHit(const Item& l, float x, float y) {
  // A vertical rule gets the band of a horizontal one, so it can be picked.
  if (l.y2 - l.y1 == 0 || y - l.y1 == 0 || l.x2 - l.x1 == 0)
    return within(x, l.x1, l.x2, 5) && within(y, l.y1, l.y2, 5);
  return within(x, l.x1, l.x2, 0) && within(y, l.y1, l.y2, 0) &&
         slope(x - l.x1, y - l.y1) == slope(l.x2 - l.x1, l.y2 - l.y1);
}

float snapSize(float v, const SnapGrid& g) {
  const int32_t n = std::max(1, round32(g.step));
  const int32_t j = round32(v), q = j / n, r = j % n;
  return float(r) < g.step / 2 ? g.step * float(q) : g.step * float(q + 1);
}

float snapPosition(float v, float extent, bool endPoint, const SnapGrid& g, const SnapAxis& a) {
  const int32_t n = std::max(1, round32(g.step));
  const int32_t p = std::max(1, round32(float(g.dots) * g.zoom));
  const int32_t o = a.scroll % p;
  // A position from a sheet file may lie far off the page: it is held to
  // the page's extent first, so the whole-number steps stay in range.
  const float extentEnd = float(a.scrollMax + a.inner);
  v = std::clamp(v, -float(a.scroll) - extentEnd, extentEnd);
  const int32_t j = round32(double(v) + o), q = j / n, r = j % n;
  const float s = float(r) < g.step / 2 ? g.step * float(q) : g.step * float(q + 1);
  const float d = round16(s - float(o));
  const float t = float(a.scrollMax + a.inner) - g.step < float(a.scroll) + d ? float(a.inner) - g.step : d;
  const float start = float(a.scroll) + d + extent - g.step;
  return (endPoint ? start <= 0 : start < 0) ? d + g.step : t;
}

SnapAxis PagePointer::axis(bool horizontal) const {
  const CanvasLayout& c = m_.canvas();
  return horizontal ? SnapAxis{m_.hScroll(), c.hMax, c.width} : SnapAxis{m_.vScroll(), c.vMax, c.height};
}

Item* PagePointer::selectedLine() {
  if (m_.selectedGraphic < 0 || m_.selectedGraphic >= 100) return nullptr;
  return m_.find(Kind::Line1, kFirstSheetElement + m_.selectedGraphic);
}

Item* PagePointer::selectedRectangle() {
  if (m_.selectedGraphic < 200) return nullptr;
  return m_.find(Kind::Shape3, m_.selectedGraphic - 100);
}

// ---- presses ----

void PagePointer::press(int button, float x, float y) {
  if (button == Left) leftPress(x, y);
  else if (button == Right) rightPress(x, y);
}

void PagePointer::leftPress(float x, float y) {
  m_.activeFrameKind = 0;
  for (int n = 0; n < m_.lineCount; ++n) {
    const Item* l = m_.find(Kind::Line1, kFirstSheetElement + n);
    if (!l || !l->visible) continue;
    if (lineEndHit(l->x1, l->y1, x, y)) {
      m_.pointerCode = 8;
      m_.dragMode = 0;
    } else if (lineEndHit(l->x2, l->y2, x, y)) {
      m_.pointerCode = 8;
      m_.dragMode = 1;
    } else if (lineBodyHit(*l, x, y)) {
      m_.pointerCode = 5;
      m_.dragMode = 2;
      m_.dragAnchorX = x;
      m_.dragAnchorY = y;
    } else {
      continue;
    }
    m_.selectedGraphic = n;
    m_.shape4Visible = m_.shape1Visible = false;
    markLine(*l);
    if (host_.confinePointer) host_.confinePointer();
    return;
  }
  m_.dragMode = -1;
  if (const auto [n, hit] = rectangleAt(x, y); n >= 0) {
    const Item* r = m_.find(Kind::Shape3, kFirstSheetElement + n);
    m_.pointerCode = hit.code == 100 ? 5 : hit.code;
    m_.selectedGraphic = int16_t(200 + n);
    m_.shape1Visible = m_.line2Visible = false;
    markRectangle(*r);
    m_.dragMode = int16_t(m_.hitZone + 10);
    m_.dragAnchorX = x - r->left;
    m_.dragAnchorY = y - r->top;
    if (host_.confinePointer) host_.confinePointer();
  }
}

std::pair<int, HitResult> PagePointer::rectangleAt(float x, float y) {
  for (int n = 0; n < m_.rectCount; ++n) {
    const Item* r = m_.find(Kind::Shape3, kFirstSheetElement + n);
    if (!r) continue;
    const HitResult hit = hitTestFrame(r->width, r->height, x - r->left, y - r->top);
    m_.hitZone = hit.edgeHit;
    if (hit.code != -1) return {n, hit};
  }
  return {-1, {}};
}

void PagePointer::rightPress(float x, float y) {
  m_.activeFrameKind = 0;
  const auto inside = [](float v, float a, float b) {
    const float lo = round16(std::min(a, b)), hi = round16(std::max(a, b));
    return lo - 8 < v && v < hi + 8;
  };
  const Item& mark = m_.line2;
  for (int n = 0; n < m_.lineCount; ++n) {
    const Item* l = m_.find(Kind::Line1, kFirstSheetElement + n);
    if (!l || !l->visible) continue;
    if (inside(x, l->x1, l->x2) && inside(y, l->y1, l->y2) && inside(x, mark.x1, mark.x2) &&
        inside(y, mark.y1, mark.y2)) {
      markLine(*l);
      if (host_.popupMenu) host_.popupMenu(true, x, y);
      return;
    }
  }
  // A rectangle opens the "option" menu without being selected.
  if (host_.popupMenu) host_.popupMenu(rectangleAt(x, y).first >= 0, x, y);
}

// ---- moves ----

void PagePointer::move(int buttons, float x, float y) {
  if (m_.activeFrameKind != 0) {
    m_.pointerCode = 1;
    return;
  }
  hoverLines(buttons, x, y);
  if (buttons == Left && m_.dragMode >= 0) {
    autoScroll(x, y);
    outline(x, y);
  } else {
    hoverRectangle(x, y);
  }
}

void PagePointer::hoverLines(int buttons, float x, float y) {
  const Item& mark = m_.line2;
  for (int n = 0; n < m_.lineCount; ++n) {
    const Item* l = m_.find(Kind::Line1, kFirstSheetElement + n);
    if (!l || !l->visible) continue;
    if (m_.lineHoverShown) {
      m_.lineHoverShown = false;
      continue;
    }
    if (buttons != 0) continue;
    const auto end = [&](float ex, float ey, float mx, float my) {
      if (!lineEndHit(ex, ey, x, y)) {
        m_.pointerCode = 0;
        m_.lineHoverShown = false;
      } else if (lineEndHit(mx, my, x, y)) {
        m_.pointerCode = 8;
        m_.lineHoverShown = true;
      }
      return m_.lineHoverShown;
    };
    if (end(l->x1, l->y1, mark.x1, mark.y1) || end(l->x2, l->y2, mark.x2, mark.y2)) return;
    if (!lineBodyHit(*l, x, y)) {
      m_.pointerCode = 0;
      m_.lineHoverShown = false;
      continue;
    }
    if (l->y2 - l->y1 == 0 || y - l->y1 == 0 || l->x2 - l->x1 == 0) {
      if (within(x, mark.x1, mark.x2, 5) && within(y, mark.y1, mark.y2, 5)) {
        m_.pointerCode = 5;
        m_.lineHoverShown = true;
        return;
      }
    } else if (mark.y2 != mark.y1 && within(x, mark.x1, mark.x2, 0) && within(y, mark.y1, mark.y2, 0) &&
               slope(mark.x2 - mark.x1, mark.y2 - mark.y1) == slope(x - l->x1, y - l->y1)) {
      m_.pointerCode = 5;
      return;
    }
  }
}

void PagePointer::hoverRectangle(float x, float y) {
  const Item* r = selectedRectangle();
  if (!r) return;
  const HitResult hit = hitTestFrame(r->width, r->height, x - r->left, y - r->top);
  m_.hitZone = hit.edgeHit;
  m_.pointerCode = hit.code == 100 ? 5 : hit.code == -1 ? 0 : hit.code;
}

void PagePointer::autoScroll(float x, float y) {
  const CanvasLayout& c = m_.canvas();
  if (x < 20) m_.setHScroll(std::max(0, m_.hScroll() - kSmallChange));
  if (x > float(c.width - 20)) m_.setHScroll(std::min(c.hMax, m_.hScroll() + kSmallChange));
  if (y < 20) m_.setVScroll(std::max(0, m_.vScroll() - kSmallChange));
  if (y > float(c.height - 20)) m_.setVScroll(std::min(c.vMax, m_.vScroll() + kSmallChange));
}

void PagePointer::outline(float x, float y) {
  Item& mark = m_.line2;
  const float ax = m_.dragAnchorX, ay = m_.dragAnchorY;
  if (m_.dragMode <= 2) {
    const Item* l = selectedLine();
    if (!l) return;
    m_.shape4Visible = false;
    if (m_.dragMode == 0) {
      m_.shape1Visible = false;
      mark.x1 = x, mark.y1 = y, mark.x2 = l->x2, mark.y2 = l->y2;
    } else if (m_.dragMode == 1) {
      mark.x1 = l->x1, mark.y1 = l->y1, mark.x2 = x, mark.y2 = y;
    } else {
      m_.shape1Visible = false;
      mark.x1 += x - ax, mark.x2 += x - ax, mark.y1 += y - ay, mark.y2 += y - ay;
      m_.dragAnchorX = x, m_.dragAnchorY = y;
    }
    m_.line2Visible = true;
    return;
  }
  const Item* r = selectedRectangle();
  if (!r) return;
  m_.line2Visible = false;
  if (m_.dragMode == 10) {
    if (x - ax != m_.shape4.left || y - ay != m_.shape4.top) {
      m_.shape4.left = x - ax;
      m_.shape4.top = y - ay;
      m_.shape4Visible = true;
    }
    return;
  }
  resizeOutline(x, y, *r);
}

void PagePointer::resizeOutline(float x, float y, const Item& r) {
  const int zone = m_.dragMode - 10;
  const float ax = m_.dragAnchorX, ay = m_.dragAnchorY;
  const float L = r.left, T = r.top, W = r.width, H = r.height;
  const bool leftSide = zone == 3 || zone == 8 || zone == 22, rightSide = zone == 11 || zone == 16 || zone == 30;
  const bool topSide = zone == 3 || zone == 5 || zone == 11, bottomSide = zone == 22 || zone == 24 || zone == 30;
  Item& o = m_.shape4;
  float left = o.left, top = o.top, width = o.width, height = o.height;
  if (leftSide) {
    left = round16(std::min(x - ax, L + W));
    width = round16(std::max(0.0f, L + W - (x - ax)));
  } else if (rightSide) {
    width = round16(std::max(0.0f, x - L + W - ax));
  }
  if (topSide) {
    top = round16(std::min(y - ay, T + H));
    height = round16(std::max(0.0f, T + H - (y - ay)));
  } else if (bottomSide) {
    height = round16(std::max(0.0f, y - T + H - ay));
  }
  // The values compared with the outline, and those the outline takes,
  // by the zone (left, top, width, height).
  struct Rule {
    bool compare[4], write[4];
  };
  const auto rule = [&]() -> Rule {
    switch (zone) {
      case 3: return {{1, 1, 1, 1}, {1, 1, 1, 1}};
      case 5: return {{0, 1, 1, 1}, {1, 1, 1, 1}};
      case 8: return {{1, 0, 1, 1}, {1, 1, 1, 1}};
      case 11: return {{0, 1, 1, 1}, {1, 1, 1, 1}};
      case 16: return {{0, 0, 1, 1}, {1, 1, 1, 1}};
      case 22: return {{1, 0, 1, 1}, {1, 1, 1, 1}};
      case 24: return {{0, 0, 0, 1}, {1, 1, 0, 1}};
      default: return {{0, 0, 1, 1}, {1, 1, 1, 1}};
    }
  }();
  // Sides that do not move are the rectangle's own.
  if (!leftSide) left = L;
  if (!topSide) top = T;
  if (!leftSide && !rightSide) width = W;
  if (!topSide && !bottomSide) height = H;
  const float now[4] = {o.left, o.top, o.width, o.height}, next[4] = {left, top, width, height};
  bool differs = false;
  for (int i = 0; i < 4; ++i) differs = differs || (rule.compare[i] && now[i] != next[i]);
  if (!differs) return;
  float* out[4] = {&o.left, &o.top, &o.width, &o.height};
  for (int i = 0; i < 4; ++i)
    if (rule.write[i]) *out[i] = next[i];
  m_.shape4Visible = true;
}

// ---- the release ----

void PagePointer::release(int button, float x, float y) {
  if (button == Left && m_.dragMode >= 0) {
    applyDrag(x, y);
    m_.sheetSaved = false;
    m_.dragAnchorX = m_.dragAnchorY = 0;
    m_.dragMode = -1;
  }
  // The pointer stays held while a drag goes on (another button released
  // meanwhile), and is freed when it ends.
  if (m_.dragMode < 0 && host_.restorePointer) host_.restorePointer();
}

void PagePointer::applyDrag(float x, float y) {
  const SnapGrid g = grid();
  const SnapAxis h = axis(true), v = axis(false);
  if (m_.dragMode <= 2) {
    Item* l = selectedLine();
    if (!l) return;
    l->x1 = m_.line2.x1, l->y1 = m_.line2.y1, l->x2 = m_.line2.x2, l->y2 = m_.line2.y2;
    l->x1 = snapPosition(l->x1, l->x1, true, g, h);
    l->y1 = snapPosition(l->y1, l->y1, true, g, v);
    l->x2 = snapPosition(l->x2, l->x2, true, g, h);
    l->y2 = snapPosition(l->y2, l->y2, true, g, v);
    markLine(*l);
    l->visible = true;
    return;
  }
  Item* r = selectedRectangle();
  if (!r) return;
  if (m_.dragMode == 10) {
    r->left = x - m_.dragAnchorX;
    r->top = y - m_.dragAnchorY;
  } else {
    r->left = m_.shape4.left, r->width = m_.shape4.width, r->top = m_.shape4.top, r->height = m_.shape4.height;
  }
  r->height = snapSize(r->height, g);
  r->width = snapSize(r->width, g);
  r->top = snapPosition(r->top, r->height, false, g, v);
  r->left = snapPosition(r->left, r->width, false, g, h);
  r->visible = true;
  markRectangle(*r);
}

void PagePointer::markLine(const Item& l) {
  m_.line2.x1 = l.x1, m_.line2.y1 = l.y1, m_.line2.x2 = l.x2, m_.line2.y2 = l.y2;
  m_.line2Visible = true;
}

void PagePointer::markRectangle(const Item& r) {
  m_.shape4.left = r.left, m_.shape4.top = r.top, m_.shape4.width = r.width, m_.shape4.height = r.height;
  m_.shape4Visible = true;
}

}  // namespace coverlet::designer
