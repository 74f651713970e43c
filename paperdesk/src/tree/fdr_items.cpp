// The folder tree's items: one per folder under the two roots, each
// carrying its folder's number and an id its record keeps, the drop
// highlight, and the insertion of a list under its root.
#include <QBrush>
#include <QPalette>
#include <QTreeWidgetItem>

#include "fdr_items.h"
#include "fdr_lists.h"
#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::RecordFile;

namespace {

// Two values ride on column 0 of an item: its folder's number, and an id that is the key into
// items_. A record keeps the id, not a pointer, so an id whose item is gone misses in the map and
// yields no item.
constexpr int kFolderRole = Qt::UserRole;
constexpr int kItemIdRole = Qt::UserRole + 1;

}  // namespace

FolderTreeItems::FolderTreeItems(CPaperdeskFdrView& view, tree::FolderTreeWidget* widget)
    : view_(view), tree_(widget) {}

FolderTreeItems::~FolderTreeItems() = default;

// Null once Qt has deleted the widget, since tree_ is a QPointer.
tree::FolderTreeWidget* FolderTreeItems::widget() const { return tree_.data(); }

// --- items ------------------------------------------------------------------------------

FolderNo FolderTreeItems::folderOf(const QTreeWidgetItem* item) const {
  // No item reads as the Desktop root, so a caller that must tell the two apart has to test the
  // pointer first.
  return item ? FolderNo(item->data(0, kFolderRole).toUInt()) : kDesktopRoot;
}

QTreeWidgetItem* FolderTreeItems::itemOfRecord(const FolderRecord& record) const {
  const auto it = items_.find(record.treeItem());
  // Id 0 means that the record has no item; nextItemId_ starts at 1 to keep it free.
  return record.treeItem() != 0 && it != items_.end() ? it->second : nullptr;
}

QTreeWidgetItem* FolderTreeItems::itemOf(FolderNo folder) const {
  // The roots have no record to look up, so their own pointers answer for them.
  if (folder == kDesktopRoot) return desktopRoot_;
  if (folder == kSharedRoot) return sharedRoot_;
  const auto rec = view_.Lists().FindFolderInformation(folder);
  return rec ? itemOfRecord(*rec) : nullptr;
}

QTreeWidgetItem* FolderTreeItems::insertItem(QTreeWidgetItem* parent, const std::string& text, FolderNo folder,
                                             int image, int selectedImage) {
  // The item is filled in while it belongs to no tree, so setting its data, icon and flags raises
  // no itemChanged signal.
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
  item->setData(0, kFolderRole, uint32_t(folder));
  const uint32_t id = nextItemId_++;
  item->setData(0, kItemIdRole, id);
  item->setIcon(0, tree::folderIcon(image, selectedImage));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  items_[id] = item;
  if (parent) parent->addChild(item);
  else tree_->addTopLevelItem(item);
  return item;
}

namespace {
// The normal and selected pictures of a folder by its kind, level and state.
std::pair<int, int> imagesOf(const FolderRecord& r) {
  // The high half of a number tells the list: 0x10005 >> 16 is 1, a shared folder, while 0x0005
  // gives 0. A Desktop folder at level 0 therefore gets the plain pictures.
  const bool sharedTop = r.number() >> 16 == 1 && r.level() == 0;
  if (sharedTop)
    return r.available() ? std::pair{tree::ImageSharedFolder, tree::ImageOpenSharedFolder}
                         : std::pair{tree::ImageSharedFolderCrossed, tree::ImageSharedFolderCrossed};
  return r.available() ? std::pair{tree::ImageFolder, tree::ImageOpenFolder}
                       : std::pair{tree::ImageFolderCrossed, tree::ImageFolderCrossed};
}
}  // namespace

QTreeWidgetItem* FolderTreeItems::InsertFolderTreeItem(FolderRecord record, QTreeWidgetItem* parent) {
  if (!parent) return nullptr;
  const auto [normal, selected] = imagesOf(record);
  QTreeWidgetItem* item = insertItem(parent, record.name(), record.number(), normal, selected);
  // The id must reach the record before any child is inserted, because insertList finds a child's
  // parent through it.
  record.setTreeItem(item->data(0, kItemIdRole).toUInt());
  return item;
}

void FolderTreeItems::UpdateFolderTreeItemImage(FolderRecord record) {
  if (QTreeWidgetItem* item = itemOfRecord(record)) {
    const auto [normal, selected] = imagesOf(record);
    item->setIcon(0, tree::folderIcon(normal, selected));
  }
}

