#pragma once
// A program's main frame in the shape of a Win32 frame window: a menu bar
// of numbered commands, tool bars and a status bar of panes, accelerator
// tables, a message filter before dispatch, and one way for every command
// to arrive (`command(id)`: from menus, pop-ups, tool-bar buttons,
// accelerators, and WM_COMMAND posted to the frame's window handle by
// another process).
//
// Update handlers (<plat/ui/commands.h>) run when a menu of the frame
// opens, and in idle time (once events were handled and the queue is
// empty) for the menus, the tool-bar buttons and the status panes, so a
// state the program changed shows everywhere after one idle pass.  The
// menu-select notice (`onMenuSelect`) tells the item under the pointer;
// with prompts set, the status bar shows the item's prompt meanwhile.
//
// The client area is the central widget: a view, or splitters of views
// (<plat/ui/splitter.h>); multiple documents go into a QMdiArea there.
#include <plat/export.h>
#include <plat/message.h>
#include <plat/ui/accelerators.h>
#include <plat/ui/commands.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/status_bar.h>
#include <plat/ui/tool_bar.h>

#include <QMainWindow>
#include <QPointer>
#include <QMargins>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace plat::ui {

// Where the frame stands when it is not maximised, and whether it is.
struct WindowPlacement {
  QRect normal;  // the frame's outer rectangle, in screen coordinates
  bool maximized = false;
};

// The rectangle moved and sized so that the window can be grabbed on a
// screen: wider than `minimumWidth`, no larger than the screen it lands
// on, and, when its top edge (the caption) lies on no screen, moved whole
// onto the nearest screen; a window with a part on no screen moves onto
// the screen of its caption.  No screens: the rectangle as it is.
PLAT_EXPORT QRect fitOnScreens(const QRect& window, const std::vector<QRect>& screens, int minimumWidth);
// The same on the available areas of the application's screens.
PLAT_EXPORT QRect fitOnScreens(const QRect& window, int minimumWidth = 0);

class PLAT_EXPORT Frame : public QMainWindow {
 public:
  explicit Frame(QWidget* parent = nullptr);
  ~Frame() override;

  // --- commands ------------------------------------------------------------
  CommandMap& commands() { return commands_; }
  void onCommand(int id, std::function<void()> handler) { commands_.onCommand(id, std::move(handler)); }
  void onUpdate(int id, CommandMap::Updater updater) { commands_.onUpdate(id, std::move(updater)); }
  // A command from any source: it runs when its update state is enabled.
  // True when a handler ran.  An idle pass follows.
  bool command(int id);

  // --- menus -----------------------------------------------------------------
  // The menu bar made of the table (each item a menu with its items).
  void setMenu(const std::vector<MenuItem>& menus);
  // The menu bar shows the items of a menu the program built and keeps
  // (its sub-menus become the bar's menus, changes to them show there);
  // what the bar held before goes.  Null empties the bar.
  void installMenu(QMenu* bar);
  // The menu at a position of the bar (GetSubMenu(GetMenu(), n)); null past the end.
  QMenu* menu(int position) const;
  // Tracks a pop-up menu owned by the frame: update handlers set its
  // items first, the prompts show while it is open.  The chosen command,
  // 0 for none; unless `returnCommand`, the command is also run.
  int trackPopupMenu(const std::vector<MenuItem>& items, std::optional<QPoint> at = std::nullopt,
                     bool returnCommand = false);
  // WM_MENUSELECT: the command under the pointer, 0 when a menu closes
  // (or the item has no command).
  void onMenuSelect(std::function<void(int id)> handler) { onMenuSelect_ = std::move(handler); }
  // The prompt of a command, for the status bar ("" for none: the panes stay).
  void setPrompts(std::function<std::string(int id)> prompt) { prompt_ = std::move(prompt); }

  // --- bars ------------------------------------------------------------------
  // A tool bar along the top; its buttons send their commands, tips
  // without text of their own come from the menu items.
  ToolBar* addCommandBar(const std::vector<ToolButton>& buttons, const QImage& strip, QSize button);
  std::vector<ToolBar*> commandBars() const;
  // Where a bar stands: docked along a side of the frame or floating as a
  // tool window of its own.
  enum class BarSide { Top, Bottom, Left, Right, Floating };
  // Docks the bar along a side (after the bars already there), or floats
  // it with its top-left corner at `at` (screen coordinates); the bar
  // keeps its shown or hidden state.
  void placeCommandBar(ToolBar* bar, BarSide side, QPoint at = {});
  BarSide commandBarSide(const ToolBar* bar) const;
  // The status bar with its panes (made on the first call).
  StatusBar* setStatusPanes(const std::vector<StatusPane>& panes);
  StatusBar* statusPanes() const { return status_.data(); }

