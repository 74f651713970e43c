#pragma once
// Pop-up menus of numbered commands, tracked as Win32's TrackPopupMenu with
// its return-command flag: the menu opens (at the pointer unless a place is
// given), waits for the user and gives the chosen command, 0 when the menu
// was closed without one.  Greyed items show but cannot be chosen.  The
// changes of menus by position and by command are in <plat/ui/menu.h>.
#include <plat/export.h>
#include <plat/ui/icons.h>

#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

class QAction;
class QMenu;
class QWidget;

namespace plat::ui {

struct MenuItem {
  int command = 0;  // 0 with an empty text and no items: a separator
  std::string text = {};  // "&" marks the mnemonic, "\t" starts the shortcut text
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> items = {};  // not empty: the item opens this sub-menu
  bool radio = false;                // a checked mark shows as a radio dot
  int64_t data = 0;                  // the item's data (MENUITEMINFO's dwItemData)
  icons::HICON icon = 0;             // drawn before the text (the plug-in items' pictures)
  bool ownerDraw = false;            // measured and drawn by the owner (<plat/ui/owner_draw.h>)
};

// The menu of the items, its actions carrying their commands as data.
PLAT_EXPORT std::unique_ptr<QMenu> buildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent = nullptr);

// Shows the items as a pop-up menu at `at` (global coordinates; none: the
// pointer) and returns the chosen command, 0 for none.
PLAT_EXPORT int trackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items,
                               std::optional<QPoint> at = std::nullopt);

// The command of an action of a menu built here (0 for none).
PLAT_EXPORT int commandOf(const QAction* action);

}  // namespace plat::ui
