/*
 * Opens a menu below the button at each click and passes the result of ShowMenu() to onCommand,
 * including the 0 that an empty menu gives.
 */
#include <vornmfcx/MenuButton.h>

CMenuButton::CMenuButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    const int command = ShowMenu();
    if (onCommand) onCommand(command);
  });
}

void CMenuButton::SetMenu(int resourceId, std::vector<plat::ui::MenuItem> items) {
  menuId_ = resourceId;
  items_ = std::move(items);
}

int CMenuButton::ShowMenu() {
  if (items_.empty()) return 0;
  setDown(true);
  const int command = plat::ui::trackPopupMenu(this, items_, mapToGlobal(rect().bottomLeft()));
  setDown(false);
  return command;
}
