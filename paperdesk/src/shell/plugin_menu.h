#pragma once
// The plug-in bar's callbacks (its dust-box, print and application
// buttons) and the Send sub-menus' owner-drawn plug-in items: at most 25,
// those with a name and an icon, kept in step with the applications.
#include <plat/ui/frame.h>

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QMenu;
class QPainter;

namespace paperdesk {

class CMainFrame;

class PluginMenu {
 public:
  explicit PluginMenu(CMainFrame& frame) : frame_(frame) {}

  uint32_t NumberOfPluginApplications();
  void OnPluginDustBox();
  void OnPluginPrint();
  void OnPluginApplication(uint32_t index);
  // The Send sub-menus' plug-in items.
  std::vector<plat::ui::MenuItem> PluginMenuItems();
  // The owner-drawn Send items (item data 32785 + index): the size of
  // one, and its drawing; false for other data or a missing application.
  bool OnMeasureItem(int64_t data, QSize* size);
  bool OnDrawItem(QPainter& painter, const QRect& rect, int64_t data, bool selected);
  // The Send sub-menu of the menu bar: the plug-in items, their separator,
  // then Sending Place Setup.
  void RebuildSendMenu(QMenu* send);
  // Plug-in items listed in the Send sub-menu.
  int items() const { return pluginItems_; }

 private:
  CMainFrame& frame_;
  int pluginItems_ = 0;
  bool pluginSeparator_ = false;
};

}  // namespace paperdesk
