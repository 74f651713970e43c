#pragma once
// The area window's own input, part of the area's view half
// (CPaperdeskViewPane), whose methods of the same names hand on here: the
// scroll codes of the bars (lines of 10 pixels, pages of 50), the wheel (a
// page a notch), the keys, the right button's pop-up menu, the rubber band
// that selects the tiles it spans (scrolling at the client's edges), the
// keys and mouse of a drag handed to the drag (tile_dragging.h), the
// background (area_input.cpp), and the files other programs drop on the
// area (area_drop.cpp).  Points are the area window's.
#include <paperdesk/fdr_doc_ctrl.h>

#include <QPoint>
#include <QRect>
#include <Qt>

#include <vector>

class QKeyEvent;
class QMimeData;
class QWidget;

namespace paperdesk {

class CPaperdeskViewPane;

class AreaInput {
 public:
  explicit AreaInput(CPaperdeskViewPane& pane) : pane_(pane) {}
  AreaInput(const AreaInput&) = delete;
  AreaInput& operator=(const AreaInput&) = delete;

  void OnHScroll(int code);
  void OnVScroll(int code);
  bool OnMouseWheel(int delta);
  void OnKeyDown(QKeyEvent* e);
  // The thumbnail form's keys, which the tiles pass on: an arrow moves to
  // the nearest tile that way and selects it alone (with Shift, as well as
  // the others; with Ctrl, the focus moves alone), Space or Ctrl+Space
  // turns the focused tile's selection over.  False for any other key.
  bool OnSelectionKey(QKeyEvent* e);
  void OnKeyUp(QKeyEvent* e);
  void OnLButtonDown(QPoint at);
  void OnMouseMove(QPoint at, bool leftDown, bool ctrl);
  void OnLButtonUp(QPoint at);
  void OnRButtonDown();
  bool bandActive() const { return band_.active; }
  // The frames shown over the area (the drag's outlines, the rubber band).
  const std::vector<QRect>& shownFrames() const;
  // The drop target: the effect of data entering or over the area, and
  // the drop (true when taken).
  Qt::DropAction OnDragEnter(const QMimeData* data);
  Qt::DropAction OnDragOver(const QMimeData* data);
  bool OnDrop(const QMimeData* data);
  // The background: the application workspace colour, none in the list
  // form with its preview.
  void eraseBackground(QWidget& on);

 private:
  struct Band {
    bool active = false;
    QPoint start, current;  // area points
  };
  void bandMove(QPoint at);
  TileRect bandRect() const;
  QRect clientRect() const;
  // The tile with the keyboard focus, else the current document's.
  CFdrDocCtrl* keyTile() const;

  CPaperdeskViewPane& pane_;
  Band band_;
};

}  // namespace paperdesk
