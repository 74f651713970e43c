// Win32 menu operations on Qt menus.  A sub-menu is owned by the menu
// that holds it (its parent), so removing the item deletes it.
#include <plat/ui/menu.h>

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "item_menu.h"

namespace plat::ui {

namespace {

constexpr const char* kDataProperty = "plat.ui.itemData";

QAction* actionAt(const QMenu* menu, int position) {
  if (!menu || position < 0) return nullptr;
  const QList<QAction*> actions = menu->actions();
  return position < actions.size() ? actions[position] : nullptr;
}

// The holder and position of the first command item numbered `command`.
bool findCommand(const QMenu* menu, int command, QMenu** holder, int* position) {
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (!actions[i]->menu() && !actions[i]->isSeparator() && commandOf(actions[i]) == command) {
      *holder = const_cast<QMenu*>(menu);
      *position = i;
      return true;
    }
  }
  for (QAction* a : actions) {
    if (QMenu* sub = a->menu(); sub && findCommand(sub, command, holder, position)) return true;
  }
  return false;
}

// A new action for the item, its sub-menu built as a child of `parent`.
QAction* makeItem(QMenu* parent, const MenuItem& item) {
  if (item.command == 0 && item.text.empty() && item.items.empty()) {
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
  }
  QAction* action;
  const QString text = QString::fromStdString(item.text);
  if (!item.items.empty()) {
    auto* sub = new ItemMenu(text, parent);
    for (const MenuItem& child : item.items) sub->addAction(makeItem(sub, child));
    action = sub->menuAction();
  } else {
    action = new QAction(text, parent);
    action->setData(item.command);
    if (item.checked) setCheckMark(action, true);
  }
  action->setEnabled(item.enabled);
  if (item.radio && !action->menu()) setRadioMark(action, item.checked);
  if (item.data) action->setProperty(kDataProperty, QVariant::fromValue<qlonglong>(item.data));
  if (item.ownerDraw && !action->menu()) markOwnerDrawn(action);
  if (item.icon) action->setIcon(QIcon(QPixmap::fromImage(icons::image(item.icon))));
  return action;
}

// The item leaves the menu at once and is deleted on the next turn of the
// event loop: a command chosen from a menu may reshape the menu it came
// from, and Qt still works on the chosen item and its menu after the
// command returns.
void discard(QMenu* menu, QAction* action) {
  menu->removeAction(action);
  if (QMenu* sub = action->menu(); sub && sub->parent() == menu) {
    sub->hide();
    sub->deleteLater();
  } else if (action->parent() == menu) {
    action->deleteLater();
  }
}

}  // namespace

int64_t itemDataOf(const QAction* action) { return action ? action->property(kDataProperty).toLongLong() : 0; }

void setCheckMark(QAction* action, bool on) {
  static constexpr const char* kToggle = "plat.ui.toggle";
  if (action->actionGroup()) {  // a radio item keeps its dot
    action->setChecked(on);
    return;
  }
  if (on) action->setProperty(kToggle, true);
  const bool toggle = action->property(kToggle).toBool();
  if (action->isCheckable() != toggle) action->setCheckable(toggle);
  if (toggle && action->isChecked() != on) action->setChecked(on);
}

// Qt draws a dot for the items of an exclusive group.
void setRadioMark(QAction* action, bool on) {
  action->setCheckable(true);
  if (!action->actionGroup()) {
    // One group per item: the dot's look, while the items stay the
    // program's to check.
    auto* group = new QActionGroup(action);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group->addAction(action);
  }
  action->setChecked(on);
}

void fillMenuBar(QMenuBar* bar, const std::vector<MenuItem>& menus) {
  for (QAction* a : bar->actions()) {
    bar->removeAction(a);
    if (a->menu() && a->menu()->parent() == bar) delete a->menu();
  }
  for (const MenuItem& m : menus) {
    auto* menu = new ItemMenu(QString::fromStdString(m.text), bar);
    for (const MenuItem& item : m.items) menu->addAction(makeItem(menu, item));
    menu->menuAction()->setEnabled(m.enabled);
    bar->addMenu(menu);
  }
}

QMenu* menuBarMenu(const QMenuBar* bar, int position) {
  if (!bar || position < 0) return nullptr;
  const QList<QAction*> actions = bar->actions();
  return position < actions.size() ? actions[position]->menu() : nullptr;
}

int menuBarCount(const QMenuBar* bar) { return bar ? static_cast<int>(bar->actions().size()) : 0; }

int menuItemCount(const QMenu* menu) { return menu ? static_cast<int>(menu->actions().size()) : 0; }

int menuItemPosition(const QMenu* menu, int item, By by, QMenu** holder) {
  if (!menu) return -1;
  QMenu* in = const_cast<QMenu*>(menu);
  int position = -1;
  if (by == By::Position) {
    position = actionAt(menu, item) ? item : -1;
  } else if (!findCommand(menu, item, &in, &position)) {
    position = -1;
  }
  if (holder) *holder = position >= 0 ? in : nullptr;
  return position;
}

