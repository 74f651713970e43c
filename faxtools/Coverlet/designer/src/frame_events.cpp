// The sheet's frames: focus, keys and the pointer, and their drag and drop
// on the page.
#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/page_pointer.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace coverlet::designer {

// Spaces at the ends are dropped and the rest must be one complete number: " 2 " gives 2, while
// "2a", a blank tag or a size above 32767 gives nothing. Callers then leave the alignment alone.
std::optional<int> tagNumber(const std::string& tag) {
  size_t b = tag.find_first_not_of(' '), e = tag.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  double v = 0;
  const char* first = tag.data() + b;
  const char* last = tag.data() + e + 1;
  const auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || std::abs(v) > 32767) return std::nullopt;
  return roundHalfEven(v);
}

namespace {

int focusCode(Kind k) { return k == Kind::Text6 ? 5 : int(k) + 1; }

}  // namespace

// Exact float comparison works because placeShape1 copies the frame's own values. A match means
// the frame is already the selected one.
bool FrameEvents::shape1On(const Item& f) const {
  const Item& s = m_.shape1;
  return s.top == f.top && s.left == f.left && s.width == f.width && s.height == f.height;
}

void FrameEvents::placeShape1(const Item& f) {
  m_.shape1.left = f.left, m_.shape1.top = f.top, m_.shape1.width = f.width, m_.shape1.height = f.height;
  m_.shape1Visible = true;
}

// The last entry depends on the kind and is on for date frames alone. lostFocus sets its own fixed
// pattern.
void FrameEvents::optionMenuFocused(Kind k) {
  m_.optionEnabled = {true, false, true, k == Kind::Text3};
}

// ---- focus and keys ----

void FrameEvents::gotFocus(ControlRef c) {
  if (c.kind == Kind::Text1 || c.kind == Kind::Text6) m_.line2Visible = m_.shape4Visible = false;
  // mouseDown sets this flag around its refocus call. Focus events caused by the right button's
  // menu then leave the selection and the option entries as they are.
  if (m_.frameMenuPending) return;
  Item* f = m_.find(c.kind, c.index);
  if (!f) return;
  m_.activeFrameKind = focusCode(c.kind);
  // Raising the frame and selecting its text happen when the outline comes from elsewhere. Focus
  // returning to the selected frame skips them.
  if (!shape1On(*f)) {
    if (host_.bringToFront) host_.bringToFront(c);
    if (c.kind == Kind::Text4 && host_.selectActiveText) host_.selectActiveText();
    placeShape1(*f);
  }
  optionMenuFocused(c.kind);
  m_.line2Visible = m_.shape4Visible = false;
}

void FrameEvents::lostFocus(ControlRef) {
  if (m_.frameMenuPending) return;
  m_.optionEnabled = {false, true, false, true};
}

// ---- the pointer ----

void FrameEvents::mouseMove(ControlRef c, float x, float y) {
  Item* f = m_.find(c.kind, c.index);
  if (!f) return;
  // The offset in the frame becomes a page position: x 150 in a frame at left 40 gives 10 + 40 =
  // 50. It has to be computed before the hit test, which overwrites x and y with pixels.
  if (host_.showCursorPosition) host_.showCursorPosition(x / 15 + f->left, y / 15 + f->top, 0);
  // 0 means a line or rectangle is selected, as addSelected sets it. The frame then shows pointer
  // 1, and hitZone keeps its last value.
  if (m_.activeFrameKind == 0) {
    f->mousePointer = 1;
    return;
  }
  const HitResult hit = hitTestFrameTwips(f->width, f->height, x, y, twipsPerPixel, twipsPerPixel);
  m_.hitZone = hit.edgeHit;
  // The inside, code 100, becomes the move pointer 5; the sizing codes 6 to 9 pass through.
  // mouseDown later reads the drag's kind from this value, so the pointer must have moved over the
  // frame first.
  f->mousePointer = hit.code == 100 ? 5 : hit.code <= 0 ? 0 : hit.code;
}

