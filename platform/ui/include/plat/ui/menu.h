#pragma once
// Menus of numbered commands changed the Win32 way: items found by
// position (counted from 0, separators included) or by command (searched
// through the sub-menus too, as MF_BYCOMMAND does), then inserted,
// modified, removed, checked, radio-checked or grayed.  An item is a
// QAction carrying its command as data (commandOf in
// <plat/ui/popup_menu.h>); a sub-menu item is the sub-menu's menuAction()
// and has command 0.  A menu bar is a QMenuBar whose items are sub-menus.
#include <plat/export.h>
#include <plat/ui/popup_menu.h>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace plat::ui {

// How an item is named: MF_BYCOMMAND or MF_BYPOSITION.
enum class By { Command, Position };

// The menu bar made of `menus`, each an item with sub-items (the menu
// bar's texts with their mnemonics); what it held before goes.
PLAT_EXPORT void fillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& menus);
// The top-level menu at a position of the bar (GetSubMenu of GetMenu); null past the end.
PLAT_EXPORT QMenu* menuBarMenu(const QMenuBar* bar, int position);
PLAT_EXPORT int menuBarCount(const QMenuBar* bar);

// GetMenuItemCount.
PLAT_EXPORT int menuItemCount(const QMenu* menu);
// The item, null when there is none.  By command, the first of the menu
// and then of its sub-menus, depth first.
PLAT_EXPORT QAction* findMenuItem(const QMenu* menu, int item, By by);
// The menu that holds the item and its position there (-1 when none).
PLAT_EXPORT int menuItemPosition(const QMenu* menu, int item, By by, QMenu** holder = nullptr);
// GetMenuItemID: the command at a position; 0 for a separator, -1 for a
// sub-menu or a position past the end.
PLAT_EXPORT int menuItemCommand(const QMenu* menu, int position);
// GetSubMenu: the sub-menu at a position, null when the item opens none.
PLAT_EXPORT QMenu* subMenuAt(const QMenu* menu, int position);
PLAT_EXPORT bool isSeparatorAt(const QMenu* menu, int position);

// InsertMenu before `position` (-1 or past the end: appended); the new item.
PLAT_EXPORT QAction* insertMenuItem(QMenu* menu, int position, const MenuItem& item);
// ModifyMenu: the item is replaced by `item` in the same place (a command
// becomes a sub-menu or the other way round); false when there is none.
PLAT_EXPORT bool modifyMenuItem(QMenu* menu, int item, By by, const MenuItem& replacement);
// DeleteMenu: the item goes, with its sub-menu; false when there is none.
PLAT_EXPORT bool removeMenuItem(QMenu* menu, int item, By by);
// Every item goes (the sub-menus with them).
PLAT_EXPORT void clearMenu(QMenu* menu);

// The item's text ("&" and "\t" as given); "" when there is none.
PLAT_EXPORT std::string menuItemText(const QMenu* menu, int item, By by);
// Sets the text of an item, a sub-menu item keeping its sub-menu.
PLAT_EXPORT bool setMenuItemText(QMenu* menu, int item, By by, const std::string& text);
// EnableMenuItem with MF_ENABLED or MF_GRAYED; the previous state is lost.
PLAT_EXPORT bool enableMenuItem(QMenu* menu, int item, By by, bool enable);
PLAT_EXPORT bool isMenuItemEnabled(const QMenu* menu, int item, By by);
// CheckMenuItem: a check mark.
PLAT_EXPORT bool checkMenuItem(QMenu* menu, int item, By by, bool check);
PLAT_EXPORT bool isMenuItemChecked(const QMenu* menu, int item, By by);
// CheckMenuRadioItem: `check` gets a radio dot, the other items from
// `first` to `last` (positions, or commands found in one menu) lose theirs.
PLAT_EXPORT bool checkMenuRadioItem(QMenu* menu, int first, int last, int check, By by);
// A radio dot (on) or none in place of the check mark.
PLAT_EXPORT void setRadioMark(QAction* action, bool on);
// A check mark as Win32 menus show it: only while checked.  An item that
// was never checked (a command, which its handlers may still uncheck)
// stays a plain item without a check box; one checked once is a toggle
// and keeps its box, empty while unchecked.
PLAT_EXPORT void setCheckMark(QAction* action, bool on);
// The item's data (SetMenuItemInfo with MIIM_DATA).
PLAT_EXPORT bool setMenuItemData(QMenu* menu, int item, By by, int64_t data);
PLAT_EXPORT int64_t menuItemData(const QMenu* menu, int item, By by);

// Every command item of the menu and its sub-menus, depth first.
PLAT_EXPORT std::vector<QAction*> commandItems(const QMenu* menu);

// The item's text as a tool tip shows it: without "&" marks ("&&" stays
// one "&") and without the shortcut text after a tab.
PLAT_EXPORT std::string plainItemText(const std::string& text);

}  // namespace plat::ui
