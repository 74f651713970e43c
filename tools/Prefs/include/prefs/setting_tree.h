#pragma once
// The main dialog's tree of setting groups: the [UserItem] entries of
// PREFS.CFG (and the [ServiceItem] entries in service mode) by name under
// their parents, each carrying its item id.
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace prefs {

struct ItemTree;

class CSettingTree {
 public:
  explicit CSettingTree(QTreeWidget* tree) : tree_(tree) {}

  // The text as the last child of `parent` (the root for none), selected.
  QTreeWidgetItem* InsertEntry(QTreeWidgetItem* parent, const std::string& text, int data);
  // The first entry with the data on the level of `start` and its later
  // siblings, else below each of them in turn.
  QTreeWidgetItem* FindByData(QTreeWidgetItem* start, int data) const;
  // Every entry of the tree in order under its parent; the first root entry
  // selected and expanded after.
  void InsertEntries(const ItemTree& items);
  void RemoveEntries(const ItemTree& items);
  // 1 when an entry has exactly this text (it is selected), else 0.
  int SelectByText(const std::string& text);
  static int Data(const QTreeWidgetItem* item);

 private:
  QTreeWidgetItem* FindByText(QTreeWidgetItem* start, const std::string& text) const;
  QTreeWidgetItem* First() const;
  QTreeWidget* tree_;
};

}  // namespace prefs
