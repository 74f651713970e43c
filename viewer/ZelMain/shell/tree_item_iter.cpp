/*
 * Walks a tree widget without a stack: it keeps the current and the start item and finds each next
 * sibling through the parent, or through the tree for a top-level item. Start must come first;
 * before it and after the end, Next does nothing.
 */
#include "tree_item_iter.h"

#include <QTreeWidget>

namespace zelmain {

void CZelTreeItemIter::Start(QTreeWidgetItem* item) {
  if (!item && tree_) item = tree_->topLevelItem(0);
  current_ = start_ = item;
}

QTreeWidgetItem* CZelTreeItemIter::NextSibling(QTreeWidgetItem* item) const {
  // Past the last child, child() returns null, which Next takes as the sign to climb.
  if (QTreeWidgetItem* parent = item->parent()) return parent->child(parent->indexOfChild(item) + 1);
  return tree_ ? tree_->topLevelItem(tree_->indexOfTopLevelItem(item) + 1) : nullptr;
}

void CZelTreeItemIter::Next() {
  if (!current_) return;
  if (current_->childCount() > 0) {
    current_ = current_->child(0);
    return;
  }
  if (QTreeWidgetItem* s = NextSibling(current_)) {
    current_ = s;
    return;
  }
  QTreeWidgetItem* item = current_;
  while (!NextSibling(item)) {
    // Tested before climbing, so the walk does not leave through the start item's parent.
    if (item == start_) {
      current_ = nullptr;
      return;
    }
    item = item->parent();
    if (!item) {
      current_ = nullptr;
      return;
    }
    if (QTreeWidgetItem* s = NextSibling(item)) {
      current_ = s;
      return;
    }
  }
  current_ = nullptr;
}

}  // namespace zelmain
