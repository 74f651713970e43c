#pragma once
// The send panel's panes placed from the window size and the splitters
// (in twips), the splitter drags, and the placement kept per user.
#include <dispatcher/panel_layout.h>

class QEvent;
class QObject;
class QPoint;
class QWidget;

namespace dispatcher {

class SendPanel;
struct SendPanelControls;
class Startup;

class PaneArranger {
 public:
  PaneArranger(Startup& startup, SendPanel& panel);

  int splitterX() const { return splitterX_; }
  int splitterY() const { return splitterY_; }
  int treeWidth() const { return treeX_; }
  // ArrangePanes and SizeControls2 on the window as it is.
  void arrangePanes(double x, double y);
  void sizeControls2(double x);
  // Both again at the splitters as they are (the first display).
  void arrangeAgain();
  // Twips of the screen's logical resolution.
  int toPixels(double twips) const;
  double toTwips(int pixels) const;
  // The Resize handler (at the first one the splitters of the last run).
  void resized(bool loading);
  void restorePlacement();
  void savePlacement();
  // The splitters' mouse; true when taken.
  bool splitterEvent(QObject* watched, QEvent* e);

 private:
  void place(QWidget* w, const TwipRect& r, const QWidget* origin = nullptr);
  QPoint clientOrigin() const;
  void storeWindowPlacement();

  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
  int splitterX_ = 5400, splitterY_ = 2910, treeX_ = 2040;
  int lastWidth_ = 9600, lastHeight_ = 6825;
  int dragging_ = -1;  // the splitter dragged: 0 vertical, 1 horizontal, 2 the tree's; -1 none
  bool dragMoved_ = false;
};

}  // namespace dispatcher
