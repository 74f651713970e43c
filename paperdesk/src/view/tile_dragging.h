#pragma once
// The drag of the selected tiles in the document area, part of the area's
// view half (CPaperdeskViewPane): the thumbnail form's drag, which the
// pressed tile reports step by step, and the list form's drag of its rows.
// Where the pointer is decides the feedback (outlines and a stacked drop
// target over the area, a folder of the tree highlighted with the move or
// copy cursor, a button of the plug-in bar), and where the button is
// released the outcome.  Points are screen points unless named otherwise.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/cursors.h>

#include <QPoint>

#include <optional>

namespace paperdesk {

class CPaperdeskViewPane;

class TileDragging {
 public:
  explicit TileDragging(CPaperdeskViewPane& pane) : pane_(pane) {}
  TileDragging(const TileDragging&) = delete;
  TileDragging& operator=(const TileDragging&) = delete;

  // The thumbnail form's steps: 1 when taken.
  int Begin(int x, int y);
  int Move(int x, int y);
  int End(int x, int y);
  // A tile that holds the drag takes the mouse back.
  int Resume();
  // The list form's drag: the area takes the mouse and goes on with it.
  void BeginListDrag();
  // The area window's mouse and keys while a drag runs (`at` in the
  // window's points): the pointer moved (or Ctrl changed), the button
  // released.
  void AreaMouseMove(QPoint at, bool leftDown, bool ctrl);
  void AreaButtonUp(QPoint at);

  bool moving() const { return moving_; }
  bool leftDown() const { return leftDown_; }
  // 0 arrow, 1 move, 2 copy, 3 no-drop.
  int cursorState() const { return cursorState_; }
  bool copy() const { return copy_; }

 private:
  QPoint areaPoint(QPoint screen) const;
  void setCursor(int state);
  bool takeLock();
  void releaseLock();
  void clearFeedback(int x, int y, bool releaseButton = true);
  bool unstack();
  void stackAt(QPoint areaAt);
  void showOutlines();
  void overArea(int x, int y);
  void overTree(int x, int y);
  void overBar(int x, int y);
  void outOfMainWindow(int x, int y);
  bool dropOnTile(CFdrDocCtrl& target);
  bool placeDragged(QPoint areaAt);
  void autoScroll(int x, int y);
  void listDragMove(QPoint screen, bool ctrl);
  void listDragEnd(QPoint screen);

  CPaperdeskViewPane& pane_;
  bool moving_ = false;
  int cursorState_ = 0;
  QPoint start_, current_;  // area points
  bool lockTaken_ = false;
  int lockMine_ = 0;
  TileRect captured_{};
  bool capturedKnown_ = false;
  bool stacked_ = false;
  bool copy_ = false;
  bool leftDown_ = false;
  bool listDrag_ = false;
  std::optional<plat::ui::CursorOverride> cursor_;
};

}  // namespace paperdesk
