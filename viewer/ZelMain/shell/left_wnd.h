#pragma once
// The left window: the thumbnail control and the bookmark tree sharing one
// area under a row of two tabs, and a strip below with the zoom scale
// control.  Docked it is a child of its owner with a caption strip of its
// own (grip bars and a close button); floating a tool window of the owner.
// The notices of the controls it hosts go on to the owner.
#include <plat/message.h>
#include <zelcmn/win32.h>

#include <QSize>
#include <QTabBar>
#include <QWidget>

#include <cstdint>
#include <string>

#include "frame_records.h"

struct ZelBkItem;

namespace zelmain {

class CZelLeftTabCtrl : public QTabBar {
 public:
  static constexpr int kControlId = 1000;
  explicit CZelLeftTabCtrl(QWidget* parent);
  ~CZelLeftTabCtrl() override;
  // The pages' area in the parent: below the tab row when tabs are shown,
  // `content` whole otherwise.
  RECT GetDisplayRect(const RECT& content) const;
  void SetTabFont(const LOGFONTA& font);
  int InsertTab(int index, const std::string& text);
  bool tabsShown = true;
};

class CZelLeftWnd : public QWidget {
 public:
  CZelLeftWnd(QWidget* owner, int32_t mode);
  ~CZelLeftWnd() override;

  // False when the window, the thumbnail control or the bookmark tree
  // could not be made.
  bool Create(const std::string& caption, const RECT& floating, const RECT& docked, bool visible,
              const ZelLeftWndInfo& info);
  // The other form at the rectangle; the controls and their state stay.
  bool SwitchMode(const RECT& rect, int32_t mode);
  // 8 the thumbnails, 16 the bookmark tree; any other value is only kept.
  void ShowPage(int32_t page);
  int32_t CurrentPage() const { return page_; }
  ZelBkItem* GetCurrentBookmark() const;
  void RecalcLayout();

  bool Floating() const { return mode_ == 1; }
  int32_t Mode() const { return mode_; }
  QSize FloatingSize() const { return floatingSize_; }
  QSize DockedSize() const { return dockedSize_; }
  QWidget* Thumbnails() const { return thumb_; }
  QWidget* BookmarkTree() const { return tree_; }
  QWidget* Scale() const { return scale_; }
  CZelLeftTabCtrl* Tabs() const { return tabs_; }
  plat::message::HWND Handle() const { return handle_; }
  // Where things lie, in client coordinates.
  RECT ContentRect() const;
  RECT ScaleStrip() const;
  RECT CloseButton() const;
  RECT CaptionDragArea() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  int64_t Notify(uint32_t message, uint64_t wParam, int64_t lParam);
  int32_t ScaleHeight() const;

  QWidget* owner_;
  int32_t mode_;
  plat::message::HWND handle_ = 0;
  QWidget* thumb_ = nullptr;
  QWidget* tree_ = nullptr;
  QWidget* scale_ = nullptr;
  CZelLeftTabCtrl* tabs_ = nullptr;
  int32_t page_ = leftpage::Thumbnails;
  QSize floatingSize_{150, 300}, dockedSize_{0, 0};
  bool captionDrag_ = false, closePressed_ = false, closePushed_ = false;
};

CZelLeftWnd* leftWndOf(QWidget* w);

}  // namespace zelmain