// Qt deletes children along with their item, so the whole branch is walked first and each pointer
// to it dropped from the highlight, the drag and items_. Records keep their old ids, which then
// find nothing.
void FolderTreeItems::forgetItems(QTreeWidgetItem* item) {
  if (item == dropItem_) dropItem_ = nullptr;
  view_.Drag().forget(item);
  for (int i = 0; i < item->childCount(); ++i) forgetItems(item->child(i));
  items_.erase(item->data(0, kItemIdRole).toUInt());
}

void FolderTreeItems::deleteItem(QTreeWidgetItem* item) {
  if (!item) return;
  forgetItems(item);
  if (item == desktopRoot_) desktopRoot_ = nullptr;
  if (item == sharedRoot_) sharedRoot_ = nullptr;
  // The destructor also takes the item out of its parent, which is what lets the loop in
  // DeleteChildTreeItems end.
  delete item;
}

void FolderTreeItems::DeleteChildTreeItems(QTreeWidgetItem* item) {
  if (!item) return;
  while (item->childCount() > 0) deleteItem(item->child(0));
}

void FolderTreeItems::clear() {
  dropItem_ = nullptr;
  view_.Drag().forget(nullptr);
  // nextItemId_ is not reset here, so new items don't take up the ids of those cleared.
  items_.clear();
  desktopRoot_ = sharedRoot_ = nullptr;
  tree_->clear();
  for (auto* list : {&view_.Lists().desktop(), &view_.Lists().shared()})
    for (RecordFile& r : *list)
      if (r.isOpen()) r.record().setTreeItem(0);
}

// --- building the tree -------------------------------------------------------------------

void FolderTreeItems::insertList(std::vector<RecordFile>& list, QTreeWidgetItem* root, bool rootExpanded,
                                 FolderNo select, QTreeWidgetItem** selected) {
  bool rootDone = false;
  // A parent has to stand before its children in the list. If it comes later, or was itself left
  // out, it has no item yet and the child is left out too.
  for (RecordFile& r : list) {
    if (!r.isOpen()) continue;
    FolderRecord rec = r.record();
    QTreeWidgetItem* parent = nullptr;
    std::optional<FolderRecord> parentRecord;
    if (rec.parent() == folderOf(root)) {
      parent = root;
    } else {
      parentRecord = view_.Lists().FindFolderInformation(rec.parent());
      parent = parentRecord ? itemOfRecord(*parentRecord) : nullptr;
    }
    // A record whose parent has no item (or is not of its list) is left out.
    if (!parent || (parentRecord && parentRecord->number() >> 16 != rec.number() >> 16)) {
      rec.setTreeItem(0);
      continue;
    }
    QTreeWidgetItem* item = InsertFolderTreeItem(rec, parent);
    if (parentRecord) {
      // Expansion is restored as a child goes in, so a folder that gets no child here is not
      // expanded.
      if (parentRecord->expanded()) parent->setExpanded(true);
    } else if (!rootDone) {
      rootDone = true;
      if (rootExpanded) root->setExpanded(true);
    }
    // Without a match the caller's pointer keeps the value it had.
    if (rec.number() == select && selected) *selected = item;
  }
}

// --- the drop highlight ----------------------------------------------------------------

QTreeWidgetItem* FolderTreeItems::itemAtScreen(int x, int y) const {
  QWidget* client = tree_->viewport();
  const QPoint at = client->mapFromGlobal(QPoint(x, y));
  // QRect's right() is left() + width - 1: in a client area 200 wide, x from 1 to 198 counts,
  // while 0 and 199 give no item.
  const QRect r = client->rect();
  // Strictly inside: the client rectangle's border is outside.
  if (at.x() <= r.left() || at.y() <= r.top() || at.x() >= r.right() || at.y() >= r.bottom()) return nullptr;
  return tree_->itemAt(at);
}

void FolderTreeItems::setDropHighlight(QTreeWidgetItem* item) {
  if (item == dropItem_) return;
  if (dropItem_) {
    // An empty brush gives the item back its default colours. This touches the old item, so it
    // must still be alive, which forgetItems ensures by clearing dropItem_ before a delete.
    dropItem_->setBackground(0, QBrush());
    dropItem_->setForeground(0, QBrush());
  }
  dropItem_ = item;
  if (item) {
    item->setBackground(0, tree_->palette().brush(QPalette::Highlight));
    item->setForeground(0, tree_->palette().brush(QPalette::HighlightedText));
  }
}

void FolderTreeItems::forgetDropOn(FolderNo folder) {
  // The highlighted item is read for its number, so this has to run before that item is deleted.
  if (dropItem_ && folderOf(dropItem_) == folder) dropItem_ = nullptr;
}

std::optional<FolderNo> FolderTreeItems::dropHighlighted() const {
  // Answered apart, as folderOf would turn a missing highlight into the Desktop root.
  if (!dropItem_) return std::nullopt;
  return folderOf(dropItem_);
}

}  // namespace paperdesk