// Returns true when a drag has begun. The pointer code of the last mouseMove decides between
// resizing, mode 0, and moving, mode 1.
bool FrameEvents::mouseDown(ControlRef c, int button, float x, float y) {
  Item* f = m_.find(c.kind, c.index);
  if (!f) return false;
  const int p = f->mousePointer;
  if (c.kind == Kind::Image1) {
    m_.activeFrameKind = 6;
    if (!shape1On(*f)) {
      if (host_.bringToFront) host_.bringToFront(c);
      m_.line2Visible = false;
      placeShape1(*f);
    }
    if (button != Left) return false;
    m_.sheetSaved = false;
    // An image moves from any point that is not a sizing edge. A text frame needs pointer 5 for
    // that, and any other code leaves the press to the edit box.
    m_.frameDragMode = p >= 6 && p <= 9 ? 0 : 1;
  } else if (button == Left) {
    if (p >= 6 && p <= 9) m_.frameDragMode = 0;
    else if (p == 5) m_.frameDragMode = 1;
    else return false;
  } else {
    if (button != Right) return false;
    m_.frameMenuPending = true;
    if (host_.refocus) host_.refocus(c);
    if (const auto k = tagNumber(f->tag)) {
      // Reapplying the frame's own tag shows its alignment in the menu, but alignActive marks the
      // sheet changed. Opening a menu is no change, so the flag is put back.
      const bool saved = m_.sheetSaved;
      m_.alignActive(*k);
      m_.sheetSaved = saved;
    }
    m_.frameMenuPending = false;
    optionMenuFocused(c.kind);
    if (host_.optionMenu) host_.optionMenu();
    return false;
  }
  frameDragStart(c, *f, x, y);
  return true;
}

void FrameEvents::frameDragStart(ControlRef c, Item& f, float x, float y) {
  // The grab point in pixels plus 2: a press at 150 twips with 15 per pixel gives 12. A move
  // dropped at x 200 then puts the left edge at 188 before snapping.
  m_.frameGrabX = x / twipsPerPixel + 2;
  m_.frameGrabY = y / twipsPerPixel + 2;
  m_.framesEnabled = false;
  if (m_.frameDragMode == 0) f.dragIcon = f.mousePointer;
  if (host_.beginDrag) host_.beginDrag(c);
  m_.line2Visible = false;
  m_.shape1Visible = true;
  if (host_.confinePointer) host_.confinePointer();
}

// ---- the page as drop target ----

void FrameEvents::dragOver(ControlRef source, float x, float y, int16_t state) {
  if (host_.showCursorPosition) host_.showCursorPosition(x, y, state);
  // State 1 cancels the drag: the frames are enabled again and the marks hidden. The item has not
  // been altered so far, so its geometry needs no undoing.
  if (state == 1) {
    m_.framesEnabled = true;
    m_.shape1Visible = m_.shape4Visible = false;
    m_.frameDragMode = -1;
    // A cancelled resize leaves no sizing arrow for the frame's next move.
    if (Item* f = m_.find(source.kind, source.index)) f->dragIcon = 0;
    endDrag(source);
    return;
  }
  const CanvasLayout& c = m_.canvas();
  // Within 5 pixels of an edge the page scrolls by one small step per call, held between 0 and the
  // scroll maximum.
  if (x < 5) m_.setHScroll(std::max(0, m_.hScroll() - kSmallChange));
  if (x > float(c.width - 5)) m_.setHScroll(std::min(c.hMax, m_.hScroll() + kSmallChange));
  if (y < 5) m_.setVScroll(std::max(0, m_.vScroll() - kSmallChange));
  if (y > float(c.height - 5)) m_.setVScroll(std::min(c.vMax, m_.vScroll() + kSmallChange));
  // A move needs nothing more until the drop. What follows stretches the outline for a resize.
  if (m_.frameDragMode != 0) return;
  const Item* f = m_.find(source.kind, source.index);
  if (!f) return;
  const float L = f->left, T = f->top, W = f->width, H = f->height;
  const float gx = m_.frameGrabX, gy = m_.frameGrabY;
  const int zone = m_.hitZone;
  float left = 0, top = 0, width = 0, height = 0;
  // Zones are the row plus column sums of hitTestFrame: top 1 and left 2 make 3, bottom 20 and
  // right 10 make 30.
  const bool leftCol = zone == 3 || zone == 8 || zone == 22, rightCol = zone == 11 || zone == 16 || zone == 30;
  const bool midCol = zone == 5 || zone == 24;
  const bool topRow = zone == 3 || zone == 5 || zone == 11, bottomRow = zone == 22 || zone == 24 || zone == 30;
  const bool midRow = zone == 8 || zone == 16;
  if ((leftCol || rightCol || midCol) && (topRow || bottomRow || midRow)) {
    // Dragging the left side keeps the right one fixed. With L 100, W 50 and x - gx at 120, left
    // is 120 and width 30. Beyond 150, left stays at 150 and width at 0, so the box cannot turn
    // over.
    if (leftCol) left = round16(std::min(x - gx, L + W)), width = round16(std::max(0.0f, L + W - (x - gx)));
    else if (rightCol) left = round16(L), width = round16(std::max(0.0f, x - gx + W - L));
    else left = round16(L), width = round16(W);
    if (topRow) top = round16(std::min(y - gy, T + H)), height = round16(std::max(0.0f, T + H - (y - gy)));
    else if (bottomRow) top = round16(T), height = round16(std::max(0.0f, y - gy + H - T));
    else top = round16(T), height = round16(H);
  }
  Item& o = m_.shape1;
  // outlineChanges grows when the box really differs, so repeated calls at one spot do not count.
  if (o.left != left || o.top != top || o.width != width || o.height != height ) {
    o.left = left, o.top = top, o.width = width, o.height = height;
    m_.shape1Visible = true;
    ++m_.outlineChanges;
  }
}

