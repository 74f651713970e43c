#pragma once
// The trackers of the annotation editors: per selected item a tracker set
// of its reference, its hit shape (handles, hit test, cursor) and its
// drawer (the drag shape, inverted on the window's drag feedback and
// erased in place); and the tracker of one drag, which turns the cursor's
// way into each item's new rectangle (track_geometry.h).
#include <zelcmn/win32.h>

#include <QCursor>

#include <cstdint>
#include <memory>

#include "track_geometry.h"

namespace plat::gfx {
class DeviceContext;
}
namespace plat::ui {
class DragFeedback;
}

namespace zelmain {

class CZelAntItemRef;

class CZelHitShape {
 public:
  virtual ~CZelHitShape() = default;
  virtual RECT RedrawRect(const CZelAntItemRef& ref) const = 0;
  virtual int32_t HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const = 0;
  virtual int DrawHandles(plat::gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const = 0;
  // The system cursor number (IDC_) for a hit code, 0 for none.
  virtual int GetHitCursor(int32_t code, const CZelAntItemRef& ref) const = 0;
};

class CZelBoxHitShape : public CZelHitShape {
 public:
  RECT RedrawRect(const CZelAntItemRef& ref) const override;
  int32_t HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const override;
  int DrawHandles(plat::gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const override;
  int GetHitCursor(int32_t code, const CZelAntItemRef& ref) const override;
};

class CZelLineHitShape : public CZelHitShape {
 public:
  RECT RedrawRect(const CZelAntItemRef& ref) const override;
  int32_t HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const override;
  int DrawHandles(plat::gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const override;
  int GetHitCursor(int32_t code, const CZelAntItemRef& ref) const override;
};

class CZelAreaHitShape : public CZelHitShape {
 public:
  RECT RedrawRect(const CZelAntItemRef& ref) const override;
  int32_t HitTest(int32_t x, int32_t y, const CZelAntItemRef& ref) const override;
  int DrawHandles(plat::gfx::DeviceContext& dc, const RECT& clip, const CZelAntItemRef& ref) const override;
  int GetHitCursor(int32_t code, const CZelAntItemRef& ref) const override;
};

// The drag shape of one item: drawing a new one removes the last.
class CZelTrackerDrawer {
 public:
  enum class Form { Rect, Ellipse, Line };
  explicit CZelTrackerDrawer(Form form) : form_(form) {}
  void DrawShape(plat::ui::DragFeedback* fb, const RECT& r);
  void EraseShape(plat::ui::DragFeedback* fb) { DrawShape(fb, RECT{}); }
  int32_t GetShapeKind() const { return form_ == Form::Line ? kShapeLine : kShapeBox; }
  const RECT& LastRect() const { return last_; }
  bool Drawn() const { return drawn_; }

 private:
  void Invert(plat::ui::DragFeedback* fb, const RECT& r) const;
  Form form_;
  RECT last_{};
  bool drawn_ = false;
};

// One drag: the hit code it started with, anchor, current point and the
// grabbed item's rectangle.
class CZelAntTracker {
 public:
  CZelAntTracker(int32_t code, const RECT& grabbed, int32_t pressX, int32_t pressY);
  void SetCurrent(int32_t x, int32_t y) { cx_ = x, cy_ = y; }
  bool ComputeRect(RECT& out, const RECT& item, int32_t shape) const;
  // IDC_SIZEALL for a move, IDC_CROSS for a resize.
  int GetTrackCursor() const;
  int TrackStep(plat::ui::DragFeedback* fb, CZelTrackerDrawer& drawer, const CZelAntItemRef& ref) const;
  int32_t Code() const { return code_; }

 private:
  int32_t code_;
  RECT grabbed_;
  int32_t ax_ = 0, ay_ = 0, cx_ = 0, cy_ = 0;
};

class CZelTrackerSet {
 public:
  CZelTrackerSet(std::unique_ptr<CZelAntItemRef> ref, std::unique_ptr<CZelHitShape> hit,
                 std::unique_ptr<CZelTrackerDrawer> drawer);
  ~CZelTrackerSet();
  // The set for an item of a kind; none outside kinds 1 to 13.
  static std::unique_ptr<CZelTrackerSet> ForItem(std::unique_ptr<CZelAntItemRef> ref);

  int RefKind() const;
  RECT RedrawRect() const;
  int32_t HitTest(int32_t x, int32_t y) const;
  int Cursor(int32_t code) const;
  bool RefersTo(const void* item) const;
  void DrawHandles(plat::gfx::DeviceContext& dc, const RECT& clip) const;
  void TrackStep(plat::ui::DragFeedback* fb, const CZelAntTracker& t);
  void Erase(plat::ui::DragFeedback* fb);
  // The reference takes the drawer's last rectangle.
  int Apply();
  CZelAntItemRef* Ref() const { return ref_.get(); }
  CZelTrackerDrawer* Drawer() const { return drawer_.get(); }
  bool HasHitShape() const { return hit_ != nullptr; }

 private:
  std::unique_ptr<CZelAntItemRef> ref_;
  std::unique_ptr<CZelHitShape> hit_;
  std::unique_ptr<CZelTrackerDrawer> drawer_;
};

// The system cursor of an IDC_ number.
const QCursor& systemCursorOf(int idc);

}  // namespace zelmain
