#include <plat/ui/menu.h>
#include <plat/ui/popup_menu.h>

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "item_menu.h"

namespace plat::ui {

std::unique_ptr<QMenu> buildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent) {
  auto menu = std::make_unique<ItemMenu>(QString(), parent);
  for (const MenuItem& item : items) insertMenuItem(menu.get(), -1, item);
  return menu;
}

int commandOf(const QAction* action) { return action ? action->data().toInt() : 0; }

int trackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, std::optional<QPoint> at) {
  std::unique_ptr<QMenu> menu = buildPopupMenu(items, owner);
  QAction* chosen = menu->exec(at ? *at : QCursor::pos());
  return chosen && chosen->isEnabled() ? commandOf(chosen) : 0;
}

}  // namespace plat::ui
