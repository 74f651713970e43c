/*
 * Fills a QTreeWidget from a flat list of names, numbers and parent numbers, and finds entries
 * again by number or text. The number sits in the item's user data and links the list to the tree.
 * Every lookup goes through one recursive search that starts at a given item, usually the first
 * top-level one. Parents must come before their children in the list.
 */
#include <prefs/setting_cfg.h>
#include <prefs/setting_tree.h>

#include <QTreeWidget>

#include <functional>

namespace prefs {

namespace {

// The level of `start` from it on, then the children of each, depth first.
QTreeWidgetItem* search(QTreeWidgetItem* start, const std::function<bool(QTreeWidgetItem*)>& match) {
  if (!start) return nullptr;
  QTreeWidgetItem* parent = start->parent();
  QTreeWidget* tree = start->treeWidget();
  const int count = parent ? parent->childCount() : tree->topLevelItemCount();
  const int from = parent ? parent->indexOfChild(start) : tree->indexOfTopLevelItem(start);
  auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
  // The whole level is tested before any children: with A holding A1 and B beside A, the order is
  // A, B, A1. Siblings before the start are not visited.
  for (int i = from; i < count; ++i)
    if (match(at(i))) return at(i);
  for (int i = from; i < count; ++i)
    if (at(i)->childCount() > 0)
      if (QTreeWidgetItem* found = search(at(i)->child(0), match)) return found;
  return nullptr;
}

}  // namespace

// The -1 stands for no item; an item whose data was never set reads as 0.
int CSettingTree::Data(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }

QTreeWidgetItem* CSettingTree::First() const { return tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr; }

QTreeWidgetItem* CSettingTree::InsertEntry(QTreeWidgetItem* parent, const std::string& text, int data) {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
  item->setData(0, Qt::UserRole, data);
  if (parent)
    parent->addChild(item);
  else
    tree_->addTopLevelItem(item);
  tree_->setCurrentItem(item);
  return item;
}

QTreeWidgetItem* CSettingTree::FindByData(QTreeWidgetItem* start, int data) const {
  return search(start, [data](QTreeWidgetItem* i) { return Data(i) == data; });
}

QTreeWidgetItem* CSettingTree::FindByText(QTreeWidgetItem* start, const std::string& text) const {
  const QString wanted = QString::fromStdString(text);
  return search(start, [&wanted](QTreeWidgetItem* i) { return i->text(0) == wanted; });
}

void CSettingTree::InsertEntries(const ItemTree& items) {
  for (size_t i = 0; i < items.Count(); ++i) {
    // A parent not found in the tree puts the entry at the top level. InsertEntry makes the entry
    // current while its number is still -1, so a handler of that change does not see the real
    // number yet.
    QTreeWidgetItem* entry = InsertEntry(FindByData(First(), items.parent[i]), items.name[i], -1);
    entry->setData(0, Qt::UserRole, items.number[i]);
  }
  if (QTreeWidgetItem* first = First()) {
    tree_->setCurrentItem(first);
    first->setExpanded(true);
  }
}

void CSettingTree::RemoveEntries(const ItemTree& items) {
  // Deleting an item deletes its children too. A child listed later is then not found, and
  // deleting null does nothing.
  for (size_t i = 0; i < items.Count(); ++i) delete FindByData(First(), items.number[i]);
}

int CSettingTree::SelectByText(const std::string& text) {
  QTreeWidgetItem* found = FindByText(First(), text);
  if (!found) return 0;
  tree_->setCurrentItem(found);
  return 1;
}

}  // namespace prefs