  // --- keys and messages -------------------------------------------------------
  void setAccelerators(AcceleratorTable table) { accelerators_ = std::move(table); }
  const AcceleratorTable& accelerators() const { return accelerators_; }
  // The message filter: the frame's and its children's input events (keys,
  // mouse buttons, moves, wheel) before they are delivered; true consumes
  // the event.  By default, key presses go through the accelerator table.
  virtual bool PreTranslateMessage(QObject* target, QEvent* event);
  // The frame's window handle (made on the first call) for other
  // processes: WM_COMMAND runs the command of its low word, WM_CLOSE
  // closes the frame, other messages go to their `onMessage` handler
  // (0 when none).  The handle's title follows the window title.
  message::HWND windowHandle(std::string_view className);
  void onMessage(uint32_t message, std::function<int64_t(uint64_t wParam, int64_t lParam)> handler);

  // --- idle time ---------------------------------------------------------------
  // One idle pass now: the update handlers of every command shown.
  void updateCommands();
  // While held, no update handler runs (idle passes, menus and commands
  // leave the states as they stand) and no command runs: for the time the
  // program's data belongs to another thread.
  void holdCommands(bool hold);
  bool commandsHeld() const { return held_; }
  // The number of idle passes run so far.
  uint64_t idlePasses() const { return idlePasses_; }

  // --- closing and placement ---------------------------------------------------
  // Asked before the frame closes (the close box, WM_CLOSE, close()):
  // false keeps it open.  At a forced end (a logout) that comes while a
  // command's dialog or box stands open over the frame, the close waits
  // until the command has returned (the command's code, and the libraries
  // it runs in, stay until then); at a signalled end that dialog is
  // cancelled at once, so that the command goes on to its end.
  void onClose(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }
  WindowPlacement placement() const;
  // Places the frame (fitted on the screens, at least its minimum width
  // wide) and maximises it when asked; shows nothing.  The outer rectangle
  // is kept to once the window manager has framed the window, so that the
  // placement read back is the one given, start after start; a move or
  // size of the user's, even one that comes with the frame, is kept.
  void setPlacement(const WindowPlacement& p);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  class Filter;
  void scheduleIdle();
  void menuOpening(QMenu* menu);
  void menuSelect(int id);
  bool ownsMenu(const QMenu* menu) const;
  // The bars' buttons without tips of their own take their commands' item texts.
  void refreshTips(const std::vector<ToolBar*>& bars);

  CommandMap commands_;
  AcceleratorTable accelerators_;
  std::vector<QPointer<ToolBar>> toolBars_;
  QPointer<StatusBar> status_;
  Filter* filter_;
  bool idlePending_ = false;
  bool held_ = false;
  int commandDepth_ = 0;  // commands running, one inside another's loop too
  bool closeAfterCommand_ = false;
  uint64_t idlePasses_ = 0;
  std::function<void(int)> onMenuSelect_;
  std::function<std::string(int)> prompt_;
  std::function<bool()> mayClose_;
  std::map<uint32_t, std::function<int64_t(uint64_t, int64_t)>> messages_;
  QRect normalGeometry_;
  // The placement asked for until the window stands there with its
  // decorations (which a window manager adds only once it is shown).
  QRect wantedGeometry_;
  QMargins wantedMargins_;
  // Every set of decorations met while placing (the first one included).
  std::vector<QMargins> placingMargins_;
  int wantedTries_ = 0;
  // The inside as the program placed it when it showed the window, until
  // the window manager has framed it or it is on the screen.
  QRect placedInside_;
  int placedTries_ = 0;
  // A stray move was undone and the undo may still be on its way: until
  // the window stands where it was asked to, the frame corrects what the
  // manager does meanwhile rather than take it for the user's.
  bool strayUndone_ = false;
  bool restoreUntakenPlace(bool fromWindowSystem);
  bool framedAsWanted(const QRect& inside) const;
  void reachWantedGeometry();
};

}  // namespace plat::ui
