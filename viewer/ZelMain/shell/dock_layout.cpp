// The client window's layout rules: docked columns, shared columns split
// in proportion, splitters, and the drop of a side window dragged by its
// caption.
#include "dock_layout.h"

#include <algorithm>

#include "geometry.h"

namespace zelmain {

namespace {

// Computes the rectangles of the page window, the two side windows and the plug-in bar, without
// touching a real window. Most functions change a DockLayout in place, and layOutDocked rebuilds
// the docked rectangles from the client area, keeping the widths. A splitter drag passes through
// splitterAt, splitterStart, splitterMoved and applySplitter, linked by a splitter code. A caption
// drag calls computeDrop for the feedback and target, then applyDrop. Docked rectangles are in
// client coordinates, while a floating target is shifted by the client's origin.
int other(int which) { return which == 0 ? 1 : 0; }

// The side windows docked at an edge.
bool dockedAt(const DockLayout& l, int32_t edge) {
  return (l.side[0].docked() && l.side[0].style == edge) || (l.side[1].docked() && l.side[1].style == edge);
}

// Both windows must be docked, and at the same edge. Only then does a horizontal splitter exist
// and upperOf have a meaning.
bool shareColumn(const DockLayout& l) {
  return l.side[0].docked() && l.side[1].docked() && l.side[0].style == l.side[1].style;
}

// The upper of two windows sharing a column: the one whose top is higher.
int upperOf(const DockLayout& l) { return l.side[1].rect.top < l.side[0].rect.top ? 1 : 0; }

void setColumn(RECT& r, int32_t left, int32_t right) {
  r.left = left;
  r.right = right;
}

}  // namespace

RECT DockLayout::work() const {
  RECT w = client;
  // One row is left free above the bar: with a client from 0 to 400 and a bar of 30, the work area
  // ends at 369 and the bar starts at 370. The maximum keeps the height from going negative in a
  // small client.
  if (pluginVisible) w.bottom = std::max(client.top, client.bottom - pluginHeight - 1);
  return w;
}

RECT DockLayout::pluginRect() const {
  return RECT{client.left + 2, client.bottom - pluginHeight, client.right - 2, client.bottom};
}

// Reads the old rectangles as wishes: widths are kept, and heights matter only as proportions in a
// shared column. Callers may therefore leave rough values there, but must set visibility and style
// first.
void layOutDocked(DockLayout& l) {
  const RECT c = l.client, w = l.work();
  RECT page{c.left, w.top, c.right, w.bottom};
  DockSide& a = l.side[0];
  DockSide& b = l.side[1];
  if (shareColumn(l)) {
    // The column is as wide as the left window; its windows split the height.
    const int32_t width = rectWidth(a.rect);
    const bool atLeft = a.style == dock::Left;
    const int32_t left = atLeft ? c.left : c.right - width, right = atLeft ? c.left + width : c.right;
    DockSide& up = l.side[upperOf(l)];
    DockSide& down = l.side[other(upperOf(l))];
    const int64_t H = rectHeight(w);
    // At least 1, so that two empty rectangles do not cause a division by zero below.
    const int64_t S = std::max<int64_t>(1, int64_t(rectHeight(up.rect)) + rectHeight(down.rect) + kDockGap);
    // Scales the upper window by its old share: 200 of a total of 400, in a work height of 600,
    // becomes 300. The product is taken in 64 bits, and the window gets no fewer than 15 rows.
    up.rect = RECT{left, w.top, right, w.top + std::max<int32_t>(15, int32_t(H * rectHeight(up.rect) / S))};
    // Takes the rest. In a very low client its bottom is kept 20 below the upper window's, so it
    // may reach past the work area.
    down.rect = RECT{left, up.rect.bottom + kDockGap, right, std::max(w.bottom, up.rect.bottom + 20)};
    if (atLeft) page.left = std::min(right + kDockGap, c.right);
    else page.right = std::max(left - kDockGap, c.left);
  } else {
    for (DockSide* s : {&a, &b}) {
      if (!s->docked()) continue;
      const int32_t width = rectWidth(s->rect);
      if (s->style == dock::Left) {
        s->rect = RECT{c.left, w.top, c.left + width, w.bottom};
        page.left = std::min(s->rect.right + kDockGap, c.right);
      } else {
        s->rect = RECT{c.right - width, w.top, c.right, w.bottom};
        page.right = std::max(s->rect.left - kDockGap, c.left);
      }
    }
    // Two wide windows at opposite edges could make the page's sides cross; it then gets zero
    // width.
    page.right = std::max(page.right, page.left);
  }
  l.page = page;
}

void showSide(DockLayout& l, int which, bool show) {
  DockSide& s = l.side[which];
  DockSide& o = l.side[other(which)];
  if (s.visible == show) return;
  if (show && s.style != dock::Floating && o.docked() && o.style == s.style) {
    // Into the other window's column, at the top or the bottom by where it was.
    const RECT p = l.page;
    int32_t h = rectHeight(s.rect);
    // A window too tall for the column takes half of the height left after the gap.
    if (h > rectHeight(p) - kDockGap) h = (rectHeight(p) - kDockGap) / 2;
    h = std::max(h, 15);
    // layOutDocked takes the column's width from the first window, which may be this one, so it
    // must have the other's width beforehand.
    s.rect.left = o.rect.left;
    s.rect.right = o.rect.right;
    if (s.rect.top <= p.top) {
      s.rect.top = p.top;
      s.rect.bottom = p.top + h;
      // The other window gives up this space, so that the proportions layOutDocked reads are those
      // of the column after the insertion.
      o.rect.top = s.rect.bottom + kDockGap;
    } else {
      s.rect.bottom = p.bottom;
      s.rect.top = p.bottom - h;
      o.rect.bottom = s.rect.top - kDockGap;
    }
  }
  // Set before the layout is run, which has to see the new visibility.
  s.visible = show;
  layOutDocked(l);
}

void showPluginBar(DockLayout& l, bool show) {
  if (l.pluginVisible == show) return;
  // The old height and order are taken before the flag changes, as the share is measured against
  // them; at least 1, because it is a divisor.
  const int32_t oldHeight = std::max(1, rectHeight(l.page));
  const bool shared = shareColumn(l);
  const int leftUpper = shared && upperOf(l) == 0;
  const int32_t leftHeight = rectHeight(l.side[0].rect);
  l.pluginVisible = show;
  const RECT w = l.work();
  if (!shared) {
    layOutDocked(l);
    return;
  }
  // The left window keeps its share of the column, where it was.
  DockSide& left = l.side[0];
  DockSide& pan = l.side[1];
  // A left window 200 high in a page of 400 gets 185 when the work height becomes 370. The pan
  // window takes what remains after the gap.
  const int32_t h = int32_t(int64_t(rectHeight(w)) * leftHeight / oldHeight);
  if (leftUpper) {
    left.rect.top = w.top, left.rect.bottom = w.top + h;
    pan.rect.top = left.rect.bottom + kDockGap, pan.rect.bottom = w.bottom;
  } else {
    left.rect.bottom = w.bottom, left.rect.top = w.bottom - h;
    pan.rect.top = w.top, pan.rect.bottom = left.rect.top - kDockGap;
  }
  // Only the height changes with the bar, so the page's left and right sides stay.
  l.page.top = w.top;
  l.page.bottom = w.bottom;
}

// Returns 3 for the splitter between windows sharing a column, 1 for the left one or a right one
// that stands alone, 2 for the right one when both edges are in use, and 0 for none. The hit area
// is the gap beside the page.
int splitterAt(const DockLayout& l, int32_t x, int32_t y) {
  const RECT& p = l.page;
  const bool inPageRows = y >= p.top && y <= p.bottom;
  const bool left = dockedAt(l, dock::Left), right = dockedAt(l, dock::Right);
  if (shareColumn(l)) {
    const RECT& up = l.side[upperOf(l)].rect;
    if (x >= up.left && x <= up.right && y >= up.bottom + 1 && y <= up.bottom + kDockGap) return 3;
  }
  if (left && inPageRows && x >= p.left - kDockGap && x <= p.left - 1) return 1;
  if (right && inPageRows && x >= p.right + 1 && x <= p.right + kDockGap) return left ? 2 : 1;
  return 0;
}

int32_t splitterStart(const DockLayout& l, int code) {
  if (code == 3) return l.side[upperOf(l)].rect.bottom;
  // A position is the near side of the gap: the left window's right side here, the page's right
  // side for a window docked at the right.
  if (code == 1 && dockedAt(l, dock::Left)) return l.page.left - kDockGap;
  return l.page.right;
}

int32_t splitterMoved(const DockLayout& l, int code, int32_t start, int32_t delta) {
  const RECT c = l.client;
  const int32_t v = start + delta;
  switch (code) {
    case 1: {
      const bool oneEdge = !(dockedAt(l, dock::Left) && dockedAt(l, dock::Right));
      // With both edges in use, the left splitter stops before the page's right side, so it cannot
      // run into the other column.
      const int32_t limit = oneEdge ? c.right - kDockGap : l.page.right - kDockGap;
      // std::clamp requires its lower limit not to exceed the upper, which the maximum ensures in
      // a narrow client.
      return std::clamp(v, c.left, std::max(c.left, limit));
    }
    case 2: return std::clamp(v, l.page.left, std::max(l.page.left, c.right - kDockGap));
    // For a page from 0 to 400 the position stays between 15 and 391, so neither window can be
    // closed by dragging.
    case 3: return std::clamp(v, l.page.top + 15, std::max(l.page.top + 15, l.page.bottom - 9));
    default: return start;
  }
}

void applySplitter(DockLayout& l, int code, int32_t pos) {
  if (code == 3) {
    DockSide& up = l.side[upperOf(l)];
    DockSide& down = l.side[other(upperOf(l))];
    up.rect.bottom = pos;
    down.rect.top = pos + kDockGap;
    return;
  }
  if (code == 1 && dockedAt(l, dock::Left)) {
    // Windows sharing the column are both resized, so their sides stay in line.
    for (DockSide& s : l.side)
      if (s.docked() && s.style == dock::Left) s.rect.right = pos, s.rect.left = l.client.left;
    l.page.left = pos + kDockGap;
  } else {
    l.page.right = pos;
    for (DockSide& s : l.side)
      if (s.docked() && s.style == dock::Right) s.rect.left = pos + kDockGap, s.rect.right = l.client.right;
  }
  l.page.right = std::max(l.page.right, l.page.left);
}

DockDrop computeDrop(const DockLayout& l, const DockDrag& d, int32_t x, int32_t y) {
  DockDrop drop;
  RECT c = l.client;
  // The plug-in bar does not count as a docking area; a pointer over it gives a floating drop.
  if (l.pluginVisible) c.bottom = l.work().bottom;
  const RECT& p = l.page;
  const DockSide& o = l.side[other(d.which)];
  // The floating target: the floating size with the grab point under the pointer.
  const auto floating = [&] {
    drop.style = dock::Floating;
    // The grab point is in ten-thousandths of the size: at 2500, a window 200 wide starts 50 to
    // the left of the pointer. The same place stays under the pointer when the size changes.
    const int32_t left = x - int32_t(int64_t(d.floatingSize.cx) * d.grabX / 10000);
    const int32_t top = y - int32_t(int64_t(d.floatingSize.cy) * d.grabY / 10000);
    drop.feedback = sized(left, top, d.floatingSize.cx, d.floatingSize.cy);
    drop.target = offsetRect(drop.feedback, d.clientOrigin.x, d.clientOrigin.y);
    return drop;
  };
  const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
  if (!inside) return floating();
  if (o.docked() && x >= o.rect.left && x <= o.rect.right && y >= p.top && y <= p.bottom && rectHeight(p) > kDockGap) {
    // Into the other window's column, above or below it.
    int32_t h = d.dockedSize.cy;
    // If the window's docked height does not fit beside the other, it is offered half of the room.
    if (rectHeight(p) - kDockGap < h) h = (rectHeight(p) - kDockGap) / 2;
    drop.style = o.style;
    if (y < p.bottom / 2) drop.target = RECT{o.rect.left, p.top, o.rect.right, p.top + h};
    else drop.target = RECT{o.rect.left, p.bottom - h, o.rect.right, p.bottom};
    drop.feedback = drop.target;
    return drop;
  }
  int32_t width = d.dockedSize.cx;
  if (!o.docked()) {
    // When the docked width would leave no room for the page, the client is divided instead: in
    // halves here, in thirds if the other window is docked too.
    if (rectWidth(p) < width + kDockGap) width = (rectWidth(c) - kDockGap) / 2;
  } else if (rectWidth(p) < width + 2 * kDockGap) {
    width = (rectWidth(c) - 2 * kDockGap) / 3;
  }
  // Tested before the right edge, so the left one wins where the two zones overlap in a narrow
  // client.
  if (x <= c.left + width) {
    drop.style = dock::Left;
    drop.target = RECT{c.left, p.top, c.left + width, p.bottom};
  } else if (x >= c.right - width) {
    drop.style = dock::Right;
    drop.target = RECT{c.right - width, p.top, c.right, p.bottom};
  } else {
    return floating();
  }
  // The frame follows the pointer across, holding the grab point.
  const int32_t fx = x - int32_t(int64_t(width) * d.grabX / 10000);
  drop.feedback = RECT{fx, p.top, fx + width, p.bottom};
  return drop;
}

void applyDrop(DockLayout& l, int which, const DockDrop& drop) {
  DockSide& s = l.side[which];
  DockSide& o = l.side[other(which)];
  // Copies from before the drop; the code below changes l.page but still needs the old top and
  // bottom.
  const RECT p = l.page;
  const RECT c = l.client;
  const bool wasDocked = s.docked();
  const int32_t wasStyle = s.style;
  if (drop.style == dock::Floating) {
    if (wasDocked) {
      s.visible = false;  // its space goes back as when it is hidden
      layOutDocked(l);
      s.visible = true;
    }
    s.style = dock::Floating;
    s.rect = drop.target;
    return;
  }
  if (o.docked() && o.style == drop.style) {
    // Sharing the column with the other window.
    RECT t = drop.target;
    setColumn(t, o.rect.left, o.rect.right);
    // A target starting below the page's top is the lower place, so the other window fills the
    // space above it; otherwise the other goes below. The dropped window is stretched to the
    // page's end, leaving only the gap between them.
    if (p.top < t.top) {
      o.rect.top = p.top;
      o.rect.bottom = std::max(p.top, t.top - kDockGap);
      t.bottom = p.bottom;
    } else {
      o.rect.top = std::min(p.bottom, t.bottom + kDockGap);
      o.rect.bottom = p.bottom;
      t.top = p.top;
    }
    s.rect = t;
    s.style = drop.style;
    s.visible = true;
    if (wasDocked && wasStyle != drop.style) {
      // The edge it left goes to the page window.
      if (wasStyle == dock::Left) l.page.left = c.left;
      else l.page.right = c.right;
    }
    return;
  }
  if (wasDocked && wasStyle == drop.style) return;  // already there
  s.rect = drop.target;
  s.style = drop.style;
  s.visible = true;
  if (drop.style == dock::Left) l.page.left = drop.target.right + kDockGap;
  else l.page.right = drop.target.left - kDockGap;
  if (wasDocked) {
    // The page's side at the old edge stays in this case, because the column there is still
    // occupied.
    if (o.docked() && o.style == wasStyle) {
      // The window it shared the column with takes the whole column.
      o.rect.top = p.top;
      o.rect.bottom = p.bottom;
    } else if (wasStyle == dock::Left) {
      l.page.left = c.left;
    } else {
      l.page.right = c.right;
    }
  }
  // A wide target may have pushed one side of the page past the other; the width then becomes
  // zero.
  l.page.right = std::max(l.page.right, l.page.left);
}

}  // namespace zelmain