QAction* findMenuItem(const QMenu* menu, int item, By by) {
  QMenu* holder = nullptr;
  int position = menuItemPosition(menu, item, by, &holder);
  return position >= 0 ? actionAt(holder, position) : nullptr;
}

int menuItemCommand(const QMenu* menu, int position) {
  QAction* a = actionAt(menu, position);
  if (!a || a->menu()) return -1;
  return a->isSeparator() ? 0 : commandOf(a);
}

QMenu* subMenuAt(const QMenu* menu, int position) {
  QAction* a = actionAt(menu, position);
  return a ? a->menu() : nullptr;
}

bool isSeparatorAt(const QMenu* menu, int position) {
  QAction* a = actionAt(menu, position);
  return a && a->isSeparator();
}

QAction* insertMenuItem(QMenu* menu, int position, const MenuItem& item) {
  if (!menu) return nullptr;
  QAction* action = makeItem(menu, item);
  menu->insertAction(actionAt(menu, position), action);
  return action;
}

bool modifyMenuItem(QMenu* menu, int item, By by, const MenuItem& replacement) {
  QMenu* holder = nullptr;
  int position = menuItemPosition(menu, item, by, &holder);
  if (position < 0) return false;
  QAction* old = actionAt(holder, position);
  QAction* fresh = makeItem(holder, replacement);
  holder->insertAction(old, fresh);
  discard(holder, old);
  return true;
}

bool removeMenuItem(QMenu* menu, int item, By by) {
  QMenu* holder = nullptr;
  int position = menuItemPosition(menu, item, by, &holder);
  if (position < 0) return false;
  discard(holder, actionAt(holder, position));
  return true;
}

void clearMenu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) discard(menu, a);
}

std::string menuItemText(const QMenu* menu, int item, By by) {
  QAction* a = findMenuItem(menu, item, by);
  return a ? a->text().toStdString() : std::string();
}

bool setMenuItemText(QMenu* menu, int item, By by, const std::string& text) {
  QAction* a = findMenuItem(menu, item, by);
  if (!a || a->isSeparator()) return false;
  a->setText(QString::fromStdString(text));
  return true;
}

bool enableMenuItem(QMenu* menu, int item, By by, bool enable) {
  QAction* a = findMenuItem(menu, item, by);
  if (!a) return false;
  a->setEnabled(enable);
  return true;
}

bool isMenuItemEnabled(const QMenu* menu, int item, By by) {
  QAction* a = findMenuItem(menu, item, by);
  return a && a->isEnabled();
}

bool checkMenuItem(QMenu* menu, int item, By by, bool check) {
  QAction* a = findMenuItem(menu, item, by);
  if (!a || a->isSeparator() || a->menu()) return false;
  setCheckMark(a, check);
  return true;
}

bool isMenuItemChecked(const QMenu* menu, int item, By by) {
  QAction* a = findMenuItem(menu, item, by);
  return a && a->isChecked();
}

bool checkMenuRadioItem(QMenu* menu, int first, int last, int check, By by) {
  QMenu* holder = menu;
  int from = first, to = last, on = check;
  if (by == By::Command) {
    from = menuItemPosition(menu, first, by, &holder);
    QMenu* other = nullptr;
    to = menuItemPosition(menu, last, by, &other);
    if (from < 0 || to < 0 || other != holder) return false;
    on = menuItemPosition(holder, check, by, &other);
    if (on < 0 || other != holder) return false;
  }
  if (from > to || !actionAt(holder, to) || on < from || on > to) return false;
  for (int i = from; i <= to; ++i) {
    QAction* a = actionAt(holder, i);
    if (!a->isSeparator() && !a->menu()) setRadioMark(a, i == on);
  }
  return true;
}

bool setMenuItemData(QMenu* menu, int item, By by, int64_t data) {
  QAction* a = findMenuItem(menu, item, by);
  if (!a) return false;
  a->setProperty(kDataProperty, QVariant::fromValue<qlonglong>(data));
  return true;
}

int64_t menuItemData(const QMenu* menu, int item, By by) {
  QAction* a = findMenuItem(menu, item, by);
  return a ? a->property(kDataProperty).toLongLong() : 0;
}

std::vector<QAction*> commandItems(const QMenu* menu) {
  std::vector<QAction*> out;
  if (!menu) return out;
  for (QAction* a : menu->actions()) {
    if (QMenu* sub = a->menu()) {
      std::vector<QAction*> inner = commandItems(sub);
      out.insert(out.end(), inner.begin(), inner.end());
    } else if (!a->isSeparator() && commandOf(a) != 0) {
      out.push_back(a);
    }
  }
  return out;
}

std::string plainItemText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') break;
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace plat::ui
