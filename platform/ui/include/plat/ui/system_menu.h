#pragma once
// A top-level window's system menu (GetSystemMenu): the numbered commands
// Restore, Move, Size, Minimize, Maximize, a separator and Close, changed
// with the menu functions of <plat/ui/menu.h>.  Alt+Space opens it at the
// window's top-left corner; as it opens, the items that do not fit the
// window's state or frame are greyed.  A chosen command does what Win32's
// default handling of WM_SYSCOMMAND does: Move and Size hand the window to
// the window manager, Minimize, Maximize and Restore change its state, and
// Close closes it as its close box does.  A window may take the commands
// of its own items (and any other) first with a command handler.
#include <plat/export.h>

#include <functional>

class QMenu;
class QWidget;

namespace plat::ui {

namespace sc {
inline constexpr int Size = 0xF000, Move = 0xF010, Minimize = 0xF020, Maximize = 0xF030, Close = 0xF060,
                     Restore = 0xF120;
}

// The window's menu, made on the first call and owned by the window.
PLAT_EXPORT QMenu* systemMenu(QWidget* window);
// Opens the menu at the window's top-left corner, as Alt+Space does, and
// returns at once.
PLAT_EXPORT void showSystemMenu(QWidget* window);
// The default action of a system command; false for a number that is none.
PLAT_EXPORT bool systemCommand(QWidget* window, int command);
// The window's handler of chosen system menu commands (WM_SYSCOMMAND):
// true when it took the command, false for the default action.  An empty
// function removes it.
PLAT_EXPORT void setSystemCommandHandler(QWidget* window, std::function<bool(int command)> handler);

}  // namespace plat::ui
