#pragma once
// The page scroll window: the current page (and in continuous mode its
// neighbours in one vertical strip) at a zoom kept by one of five zoom
// modes, laid out with margins, scrolled with its two scroll bars, painted
// through one off-screen surface of the client size, reporting zoom and
// visible-area changes to its parent window.  The editors come with the
// annotation editing; until then members that need one are refused.
#include <plat/gfx/surface.h>
#include <plat/message.h>
#include <zelcmn/colour.h>
#include <zelmain/page_scroll.h>

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "page_display.h"

class QCursor;

namespace plat::ui {
class ScrollBar;
}

namespace zelmain {

// The neighbour pages a side that continuous mode keeps.
inline constexpr int kNeighbourSlots = 100;

class CZelPageScrollWnd : public QWidget {
 public:
  CZelPageScrollWnd(QWidget* parent, int32_t appMode);
  ~CZelPageScrollWnd() override;

  // The exported operations.
  int SetInfo(const ZelPageScrollInfo& info);
  int GetInfo(ZelPageScrollInfo& info);
  void ResizeTo(const RECT& rect);
  int Redraw();
  int RedrawForAnt();
  int EnableDraw(bool on);
  void GetZoomMode(int32_t& mode, int32_t& zoom) const;
  RECT ImageRect() const;
  CZelPageDisplay* Display() const { return display_.get(); }
  void SetStampHandle(void* stamp) { stamp_ = stamp; }

  // WM_HSCROLL / WM_VSCROLL as the scroll bars report them.
  void OnScroll(bool vertical, int code);
  // The client area: the window less the scroll bars shown.
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  plat::ui::ScrollBar* HorizontalBar() const { return hbar_; }
  plat::ui::ScrollBar* VerticalBar() const { return vbar_; }
  bool ContinuousInForce() const;
  int32_t NeighboursAbove() const { return aboveCount_; }
  int32_t NeighboursBelow() const { return belowCount_; }
  const CZelPageDisplay* NeighbourAbove(int k) const { return above_[size_t(k)].get(); }
  const CZelPageDisplay* NeighbourBelow(int k) const { return below_[size_t(k)].get(); }
  int32_t SlotHeight() const { return slotHeight_; }
  int32_t SlotWidth() const { return slotWidth_; }
  // The picture as last painted (the frozen one while drawing is off).
  const plat::gfx::Surface& Picture() const { return drawEnabled_ ? surface_ : frozen_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  void Notify(uint32_t message, uint64_t wParam, int64_t lParam);
  void NotifyZoom(int32_t mode, int32_t zoom);
  void NotifyVisible();
  void InvalidateAndUpdate();
  void RefreshEditors() {}

  // Zoom requests, the high-resolution change, positioning.
  void ApplyZoom(int32_t mode, int32_t zoom, int32_t anchor, bool explicitRequest);
  void ChangeHighResolution(int32_t value);
  void PutViewAtTopLeft();
  void SetView(int32_t x, int32_t y);
  int32_t PageCount() const;

  // Layout and scrolling.
  void Layout();
  void SinglePageLayout();
  void HideBars();
  void ShowBar(plat::ui::ScrollBar* bar, bool show);
  void PlaceBars();
  void AfterBarsChanged(bool hShown, bool vShown);
  void HandleResize();
  void MoveBy(bool vertical, int32_t distance);
  void ClearNeighbours();

  // Continuous mode: the layout pass, vertical scrolling to a bar
  // position, and the neighbour pages in view rebuilt around the current
  // page placed at (left, top).
  void ContinuousLayout();
  void ContinuousScroll(int32_t position);
  struct Measured {
    int32_t sh, sw;
  };
  Measured Measure(int32_t first, int32_t last, int32_t sh, int32_t sw) const;
  void PlaceCurrent(int32_t left, int32_t top);
  void RebuildNeighbours(int32_t top, int32_t left);
  void SetContinuousBars(int32_t top, int32_t left);
  void PaintContinuous(const RECT& clip);

  // Painting.
  void PaintInto(const RECT& clip);
  void Frame(const RECT& page, uint32_t colour, int32_t outside);

  int32_t aboveCount_ = 0, belowCount_ = 0;
  std::array<std::unique_ptr<CZelPageDisplay>, kNeighbourSlots> above_, below_;
  std::unique_ptr<CZelPageDisplay> display_;
  int32_t editorScale_[2] = {100, 100};
  int32_t marginX_ = 5, marginY_ = 5;
  int32_t zoomMode_ = 0;
  void* stamp_ = nullptr;
  std::vector<const QCursor*> cursors_;
  int32_t antEditAllowed_ = 1;
  bool layoutNeeded_ = false;
  int32_t continuous_ = 0;
  bool continuousChanged_ = false;
  int32_t slotHeight_ = 0, slotWidth_ = 0;
  int32_t viewMode_ = 0;
  int32_t appMode_ = 0;
  bool drawEnabled_ = true;
  plat::gfx::Surface frozen_;

  plat::ui::ScrollBar* hbar_ = nullptr;
  plat::ui::ScrollBar* vbar_ = nullptr;
  plat::gfx::Surface surface_;
  int resizeDepth_ = 0;
  bool painting_ = false;
};

// The window of a widget the exports were given; null for another widget.
CZelPageScrollWnd* pageScrollOf(QWidget* w);

}  // namespace zelmain
