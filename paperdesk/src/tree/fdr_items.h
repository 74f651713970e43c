#pragma once
// The folder tree's items: the Qt tree widget, its two roots, the item of
// each folder (a record keeps its item's id), the drop highlight, and the
// insertion of a whole list under its root.
#include <paperdesk/types.h>

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "record_files.h"

class QTreeWidgetItem;

namespace paperdesk {

class CPaperdeskFdrView;

namespace tree {
class FolderTreeWidget;
}

class FolderTreeItems {
 public:
  FolderTreeItems(CPaperdeskFdrView& view, tree::FolderTreeWidget* widget);
  ~FolderTreeItems();

  tree::FolderTreeWidget* widget() const;
  QTreeWidgetItem*& desktopRoot() { return desktopRoot_; }
  QTreeWidgetItem*& sharedRoot() { return sharedRoot_; }
  // While set, the tree's notifications change nothing.
  bool& rebuilding() { return rebuilding_; }
  // The folder of a tree item, and the item of a folder (none without one).
  FolderNo folderOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* itemOf(FolderNo folder) const;
  QTreeWidgetItem* itemOfRecord(const tree::FolderRecord& record) const;

  QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, const std::string& text, FolderNo folder, int image,
                              int selectedImage);
  QTreeWidgetItem* InsertFolderTreeItem(tree::FolderRecord record, QTreeWidgetItem* parent);
  void UpdateFolderTreeItemImage(tree::FolderRecord record);
  void DeleteChildTreeItems(QTreeWidgetItem* item);
  void deleteItem(QTreeWidgetItem* item);
  // Every item gone, the records' item ids cleared.
  void clear();
  void insertList(std::vector<tree::RecordFile>& list, QTreeWidgetItem* root, bool rootExpanded, FolderNo select,
                  QTreeWidgetItem** selected);

  // The item strictly inside the client area at a screen point.
  QTreeWidgetItem* itemAtScreen(int x, int y) const;
  void setDropHighlight(QTreeWidgetItem* item);
  std::optional<FolderNo> dropHighlighted() const;
  // The highlight leaves a folder whose entry goes.
  void forgetDropOn(FolderNo folder);

 private:
  void forgetItems(QTreeWidgetItem* item);

  CPaperdeskFdrView& view_;
  // The widget belongs to the frame's splitter, which may delete it first.
  QPointer<tree::FolderTreeWidget> tree_;
  QTreeWidgetItem* desktopRoot_ = nullptr;
  QTreeWidgetItem* sharedRoot_ = nullptr;
  QTreeWidgetItem* dropItem_ = nullptr;
  bool rebuilding_ = false;
  uint32_t nextItemId_ = 1;
  std::unordered_map<uint32_t, QTreeWidgetItem*> items_;
};

}  // namespace paperdesk
