// The designer's arrays and window state: load and unload of elements,
// the resize layout, scrolling, the grid painter's guard and ClearSheet.
#include <coverlet/designer/sheet_model.h>

#include <plat/profile.h>
#include <plat/text.h>

#include <algorithm>
#include <cmath>

namespace coverlet::designer {

const char* kindName(Kind k) {
  static const char* const names[kKindCount] = {"Text1", "Text2", "Text3", "Text4", "Text5",
                                                "Text6", "Line1", "Image1", "Shape3"};
  return names[int(k)];
}

std::optional<Kind> kindNamed(std::string_view name) {
  for (int k = 0; k < kKindCount; ++k)
    if (name == kindName(Kind(k))) return Kind(k);
  return std::nullopt;
}

PageSize paperPage(int code) {
  static const PageSize pages[kPaperCount] = {{1728, 2340}, {2048, 2780}, {1728, 2232}, {1728, 2848}};
  return pages[code];
}

int roundHalfEven(double v) { return int(std::nearbyint(v)); }

namespace {

FrameFont fieldFont() {
  FrameFont f;
  f.name = "ＭＳ ゴシック";
  f.size = 10.5f;
  f.bold = true;
  return f;
}

}  // namespace

SheetModel::SheetModel(Labels labels) : labels_(std::move(labels)) {
  // The window's own controls, templates first, in the order the window
  // holds them.
  for (int k = 0; k < kKindCount; ++k) load(Kind(k), 0);
  placeTemplates();
  dateFormatNo = plat::profile::parseInt(labels_.get(500)).value_or(0);
}

void SheetModel::placeTemplates() {
  for (Kind k : {Kind::Text1, Kind::Text2, Kind::Text3, Kind::Text4, Kind::Text5, Kind::Text6}) {
    Item& t = at(k, 0);
    t = Item();
    t.width = 150;
    t.height = 30;
    t.tag = "0";
    t.font = fieldFont();
    if (k == Kind::Text4) t.font.size = 11.25f;
  }
  Item& line = at(Kind::Line1, 0);
  line = Item();
  line.x1 = line.y1 = line.y2 = gridPitchPixels;
  line.x2 = 6 * gridPitchPixels;
  line.tag = "1";
  line.borderWidth = 2;
  for (Kind k : {Kind::Image1, Kind::Shape3}) {
    Item& t = at(k, 0);
    t = Item();
    t.width = t.height = 100;
    t.borderWidth = k == Kind::Shape3 ? 2 : 1;
  }
}

Item* SheetModel::find(Kind k, int index) {
  auto& a = arrays_[int(k)];
  auto it = a.find(index);
  return it == a.end() ? nullptr : &it->second;
}
const Item* SheetModel::find(Kind k, int index) const { return const_cast<SheetModel*>(this)->find(k, index); }

Item& SheetModel::load(Kind k, int index) {
  auto& a = arrays_[int(k)];
  auto [it, isNew] = a.try_emplace(index);
  if (isNew) {
    if (index != 0) {
      it->second = a.at(0);
      it->second.visible = false;
    }
    order_.push_back({k, index});
  }
  return it->second;
}

void SheetModel::unload(Kind k, int index) {
  if (!arrays_[int(k)].erase(index)) return;
  std::erase(order_, ControlRef{k, index});
  if (activeControl == ControlRef{k, index}) activeControl.reset();
}

// ---- the window ----

void SheetModel::setClientSize(int w, int h, int statusBarHeight) {
  clientW_ = w;
  clientH_ = h;
  statusBarH_ = statusBarHeight;
}

bool SheetModel::layout() {
  const int w = clientW_, h = clientH_;
  if (w <= 48 || h <= 44) return false;
  const float pageW = float(paperWidth) * zoomFactor, pageH = float(paperHeight) * zoomFactor;
  canvas_.width = pageW < float(w - 48) ? int(pageW) : w - 48;
  canvas_.height = pageH < float(h - 44) ? int(pageH)
                                         : std::max(h - 44, 6) - (statusBarVisible ? statusBarH_ + 6 : 6);
  canvas_.vMax = std::max(0, roundHalfEven(pageH) - canvas_.height);
  canvas_.hMax = std::max(0, roundHalfEven(pageW) - canvas_.width);
  canvas_.hLargeChange = std::max(1, roundHalfEven(canvas_.width / 2.0));
  canvas_.vLargeChange = std::max(1, roundHalfEven(canvas_.height / 2.0));
  bandWidth = float(canvas_.width);
  bandHeight = bandTop > float(paperHeight) ? 3 : float(paperHeight) - bandTop;
  // A maximum below the value moves the bar, as a change by code does.
  if (hScroll_ > canvas_.hMax) setHScroll(canvas_.hMax);
  if (vScroll_ > canvas_.vMax) setVScroll(canvas_.vMax);
  drawGrid();
  rulerTop = -vScroll_;
  rulerLeft = -hScroll_;
  if (onLayout) onLayout();
  return true;
}

void SheetModel::drawGrid() {
  if (!gridIdle) return;  // a call made while a repaint runs is dropped
  gridIdle = false;
  ++repaints_;
  if (onRepaint) onRepaint();
  gridIdle = true;
}

GridLines SheetModel::gridLines(int innerWidth, int innerHeight) const {
  GridLines g;
  if (!gridShown()) return g;
  const float pitch = float(gridPitchDots) * zoomFactor;
  const int n = std::max(1, roundHalfEven(pitch));
  for (float x = -float(hScroll_ % n); x <= float(innerWidth + 10) && x <= float(paperWidth); x += pitch)
    g.xs.push_back(x);
  for (int y = -(vScroll_ % n); y <= innerHeight + 10 && y <= paperHeight; y += n) g.ys.push_back(y);
  return g;
}

// ---- scrolling ----

void SheetModel::setHScroll(int value, bool thumbDrag) {
  value = std::clamp(value, 0, canvas_.hMax);
  if (value == hScroll_ && !thumbDrag) return;  // no change, no event
  hScroll_ = value;
  shape1Visible = shape4Visible = line2Visible = false;
  scrollPass(true, value - lastHScroll, thumbDrag);
  afterScroll(true, value);
}

void SheetModel::setVScroll(int value, bool thumbDrag) {
  value = std::clamp(value, 0, canvas_.vMax);
  if (value == vScroll_ && !thumbDrag) return;
  vScroll_ = value;
  shape1Visible = shape4Visible = line2Visible = false;
  scrollPass(false, value - lastVScroll, thumbDrag);
  afterScroll(false, value);
}

void SheetModel::scrollPass(bool horizontal, int d, bool) {
  if (d == 0) return;
  const float fd = float(d);
  for (const ControlRef& c : order_) {
    Item& it = at(c.kind, c.index);
    if (isTextBox(c.kind)) {
      if (!it.visible && (isSingle(c.kind) || c.index == 0)) continue;
      (horizontal ? it.left : it.top) -= fd;
    } else if (!it.visible && !(c.index == 2 && bufferKind[2] == kindName(c.kind))) {
      // A deleted line, image frame or rectangle in the undo slot moves
      // with the page, so that Undo puts it back where it stood.
      continue;
    } else if (c.kind == Kind::Line1) {
      if (horizontal) it.x1 -= fd, it.x2 -= fd;
      else it.y1 -= fd, it.y2 -= fd;
    } else {
      (horizontal ? it.left : it.top) -= fd;
    }
  }
  if (!horizontal) bandTop -= fd;
}

void SheetModel::afterScroll(bool horizontal, int value) {
  drawGrid();
  bandHeight = std::max(1.0f, float(paperHeight) * zoomFactor - bandTop - float(vScroll_));
  rulerTop = -vScroll_;
  rulerLeft = -hScroll_;
  (horizontal ? lastHScroll : lastVScroll) = value;
}

// ---- ClearSheet ----

void SheetModel::clearSheet() {
  setHScroll(0);
  setVScroll(0);
  selectedGraphic = -1;
  const std::vector<ControlRef> controls = order_;
  for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
    if (isSingle(c->kind)) {
      Item& it = at(c->kind, c->index);
      it.visible = false;
      it.left = it.top = 0;
      it.width = 150;
      it.height = 30;
    } else if (c->index != 0) {
      unload(c->kind, c->index);
    } else if (isTextBox(c->kind)) {
      Item& it = at(c->kind, 0);
      it.left = it.top = 0;
      it.width = 150;
      it.height = 30;
    }
  }
  recipientChecked.fill(false);
  senderChecked.fill(false);
  commentChecked = subjectChecked = false;
  bufferKind.fill({});
  dateFrameCount = textFrameCount = imageFrameCount = lineCount = rectCount = 0;
  bandTop = float(paperHeight) * zoomFactor;
  shape1Visible = shape4Visible = line2Visible = false;
}

}  // namespace coverlet::designer