void FrameEvents::dragDrop(ControlRef source, float x, float y) {
  Item* f = m_.find(source.kind, source.index);
  if (!f) return;
  const Item before = *f;
  // A resize takes over the box that dragOver left in shape1; until here the frame itself kept its
  // old size.
  if (m_.frameDragMode == 0) {
    const Item& o = m_.shape1;
    if (o.left != f->left || o.top != f->top || o.width != f->width || o.height != f->height)
      f->left = o.left, f->top = o.top, f->width = o.width, f->height = o.height;
    f->dragIcon = 0;
  } else if (m_.frameDragMode == 1) {
    f->left = x - m_.frameGrabX;
    f->top = y - m_.frameGrabY;
  }
  const SnapGrid g{m_.gridPitchPixels, m_.gridPitchDots, m_.zoomFactor};
  const CanvasLayout& c = m_.canvas();
  const SnapAxis h{m_.hScroll(), c.hMax, c.width}, v{m_.vScroll(), c.vMax, c.height};
  // Sizes are snapped first because snapPosition takes the finished size.
  f->height = snapSize(f->height, g);
  f->width = snapSize(f->width, g);
  // A frame wholly above (or left of) the page's first grid line, its far
  // edge on the line included, comes in by one step.
  f->top = snapPosition(f->top, f->height, true, g, v);
  f->left = snapPosition(f->left, f->width, true, g, h);
  f->visible = true;
  m_.framesEnabled = true;
  // Resets frameDragMode, so it must come after the tests of the mode above.
  endDrag(source);
  const bool isText = isTextBox(source.kind);
  m_.selectedGraphic = isText ? -1 : source.index;
  // A frame that moved or changed its size is a change of the sheet;
  // neither the focus nor the alignment shown again counts as one.
  const bool saved = m_.sheetSaved && f->left == before.left && f->top == before.top &&
                     f->width == before.width && f->height == before.height;
  if (isText) m_.focus(source);
  // Shows the active frame's alignment again from its tag. The subject frame is left out, as
  // alignActive writes no tag for single frames.
  if (const auto& a = m_.activeControl; a && isTextBox(a->kind) && a->kind != Kind::Text6) {
    if (const Item* af = m_.find(a->kind, a->index))
      if (const auto k = tagNumber(af->tag)) m_.alignActive(*k);
  }
  // The outline goes to the snapped place; during a resize it still had the unsnapped one.
  if (Item* moved = m_.find(source.kind, source.index)) placeShape1(*moved);
  m_.sheetSaved = saved;
}

// Common end of drop and cancel: -1 stands for no drag, and the pointer confined at the start is
// released.
void FrameEvents::endDrag(ControlRef source) {
  m_.frameDragMode = -1;
  if (host_.endDrag) host_.endDrag(source);
  if (host_.restorePointer) host_.restorePointer();
}

}  // namespace coverlet::designer
