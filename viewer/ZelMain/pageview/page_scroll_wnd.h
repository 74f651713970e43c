#pragma once
// The page scroll window: the current page (and in continuous mode its
// neighbours in one vertical strip) at a zoom kept by one of five zoom
// modes, laid out with margins, scrolled with its two scroll bars, painted
// through one off-screen surface of the client size, reporting zoom and
// visible-area changes to its parent window.  It owns the annotation
// editor and the bookmark-annotation editor, and turns the mouse into
// panning, selection areas, copy and save area requests and the active
// editor's creation, selection and drags (page_scroll_input.cpp).
#include <plat/gfx/surface.h>
#include <plat/message.h>
#include <zelcmn/colour.h>
#include <zelmain/page_scroll.h>

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ant_editor.h"
#include "page_display.h"

class QCursor;

namespace plat::ui {
class DragFeedback;
class ScrollBar;
}

namespace zelmain {

// The neighbour pages a side that continuous mode keeps.
inline constexpr int kNeighbourSlots = 100;

class CZelBkAntEditor;

// The mouse modes, clip modes and drag states of the window.
namespace zelmouse {
inline constexpr int32_t Pan = 1, SelectArea = 2, AntEdit = 3, BkEdit = 4, CopyTool = 6, SaveTool = 7;
inline constexpr int32_t DragIdle = 0, DragBand = 1, DragMoved = 2, DragArea = 3, DragItems = 4, DragPan = 5,
                         DragBookmark = 6, DragCopy = 7, DragSave = 8;
}  // namespace zelmouse

class CZelPageScrollWnd : public QWidget, public CZelEditorHost {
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

  // The editors: the active one is the bookmark editor in view mode 1.
  CZelAntEditor* ActiveEditor() const;
  CZelAntEditor* AntEditor() const { return antEditor_.get(); }
  CZelBkAntEditor* BkEditor() const { return bkEditor_.get(); }
  // The exported mouse and selection-area operations.
  int SetMouseMode(int32_t mode);
  int32_t MouseMode() const { return mouseMode_; }
  int SetClipMode(int32_t mode);
  int32_t ClipMode() const { return clipMode_; }
  int32_t DragState() const { return dragState_; }
  int SetViewMode(int32_t mode);
  int32_t ViewMode() const { return viewMode_; }
  bool IsClippingArea() const;
  bool GetClippingArea(RECT& out) const;
  void RemoveSelectionArea();
  int StartCreation(int32_t kind);
  int CreateBookmark();
  int SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes);
  void UnloadImage();
  // Invalidates the window and paints it at once.
  void RepaintNow() { InvalidateAndUpdate(); }
  // The fold of the annotation records the page view would draw now;
  // equal to the one last painted whole when the window shows them.
  uint64_t RecordsNow();
  // After an edit of the annotation editor's own, begun when the records'
  // fold was `before` and the selection covered `selectedBefore`: paints
  // what the edit changed (the selections before and after, which hold
  // every item it made, moved or removed), or the whole window when it did
  // not show the records of `before`.
  void RepaintEdit(uint64_t before, const RECT& selectedBefore);
  // The cursor shown last (its cursor table or IDC_ number).
  const QCursor* ShownCursor() const { return shown_; }

  // CZelEditorHost.
  QWidget* Widget() override { return this; }
  plat::ui::DragFeedback* Feedback() override;
  void ResetDragState() override;
  RECT ClientRect() const override { return RECT{0, 0, ClientWidth(), ClientHeight()}; }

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
  // Drawing is off while another thread changes the document: nothing of
  // it is read then.
  bool DrawEnabled() const { return drawEnabled_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  void Notify(uint32_t message, uint64_t wParam, int64_t lParam);
  void NotifyZoom(int32_t mode, int32_t zoom);
  void NotifyVisible();
  void InvalidateAndUpdate();
  void RefreshEditors();

  // Mouse handling (page_scroll_input.cpp).
  void LeftDown(int32_t x, int32_t y, bool shift);
  void LeftUp(int32_t x, int32_t y);
  void MouseMove(int32_t x, int32_t y, bool shift);
  void RightDown(int32_t x, int32_t y);
  void DoubleClick(int32_t x, int32_t y);
  void CaptureLost();
  void ClearSelection();
  void StartPan(int32_t x, int32_t y, int32_t sub);
  bool StartItemDrag(CZelAntEditor* e, int32_t x, int32_t y, bool keepSub);
  void PanTo(int32_t x, int32_t y);
  bool BigEnough() const;
  void DrawSelectionShape();
  void EraseSelectionShape();
  void ShowCursorNumber(int n);
  void ShowSystemCursor(int idc);
  int CreationCursorNumber() const;
  void RedrawNow(const RECT& r);
  void ApplyEditorInfo(const ZelPageScrollInfo& in);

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
  int32_t antEditAllowed_ = 1;
  bool layoutNeeded_ = false;
  int32_t continuous_ = 0;
  bool continuousChanged_ = false;
  int32_t slotHeight_ = 0, slotWidth_ = 0;
  int32_t viewMode_ = 0;
  int32_t appMode_ = 0;
  bool drawEnabled_ = true;
  plat::gfx::Surface frozen_;

  std::unique_ptr<CZelAntEditor> antEditor_;
  std::unique_ptr<CZelBkAntEditor> bkEditor_;
  plat::ui::DragFeedback* feedback_ = nullptr;
  int32_t mouseMode_ = 0, clipMode_ = 0, dragState_ = 0, dragSub_ = 0;
  RECT selRect_{};
  int32_t selShape_ = 0, drawnShape_ = 0;
  RECT drawnRect_{};
  bool shapeDrawn_ = false;
  int32_t panX_ = 0, panY_ = 0;
  bool leftDown_ = false, captured_ = false;
  const QCursor* shown_ = nullptr;

  plat::ui::ScrollBar* hbar_ = nullptr;
  plat::ui::ScrollBar* vbar_ = nullptr;
  plat::gfx::Surface surface_;
  int resizeDepth_ = 0;
  bool painting_ = false;
  // The fold of the records the window shows, valid after a whole paint.
  bool recordsShown_ = false;
  uint64_t shownRecords_ = 0;
};

// The window of a widget the exports were given; null for another widget.
CZelPageScrollWnd* pageScrollOf(QWidget* w);

}  // namespace zelmain
