#pragma once
// The main frame's menus and keys: the menu bar rebuilt by position for
// the settings and the selection, the accelerator table of the menu texts,
// and the pop-up menus of the panes.
#include <plat/ui/frame.h>

#include <QPoint>

#include <cstddef>
#include <string>
#include <vector>

namespace paperdesk {

class CMainFrame;

class FrameMenus {
 public:
  explicit FrameMenus(CMainFrame& frame) : frame_(frame) {}

  int UpdateMenuStatus();
  int CreateAcceleratorTable();
  int DestroyAcceleratorTable();
  bool hasAcceleratorTable() const { return acceleratorsBuilt_; }
  // Entries of the frame's own table (17 to 20), 0 while it is destroyed.
  size_t ownAccelerators() const { return ownAccelerators_; }
  // The pop-up of a pane (0 folder tree, 1 document area, 2 plug-in bar),
  // tracked at the pointer, or at the pane's corner when the pointer lies
  // outside the frame; 0 for another code.
  int TrackPopupMenu(int pane);
  std::vector<plat::ui::MenuItem> PopupMenuItems(int pane);
  QPoint PopupPosition(int pane);
  int popupRequests(int pane) const { return pane >= 0 && pane < 3 ? popupRequests_[pane] : 0; }
  QPoint lastPopupPosition() const { return lastPopupAt_; }

 private:
  std::string withCtrl(const std::string& key, const std::string& accelKey) const;

  CMainFrame& frame_;
  bool acceleratorsBuilt_ = false;
  size_t ownAccelerators_ = 0;
  int popupRequests_[3] = {};
  QPoint lastPopupAt_;
};

}  // namespace paperdesk
