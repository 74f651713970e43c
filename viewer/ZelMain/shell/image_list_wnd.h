#pragma once
// The page list window: the pages of one image as thumbnail cells, in
// rows that scroll vertically (grid mode) or, in trash-box mode, the pages
// of the image's trash box in one row that scrolls horizontally.  A click
// or an arrow key makes a page current and tells the parent
// (zelimagelist::SelChange).  CZelTrashListStatic hosts one in trash-box
// mode over an image of its own choosing.
#include <plat/gfx/fonts.h>
#include <plat/gfx/surface.h>
#include <zelmain/image_list.h>

#include <QWidget>

#include <cstdint>

struct ZelIdxInfo;
struct ZelImgHandle;

namespace plat::gfx {
class DeviceContext;
}
namespace plat::ui {
class ScrollBar;
}

namespace zelmain {

class CZelImageListWnd : public QWidget {
 public:
  explicit CZelImageListWnd(QWidget* parent);
  ~CZelImageListWnd() override;
  // The window over the rectangle with the record applied; null when it cannot be made.
  static CZelImageListWnd* Create(QWidget* parent, const RECT& rect, const ZelImageListInfo& info);

  int SetInfo(const ZelImageListInfo& info);
  int GetInfo(ZelImageListInfo& info) const;

  // What tests read.
  int32_t Columns() const { return columns_; }
  int32_t FirstVisible() const { return firstVisible_; }
  int32_t Position() const { return position_; }
  int32_t CellWidth() const { return cellWidth_; }
  int32_t CellHeight() const { return cellHeight_; }
  bool BarShown() const { return barShown_; }
  plat::ui::ScrollBar* Bar() const;
  int32_t CurrentPage() const { return currentPage_; }
  // The page under a point (0 for none; it may exceed the page count).
  int32_t HitTest(QPoint p) const;
  RECT CellRect(int32_t page) const;
  void LayOut();
  void OnScroll(bool vertical, int code, int32_t track);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  int32_t Count() const;
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void ComputeCellSize();
  void TakeSelection(int32_t page);
  bool IsVisible(int32_t page);
  void ScrollIntoView(int32_t page);
  void SetBar(plat::ui::ScrollBar* bar, int32_t range, int32_t page, int32_t position);
  void PlaceBars();
  bool DrawCell(plat::gfx::DeviceContext& dc, int32_t page, const RECT& cell, bool mayFetch);
  void SelectFromUser(int32_t page);

  ZelIdxInfo* imageList_ = nullptr;
  int32_t item_ = 0;
  ZelImgHandle* image_ = nullptr;
  int32_t currentPage_ = 0;
  bool layoutDirty_ = true, barShown_ = false;
  int32_t showThumbnails_ = 1, savedShowThumbnails_ = 1;
  bool tracking_ = false;
  uint32_t background_ = 0;
  int32_t thumbWidth_ = 75, thumbHeight_ = 75;
  int32_t cellWidth_ = 0, cellHeight_ = 0;
  int32_t firstVisible_ = 0, columns_ = 1, rows_ = 1, position_ = 0;
  int32_t trashBox_ = 0;
  ZelIdxInfo* selection_ = nullptr;
  plat::gfx::fonts::LogFontA font_{};
  bool hasFont_ = false;
  bool settingBar_ = false;
  plat::ui::ScrollBar* vbar_ = nullptr;
  plat::ui::ScrollBar* hbar_ = nullptr;
  plat::gfx::Surface surface_;
};

// A static that hosts a page list window over its whole client area, for
// one image: the index list it makes for the window is its own, freed
// when a new image comes and with the host.
class CZelImageListHost : public QWidget {
 public:
  explicit CZelImageListHost(QWidget* parent);
  ~CZelImageListHost() override;
  // The list window's current page (0 without one); setting it scrolls it into view.
  int32_t GetCurrentPage() const;
  void SetCurrentPage(int32_t page);
  CZelImageListWnd* List() const { return list_; }

 protected:
  // The image (none for 0) in cells of the thumbnail size, no page current.
  void Show(ZelImgHandle* image, int32_t thumbSize, bool trashBox);
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  ZelIdxInfo* ownList_ = nullptr;
  CZelImageListWnd* list_ = nullptr;
};

// The trash box dialog's host control: the list window in trash-box mode.
class CZelTrashListStatic : public CZelImageListHost {
 public:
  using CZelImageListHost::CZelImageListHost;
  void SetImage(ZelImgHandle* image, int32_t thumbSize) { Show(image, thumbSize, true); }
};

}  // namespace zelmain
