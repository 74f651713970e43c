#pragma once
// A push button with a drop-down menu: the menu (a resource of numbered
// commands) is set before use; ShowMenu opens it below the button and
// gives the chosen command.
#include <plat/export.h>
#include <plat/ui/popup_menu.h>

#include <QPushButton>

#include <functional>
#include <vector>

class PLAT_EXPORT CMenuButton : public QPushButton {
 public:
  explicit CMenuButton(QWidget* parent = nullptr);

  // The menu resource the button opens and its items.
  void SetMenu(int resourceId, std::vector<plat::ui::MenuItem> items);
  int GetMenuId() const { return menuId_; }
  std::vector<plat::ui::MenuItem>& Items() { return items_; }
  // Opens the menu under the button; the chosen command, 0 for none.
  int ShowMenu();
  // Called with the command chosen after a click on the button (0: none).
  std::function<void(int command)> onCommand;

 private:
  int menuId_ = 0;
  std::vector<plat::ui::MenuItem> items_;
};
