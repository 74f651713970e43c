// Hit shapes, drag shapes, the tracker of a drag and the tracker sets.
#include "ant_tracker.h"

#include <plat/gfx/dc.h>
#include <plat/ui/cursors.h>
#include <plat/ui/drag_feedback.h>
#include <plat/ui/metrics.h>

#include <map>

#include "ant_layer.h"

namespace zelmain {

namespace gfx = plat::gfx;
namespace ui = plat::ui;

const QCursor& systemCursorOf(int idc) {
  static std::map<int, QCursor> cursors;
  auto it = cursors.find(idc);
  if (it == cursors.end()) it = cursors.emplace(idc, ui::systemCursor(idc)).first;
  return it->second;
}

namespace {

gfx::Rgb handleColour(int index) { return gfx::Rgb::fromColorRef(ui::metrics::systemColour(index)); }

bool meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Handle squares on the given corner points, drawn where they meet the clip.
int drawSquares(gfx::DeviceContext& dc, const RECT& clip, std::initializer_list<POINT> corners) {
  const gfx::Pen pen{gfx::PenStyle::Solid, 1, handleColour(ui::metrics::COLOR_WINDOWTEXT)};
  const gfx::Brush brush = gfx::Brush::solid(handleColour(ui::metrics::COLOR_WINDOW));
  const gfx::Pen oldPen = dc.setPen(pen);
  const gfx::Brush oldBrush = dc.setBrush(brush);
  int drawn = 0;
  for (const POINT& p : corners) {
    const RECT h = handleSquare(p.x, p.y);
    if (!meets(h, clip)) continue;
    dc.rectangle({h.left, h.top, h.right, h.bottom});
    drawn = 1;
  }
  dc.setPen(oldPen);
  dc.setBrush(oldBrush);
  return drawn;
}

bool emptyNormalised(const RECT& r) {
  const RECT n = normalised(r);
  return n.right <= n.left || n.bottom <= n.top;
}

}  // namespace

// ---- hit shapes

RECT CZelBoxHitShape::RedrawRect(const CZelAntItemRef& ref) const { return redrawBox(ref.GetRect()); }
int32_t CZelBoxHitShape::HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const {
  return hitBox(ref.GetRect(), x, y);
}
int CZelBoxHitShape::DrawHandles(gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const {
  const RECT r = normalised(ref.GetRect());
  if (emptyNormalised(r)) return 0;
  return drawSquares(dc, clip, {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.top}, {r.right, r.bottom}});
}
int CZelBoxHitShape::GetHitCursor(int32_t code, const CZelAntItemRef&) const {
  switch (code) {
    case kHitTopLeft: case kHitBottomRight: return ui::idc::SizeNWSE;
    case kHitBottomLeft: case kHitTopRight: return ui::idc::SizeNESW;
    case kHitBody: return ui::idc::SizeAll;
    default: return 0;
  }
}

RECT CZelLineHitShape::RedrawRect(const CZelAntItemRef& ref) const { return redrawLine(ref.GetRect()); }
int32_t CZelLineHitShape::HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const {
  return hitLine(ref.GetRect(), x, y);
}
int CZelLineHitShape::DrawHandles(gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const {
  const RECT r = ref.GetRect();
  return drawSquares(dc, clip, {{r.left, r.top}, {r.right, r.bottom}});
}
int CZelLineHitShape::GetHitCursor(int32_t code, const CZelAntItemRef& ref) const {
  if (code == kHitBody) return ui::idc::SizeAll;
  if (code != kHitTopLeft && code != kHitBottomRight) return 0;
  const RECT r = ref.GetRect();
  const int32_t dx = r.right - r.left, dy = r.bottom - r.top;
  return (dx >= 0 && dy >= 0) || (dx < 0 && dy < 0) ? ui::idc::SizeNWSE : ui::idc::SizeNESW;
}

RECT CZelAreaHitShape::RedrawRect(const CZelAntItemRef& ref) const { return redrawArea(ref.GetRect()); }
int32_t CZelAreaHitShape::HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const {
  return hitArea(ref.GetRect(), x, y);
}
int CZelAreaHitShape::DrawHandles(gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const {
  const RECT r = normalised(ref.GetRect());
  if (emptyNormalised(r) || !meets(r, clip)) return 0;
  // The area's frame, 3 pixels wide, hollow.
  const gfx::Brush b = gfx::Brush::solid(handleColour(ui::metrics::COLOR_BTNSHADOW));
  dc.fillRect({r.left - 1, r.top - 1, r.right + 2, r.top + 2}, b);
  dc.fillRect({r.left - 1, r.bottom - 1, r.right + 2, r.bottom + 2}, b);
  dc.fillRect({r.left - 1, r.top - 1, r.left + 2, r.bottom + 2}, b);
  dc.fillRect({r.right - 1, r.top - 1, r.right + 2, r.bottom + 2}, b);
  return 1;
}
int CZelAreaHitShape::GetHitCursor(int32_t code, const CZelAntItemRef&) const {
  switch (code) {
    case kHitLeft: case kHitRight: return ui::idc::SizeWE;
    case kHitTop: case kHitBottom: return ui::idc::SizeNS;
    default: return 0;
  }
}

// ---- drag shapes

void CZelTrackerDrawer::Invert(ui::DragFeedback* fb, const RECT& r) const {
  if (!fb) return;
  if (form_ == Form::Line) {
    fb->invertLine(QLine(r.left, r.top, r.right, r.bottom));
    return;
  }
  const RECT n = normalised(r);
  if (n.right <= n.left || n.bottom <= n.top) return;
  const QRect q(n.left, n.top, n.right - n.left, n.bottom - n.top);
  if (form_ == Form::Ellipse) fb->invertEllipse(q);
  else fb->invertRect(q);
}

void CZelTrackerDrawer::DrawShape(ui::DragFeedback* fb, const RECT& r) {
  if (drawn_) Invert(fb, last_);
  const bool empty = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
  drawn_ = !empty;
  if (drawn_) Invert(fb, r);
  last_ = r;
}

// ---- the tracker of one drag

CZelAntTracker::CZelAntTracker(int32_t code, const RECT& grabbed, int32_t pressX, int32_t pressY)
    : code_(code), grabbed_(grabbed) {
  trackAnchor(code, grabbed, pressX, pressY, ax_, ay_);
  cx_ = pressX, cy_ = pressY;
}

bool CZelAntTracker::ComputeRect(RECT& out, const RECT& item, int32_t shape) const {
  return trackRect(code_, TrackPoints{ax_, ay_, cx_, cy_}, grabbed_, item, shape, out);
}

int CZelAntTracker::GetTrackCursor() const { return code_ == kHitBody ? ui::idc::SizeAll : ui::idc::Cross; }

int CZelAntTracker::TrackStep(ui::DragFeedback* fb, CZelTrackerDrawer& drawer, const CZelAntItemRef& ref) const {
  RECT r;
  if (!ComputeRect(r, ref.GetRect(), drawer.GetShapeKind())) return 0;
  drawer.DrawShape(fb, r);
  return 1;
}

// ---- tracker sets

CZelTrackerSet::CZelTrackerSet(std::unique_ptr<CZelAntItemRef> ref, std::unique_ptr<CZelHitShape> hit,
                               std::unique_ptr<CZelTrackerDrawer> drawer)
    : ref_(std::move(ref)), hit_(std::move(hit)), drawer_(std::move(drawer)) {}
CZelTrackerSet::~CZelTrackerSet() = default;

std::unique_ptr<CZelTrackerSet> CZelTrackerSet::ForItem(std::unique_ptr<CZelAntItemRef> ref) {
  int32_t kind = 0;
  if (!ref || !ref->GetKind(kind) || kind < 1 || kind > 13) return nullptr;
  using F = CZelTrackerDrawer::Form;
  if (kind == 2)
    return std::make_unique<CZelTrackerSet>(std::move(ref), std::make_unique<CZelLineHitShape>(),
                                            std::make_unique<CZelTrackerDrawer>(F::Line));
  return std::make_unique<CZelTrackerSet>(std::move(ref), std::make_unique<CZelBoxHitShape>(),
                                          std::make_unique<CZelTrackerDrawer>(kind == 4 ? F::Ellipse : F::Rect));
}

int CZelTrackerSet::RefKind() const { return ref_ ? ref_->GetRefKind() : -1; }
RECT CZelTrackerSet::RedrawRect() const { return hit_ && ref_ ? hit_->RedrawRect(*ref_) : RECT{}; }
int32_t CZelTrackerSet::HitTest(int32_t x, int32_t y) const { return hit_ && ref_ ? hit_->HitTest(x, y, *ref_) : 0; }
int CZelTrackerSet::Cursor(int32_t code) const { return hit_ && ref_ ? hit_->GetHitCursor(code, *ref_) : 0; }
bool CZelTrackerSet::RefersTo(const void* item) const { return ref_ && ref_->IsItem(item); }
void CZelTrackerSet::DrawHandles(gfx::DeviceContext& dc, const RECT& clip) const {
  if (hit_ && ref_) hit_->DrawHandles(dc, clip, *ref_);
}
void CZelTrackerSet::TrackStep(ui::DragFeedback* fb, const CZelAntTracker& t) {
  if (ref_ && drawer_) t.TrackStep(fb, *drawer_, *ref_);
}
void CZelTrackerSet::Erase(ui::DragFeedback* fb) {
  if (drawer_) drawer_->EraseShape(fb);
}
int CZelTrackerSet::Apply() {
  if (!ref_ || !drawer_ || !drawer_->Drawn()) return 0;
  return ref_->SetRect(drawer_->LastRect());
}

}  // namespace zelmain
