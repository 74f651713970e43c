#pragma once
// The thumbnail control's window: its state, the record it is driven by,
// the grid layout, the two painting passes (placeholders first, then the
// thumbnails of the visible cells), and the mouse and keyboard (selection,
// the visible-area rectangle, the size drag, page drag and drop with
// automatic scrolling at the edges).
#include <plat/gfx/fonts.h>
#include <plat/gfx/surface.h>
#include <zelmain/thumb_ctrl.h>

#include <QWidget>

#include <cstdint>
#include <vector>

#include "cell_grid.h"

class QCursor;
class QTimer;
struct ZelImgHandle;

namespace plat::gfx {
class DeviceContext;
}
namespace plat::ui {
class ScrollBar;
}

namespace zelmain {

class CZelThumbCtrl : public QWidget {
 public:
  static constexpr int kBarWidth = 17;  // SM_CXVSCROLL
  explicit CZelThumbCtrl(QWidget* parent);
  ~CZelThumbCtrl() override;

  void SetInfo(const ZelThumbInfo& info);
  void GetInfo(ZelThumbInfo& info) const;
  void MarkLayoutDirty() { layoutDirty_ = true; }
  int EnableDraw(bool on);
  ZelIdxInfo* SelectedPages() const;
  int32_t SelectedCount() const { return int32_t(selected().size()); }
  void SelectAll();
  void CancelSelection();

  // What tests read.
  int32_t PageCount() const;
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  int32_t TopIndex() const { return topIndex_; }
  int32_t Position() const { return position_; }
  int32_t CellWidth() const { return MeasureCell(), cellWidth_; }
  int32_t CellHeight() const { return MeasureCell(), cellHeight_; }
  bool BarShown() const { return barShown_; }
  plat::ui::ScrollBar* Bar() const { return bar_; }
  int32_t ClientWidth() const;
  std::vector<int32_t> Selection() const { return selected(); }
  const plat::gfx::Surface& Picture() const { return drawEnabled_ ? surface_ : frozen_; }
  // Cell k counted from the top index (0 the first shown); the rectangle
  // of page p's cell (empty when it is not among the visible ones).
  RECT CellOfPage(int32_t page) const;
  // The current page's image rectangle and visible-area rectangle on it
  // (empty when its files are not built).
  RECT CurrentImageRect() const;
  RECT VisibleAreaRect() const;
  bool AutoScrolling() const;
  int32_t DropPosition() const { return dropPosition_; }
  void LayOut();

  void OnScroll(int code, int32_t track);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  std::vector<int32_t> selected() const { return numbersOf(selection_); }
  void Select(const std::vector<int32_t>& pages) { storeNumbers(selection_, pages); }
  void TakeImage(int32_t number);
  void ScrollPageIntoView(int32_t page);
  // The cell's size follows the numbers' font, measured when first asked
  // for (the frame's start does not wait for the text machinery).
  void ForgetCellSize();
  void MeasureCell() const;
  int32_t NumberHeight() const { return MeasureCell(), numberHeight_; }
  plat::gfx::fonts::LogFontA FontOrDefault() const;
  void PlaceBar();
  void SetBarPosition();
  int32_t MaxPosition() const;
  void ScrollTo(int32_t position);

  // Painting.
  void Paint();
  bool DrawCell(plat::gfx::DeviceContext& dc, int32_t page, const RECT& cell);
  void DrawAnnotations(plat::gfx::DeviceContext& dc, int32_t page, const RECT& image, int32_t bitmapWidth);
  void DrawVisibleArea(const RECT& image);
  // The factors between thumbnail pixels and display-image pixels of the
  // current page (x 10000); false when its geometry cannot be had.
  bool Factors(const RECT& image, int32_t& fx, int32_t& fy) const;
  RECT ImageRectOf(int32_t page, const RECT& cell) const;
  bool PageLoaded(int32_t page) const;
  // Whether the page's thumbnail is made (a loaded page may be without it).
  bool ThumbMade(int32_t page) const;

  // Input.
  int32_t PageAt(QPoint p) const;
  int VisibleZone(QPoint p) const;
  bool InSizeCorner(QPoint p) const;
  int32_t DropAt(QPoint p) const;
  void SetDragCursor(Qt::KeyboardModifiers keys);
  void ShowCursor(int n);
  void MakeCurrent(int32_t page, QPoint at);
  void CentreVisibleArea(QPoint at);
  void MoveVisibleArea(const RECT& onThumb);
  void EndCornerDrag();
  void AutoScrollStep();
  int32_t AutoScrollStepAt(QPoint p) const;
  void StopAutoScroll();

  // The record's state.
  ZelIdxInfo* imageList_ = nullptr;
  int32_t imageNumber_ = 0;
  ZelImgHandle* image_ = nullptr;
  int32_t currentPage_ = 0;
  int32_t zoom_ = 10000;
  int32_t thumbWidth_ = 120, thumbHeight_ = 120;
  RECT visible_{};
  // Thumbnails are drawn only once the owner asks for them.
  int32_t showImages_ = 0, showImagesConfigured_ = 0;
  ZelIdxInfo* selection_ = nullptr;
  int32_t pageMoves_ = 0, displayMode_ = 0;
  plat::gfx::fonts::LogFontA font_{};
  bool hasFont_ = false;
  int32_t antOnThumbs_ = 0, antMode_ = 1;
  uint32_t colours_[8]{};

  // The layout.
  mutable int32_t cellWidth_ = 0, cellHeight_ = 0, numberHeight_ = 0;
  mutable bool cellKnown_ = false;
  int32_t columns_ = 1, rows_ = 1, topIndex_ = 0, position_ = 0, range_ = 0;
  bool barShown_ = false, layoutDirty_ = true;
  // The first paint after a document is taken draws no cells (see Paint).
  bool thumbsAfterFirstPaint_ = false;
  int32_t pageIntoView_ = 0;  // to bring into view when the first cells are drawn
  plat::ui::ScrollBar* bar_ = nullptr;

  // The mouse.
  QPoint pressed_;
  int32_t pressedPage_ = 0;
  int zone_ = 0;
  RECT pressImage_{}, pressVisible_{}, dragFrame_{};
  bool sizeDrag_ = false;
  RECT sizeFrame_{};
  int32_t sizeWidth_ = 0, sizeHeight_ = 0;
  int dragState_ = 0;
  bool pressedSelected_ = false, outside_ = false;
  int32_t dropPosition_ = 0, hoverPage_ = 0;
  QPoint lastPoint_;
  Qt::KeyboardModifiers pressKeys_;
  QTimer* autoScroll_ = nullptr;
  int32_t autoStep_ = 0;
  bool tracking_ = false, settingBar_ = false;

  int cursorShown_ = -1;
  bool drawEnabled_ = true;
  plat::gfx::Surface surface_, frozen_;
};

// The control of a widget the exports were given; null for another widget.
CZelThumbCtrl* thumbCtrlOf(QWidget* w);

}  // namespace zelmain
