#pragma once
// The frame's menus and bars: the cfg menus with the scanner entries the
// scan settings declare, the four toolbars in their saved places (stored
// back at close), the status bar, the tooltips, the annotation and image
// bars hidden while the drag mode lasts, the command-state step of every
// update handler and the graying of pop-ups whose items are all disabled.
#include <plat/ui/frame.h>

#include <cstdint>

class QMenu;

namespace zelmain {

class CMainFrame;

// The toolbars in creation order.
enum BarIndex { kMainBar = 0, kPageBar = 1, kAntBar = 2, kImgBar = 3, kBarCount = 4 };

class FrameBars {
 public:
  explicit FrameBars(CMainFrame& frame) : frame_(frame) {}

  // The cfg menus installed, the scanners the settings lack taken out.
  void SetUpMenus();
  // The four toolbars and the status bar; false when one cannot be made.
  bool Create();
  // The tooltips of the toolbar buttons from the cfg file.
  void AttachTooltips();
  void StoreBarStates();
  plat::ui::ToolBar* Bar(BarIndex b) const { return bars_[b]; }
  void ShowBar(BarIndex b, bool show);
  bool BarVisible(BarIndex b) const;
  bool StatusBarVisible() const;
  // The drag mode's bars: at start-up the ones the settings say were
  // hidden by it, on entering the shown ones hidden, on leaving them back.
  void HideForDragAtStart(uint32_t viewMode);
  void EnterDragMode();
  void LeaveDragMode();
  // The one way update handlers set a command's state (menu item or
  // toolbar button).
  void SetCommandState(plat::ui::CommandUi& ui, bool enable, bool menuCheck, bool check);
  // Grays a pop-up item whose menu has no enabled command; true when the
  // menu has one.  With updates the commands' handlers run first.
  bool PrepareMenu(QMenu* menu, bool withUpdates);
  // The pass above at every menu's opening; the description goes at its closing.
  void SetUpMenuPreparation();

 private:
  void RemoveAbsentScanners();
  void ApplyBarPositions();

  CMainFrame& frame_;
  plat::ui::ToolBar* bars_[kBarCount] = {};
  int m_bAntBarHiddenByDrag = 0, m_bImgBarHiddenByDrag = 0;
};

}  // namespace zelmain
