#pragma once
// A walk over the items of a tree widget in depth-first pre-order: an
// item, its children, then its next sibling.  Started at an item, the walk
// also covers the siblings that follow it and everything below them (it
// ends only when the climb back reaches the start item or the top), so it
// is a subtree walk only when started at the root; callers start it there.
class QTreeWidget;
class QTreeWidgetItem;

namespace zelmain {

class CZelTreeItemIter {
 public:
  explicit CZelTreeItemIter(QTreeWidget* tree) : tree_(tree) {}
  virtual ~CZelTreeItemIter() = default;

  // From the item, or from the first top-level item without one.
  void Start(QTreeWidgetItem* item = nullptr);
  int IsEnd() const { return current_ == nullptr ? 1 : 0; }
  void Next();
  QTreeWidgetItem* GetItem() const { return current_; }

 private:
  QTreeWidgetItem* NextSibling(QTreeWidgetItem* item) const;

  QTreeWidget* tree_;
  QTreeWidgetItem* current_ = nullptr;
  QTreeWidgetItem* start_ = nullptr;
};

}  // namespace zelmain
