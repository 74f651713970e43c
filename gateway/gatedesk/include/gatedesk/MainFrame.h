#pragma once
// The gateway manager's main window: menu bar, toolbar and status bar
// around the gateway list view, and the history menu of recently used
// databases.  Commands go to the view, then the document, then the frame,
// then the application; menu items reach OnCommand through the frame's
// command map, which greys them by IsCommandEnabled.
#include <gatedesk/GateDeskDoc.h>

#include <plat/ui/frame.h>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace gatedesk {

class CGateDeskView;

class CMainFrame : public plat::ui::Frame, public DocumentHost {
 public:
  // `appCommand` runs the commands of the application (about, help, print setup, exit).
  CMainFrame(ManagerHistory& history, std::function<bool(int)> appCommand, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CGateDeskDoc& Document() { return *doc_; }
  CGateDeskView& View() { return *view_; }
  QMenu* HistoryMenu() const { return historyMenu_; }
  QToolBar* ToolBar() const { return toolBar_; }
  // The action of a menu command (null when the menus hold none).
  QAction* CommandAction(int id) const;

  // Runs a command as the menus and the toolbar do.
  void OnCommand(int id);
  bool IsCommandEnabled(int id) const;
  // Enables the actions of the menus and the toolbar.
  void UpdateCommandUI();

  // Reads the history file (first showing) and builds the history menu.
  void BuildHistoryMenu();
  void OnClearHistory();

  // DocumentHost.
  QWidget* HostWindow() override { return this; }
  void SetTitle(const std::string& title) override;
  void UpdateViews() override;
  void SetMessageText(const std::string& text) override;
  void InsertHistoryItem(int command, const std::string& text, bool separatorAfter) override;
  void RemoveHistoryItem(int command) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenus();
  void buildToolBar();
  QAction* historyAction(int command, const std::string& text);

  ManagerHistory& history_;
  std::function<bool(int)> appCommand_;
  std::unique_ptr<CGateDeskDoc> doc_;
  CGateDeskView* view_ = nullptr;
  QMenu* historyMenu_ = nullptr;
  QAction* clearHistory_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::map<int, QAction*> actions_;
  bool historyRead_ = false;
  bool viewInitialised_ = false;
  // A close asked for while a database was loading, done when it is in.
  bool closeWhenLoaded_ = false;
};

}  // namespace gatedesk
