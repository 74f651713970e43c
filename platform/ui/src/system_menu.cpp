// The system menu of a top-level window (see system_menu.h).
#include <plat/ui/menu.h>
#include <plat/ui/system_menu.h>

#include <QMenu>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace plat::ui {

namespace {

// The object names under which the menu and the handler are found again among the window's direct
// children. The window itself thus holds all the state, and no table of windows has to be kept.
constexpr const char* kMenuName = "plat.ui.systemMenu";
constexpr const char* kHandlerName = "plat.ui.systemCommandHandler";

// Holds a window's command handler, as a child that goes with the window.
class CommandHandler : public QObject {
 public:
  CommandHandler(QWidget* window, std::function<bool(int)> take) : QObject(window), take_(std::move(take)) {
    setObjectName(kHandlerName);
  }
  // True means that the command is dealt with and its usual action must not follow.
  bool take(int command) const { return take_ && take_(command); }

 private:
  std::function<bool(int)> take_;
};

// CommandHandler has no Q_OBJECT, so Qt's search cannot tell it from another QObject by type. The
// name alone picks it, and no other direct child may carry that name.
CommandHandler* handlerOf(const QWidget* window) {
  return window->findChild<CommandHandler*>(kHandlerName, Qt::FindDirectChildrenOnly);
}

// Greys what does not apply now, as Win32 does when the menu opens.
void updateItems(QWidget* window, QMenu* menu) {
  const Qt::WindowStates state = window->windowState();
  const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
  // Equal minimum and maximum sizes mark a window of fixed size, whose Size item stays grey.
  const bool sizable = window->minimumSize() != window->maximumSize();
  const Qt::WindowFlags flags = window->windowFlags();
  enableMenuItem(menu, sc::Restore, By::Command, !normal);
  enableMenuItem(menu, sc::Move, By::Command, normal);
  enableMenuItem(menu, sc::Size, By::Command, normal && sizable);
  enableMenuItem(menu, sc::Minimize, By::Command,
                 flags.testFlag(Qt::WindowMinimizeButtonHint) && !state.testFlag(Qt::WindowMinimized));
  enableMenuItem(menu, sc::Maximize, By::Command,
                 flags.testFlag(Qt::WindowMaximizeButtonHint) && !state.testFlag(Qt::WindowMaximized));
}

}  // namespace

// Built on the first call for a window and the same menu afterwards, so changes a caller makes to
// it last. The window owns it.
QMenu* systemMenu(QWidget* window) {
  if (auto* made = window->findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly)) return made;
  auto* menu = new QMenu(window);
  menu->setObjectName(kMenuName);
  for (const MenuItem& item : {MenuItem{sc::Restore, "&Restore"}, MenuItem{sc::Move, "&Move"},
                               MenuItem{sc::Size, "&Size"}, MenuItem{sc::Minimize, "Mi&nimize"},
                               MenuItem{sc::Maximize, "Ma&ximize"}, MenuItem{}, MenuItem{sc::Close, "&Close\tAlt+F4"}})
    insertMenuItem(menu, -1, item);
  QObject::connect(menu, &QMenu::aboutToShow, window, [window, menu] { updateItems(window, menu); });
  // The handler is looked up at each choice, so it may be set, replaced or removed after the menu
  // was made. Only a command it declines goes on to systemCommand.
  QObject::connect(menu, &QMenu::triggered, window, [window](QAction* a) {
    const int command = commandOf(a);
    if (const CommandHandler* handler = handlerOf(window); handler && handler->take(command)) return;
    systemCommand(window, command);
  });
  // The shortcut is made along with the menu: a window answers Alt+Space only once systemMenu has
  // been called for it.
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window, [window] { showSystemMenu(window); });
  return menu;
}

void showSystemMenu(QWidget* window) { systemMenu(window)->popup(window->mapToGlobal(QPoint(0, 0))); }

// A window has at most one handler: the old one goes first, and an empty function just removes it.
void setSystemCommandHandler(QWidget* window, std::function<bool(int command)> handler) {
  delete handlerOf(window);
  if (handler) new CommandHandler(window, std::move(handler));
}

// Carries out the command without asking the window's handler, so a handler can call this for the
// usual action without coming back to itself. False means a command that is not one of the
// system's.
bool systemCommand(QWidget* window, int command) {
  // Null until the window has a native window; Move and Size then do nothing but still count as
  // known commands.
  QWindow* handle = window->windowHandle();
  switch (command) {
    case sc::Move:
      if (handle) handle->startSystemMove();
      return true;
    case sc::Size:
      if (handle) handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
      return true;
    case sc::Minimize: window->showMinimized(); return true;
    case sc::Maximize: window->showMaximized(); return true;
    case sc::Restore: window->showNormal(); return true;
    case sc::Close: window->close(); return true;
    default: return false;
  }
}

}  // namespace plat::ui
