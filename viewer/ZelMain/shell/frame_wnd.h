#pragma once
// The frame's client window: the page image window in the middle, the
// left window and the pan window docked at the left or right edge or
// floating, and the "send to" plug-in bar along the bottom.  It lays them
// out, moves the splitters between docked windows, docks and floats the
// side windows dragged by their captions, lets thumbnails be dragged onto
// the plug-in bar, and routes the private messages of its children up to
// the frame and the frame's down to them.
#include <plat/message.h>
#include <plat/ui/drag_feedback.h>
#include <zelcmn/win32.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "dock_layout.h"
#include "frame_records.h"

struct ZelIdxInfo;
struct ZelBkItem;

namespace zelmain {

class CZelLeftWnd;
class CZelPageImageWnd;

class CZelMainFrameWnd : public QWidget {
 public:
  enum Side { LeftSide = 0, PanSide = 1 };
  explicit CZelMainFrameWnd(QWidget* frame);
  ~CZelMainFrameWnd() override;

  // False (the children destroyed) when a child or the plug-in bar cannot be made.
  bool Create(const RECT& rect, const ZelFrameWndInfo& info);

  void ShowPluginBar(bool show);
  void ShowLeftWnd(bool show);
  void ShowPanWnd(bool show);
  void ShowThumbnailList(bool show);
  void ShowRulers(bool show);
  ZelBkItem* GetCurrentBookmark() const;
  // What the frame stores at close: the window's screen rectangle in the
  // asked form when it is in that form, else its remembered size at (0, 0).
  RECT GetLeftWndSaveRect(bool docked) const;
  RECT GetPanWndSaveRect(bool docked) const;
  int32_t SideStyle(Side s) const;
  bool SideVisible(Side s) const;
  uint32_t ListFlags() const { return listFlags_; }

  CZelLeftWnd* LeftWnd() const { return left_; }
  QWidget* PanWnd() const { return pan_; }
  CZelPageImageWnd* PageImageWnd() const { return page_; }
  QWidget* PluginBar() const;
  bool PluginBarVisible() const;
  plat::message::HWND Handle() const { return handle_; }
  // The layout as it stands now, read from the children.
  DockLayout Layout() const;
  int HoverCode() const { return hover_; }
  // A side window is being dragged (by its caption or by the window manager).
  bool CaptionDragging() const { return dragging_; }

 protected:
  // The window manager's moves of a floating side window (its title bar
  // is the manager's): the drop is shown while it moves and made once it
  // rests, so that a floating window docks again when let go over an edge.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  int64_t Up(uint32_t message, uint64_t wParam, int64_t lParam);
  void Apply(const DockLayout& l);
  void SwitchSide(Side s, const RECT& rect, bool floating);
  void ShowSide(Side s, bool show);
  QWidget* SideWidget(Side s) const;
  QSize RememberedSize(Side s, bool floating) const;
  RECT SaveRect(Side s, bool docked) const;
  QPoint Pointer() const;
  // The caption drag of a side window: pressed, moved, released.
  void CaptionDrag(Side s, int phase);
  void DrawFeedback(const DockDrop& drop);
  // The thumbnails dragged over the plug-in bar (11032) and dropped (11033).
  void ThumbDragMove(int64_t onePage);
  void ThumbDrop();
  int64_t PluginButton(uint32_t message, uint64_t wParam);
  void FreeDragged();
  bool AllPagesSelected() const;

  QWidget* frame_;
  plat::message::HWND handle_ = 0;
  CZelLeftWnd* left_ = nullptr;
  QWidget* pan_ = nullptr;
  CZelPageImageWnd* page_ = nullptr;
  plat::message::HWND plugin_ = 0;
  int32_t pluginHeight_ = 60;
  int32_t editable_ = 0;
  int32_t style_[2] = {dock::Left, dock::Floating};
  uint32_t listFlags_ = 0;  // bit 3 thumbnails shown, bit 4 bookmark tree shown
  // The splitter drag.
  int splitter_ = 0;
  int32_t bandStart_ = 0, bandNow_ = 0;
  QPoint splitterFrom_;
  // The caption drag.
  DockDrag drag_;
  bool dragging_ = false;
  bool placing_ = false;  // the client moves a side window itself
  QTimer moveRest_;
  // The pointer's place in each floating window at its last move: a
  // move that keeps it is the window manager dragging by the title bar.
  std::optional<QPoint> moveGrab_[2];
  QPointer<plat::ui::DragFeedback> feedback_;
  // The thumbnails dragged onto the plug-in bar.
  ZelIdxInfo* dragged_ = nullptr;
  int hover_ = 4;
  bool cursorOverridden_ = false;
};

}  // namespace zelmain
