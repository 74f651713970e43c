#pragma once
// CMainFrame: the viewer's frame window ("PAGEGLASS") with its menu,
// toolbar and tooltips, the page view as its child, dropped files, the Open
// and Save As dialogs, help and shut-down.  Menu items and toolbar buttons
// reach `command` through the frame's command map.
#include <plat/ui/frame.h>

#include <map>
#include <string>

#include "page_view.h"

class QAction;
class QTextBrowser;
class QToolBar;

namespace pageglass {

class HelpWindow;

class CMainFrame : public plat::ui::Frame {
 public:
  CMainFrame(const CodecEntries& codec, ToneFitFn toneFit, const std::string& commandLine);
  ~CMainFrame() override;

  CPageView& view() { return *view_; }
  QToolBar* toolBar() const { return toolBar_; }
  // The action of a command (menu item or toolbar button), or null.
  QAction* action(int command) const;
  // Runs a command as a click on its menu item or button would.
  void command(int id);
  // The help file and the help window (null until help is opened).
  const std::string& helpFile() const { return helpFile_; }
  QWidget* helpWindow() const;

 protected:
  void closeEvent(class QCloseEvent* event) override;
  void dragEnterEvent(class QDragEnterEvent* event) override;
  void dropEvent(class QDropEvent* event) override;

 private:
  void buildMenus();
  void buildToolBar();
  QAction* addCommand(class QMenu* menu, int id, const char* text, bool checkable = false);
  // Greys and checks the commands by the viewer's state.
  void updateCommands();
  void openDialog();
  void saveDialog(int kind);
  void showHelp(int command);
  void about();
  void shutDown();

  CPageView* view_;
  QToolBar* toolBar_ = nullptr;
  std::map<int, QAction*> actions_;
  std::string helpFile_;
  HelpWindow* help_ = nullptr;
  bool shutDown_ = false;
};

}  // namespace pageglass
