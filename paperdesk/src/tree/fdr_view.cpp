// The folder tree view: its texts, the start (lists read, the stored folder
// made current) and the end (records closed, shared sub-folder records
// deleted), the tree's items and the notifications of the Qt tree.
#include <paperdesk/app.h>
#include <paperdesk/folder_tree.h>
#include <paperdesk/ui_text_table.h>
#include <plat/ui/message_box.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "fdr_texts.h"
#include "fdr_view.h"
#include "folder_documents.h"
#include "folder_property_dlg.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::FolderTreeWidget;
using tree::RecordFile;

namespace {

constexpr int kFolderRole = Qt::UserRole;
constexpr int kItemIdRole = Qt::UserRole + 1;

}  // namespace

CPaperdeskFdrView::CPaperdeskFdrView(QWidget* parent)
    : documents_(tree::makeStoreFolderDocuments()), texts_(std::make_unique<Texts>()) {
  CPaperdeskApp& a = tree::app();
  a.SetSplashMessage(1);
  texts_->load();
  nameCheck_ = texts_->folderNameCheck == "1";
  a.SetSplashMessage(2);
  desktopFolder_ = tree::withSlash(a.desktopPath());
  sharedOn_ = (a.settings().expandFunction & 2) != 0;
  // Every record stays open with its share mode for the whole run.
  plat::file::raiseOpenFileLimit();
  loadDesktopList();
  if (sharedOn_) {
    sharedExpanded_ = ReadShareExpandState() != 0;
    if (ReadNumberOfShareTopFolders() > 0) BuildShareFolderList({});
    loadSharedList(true);
  }
  FolderNo last = ReadDesktopLastFolderNo();
  if (last >> 16 != 0) last = kDesktopRoot;
  a.SetCurrentSelection(1, last, 0);
  a.SetSplashMessage(3);

  tree_ = new FolderTreeWidget(parent);
  QObject::connect(tree_, &QTreeWidget::currentItemChanged,
                   [this](QTreeWidgetItem* item, QTreeWidgetItem*) { onSelectionChanged(item); });
  QObject::connect(tree_, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) { onExpanded(item, true); });
  QObject::connect(tree_, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) { onExpanded(item, false); });
  tree_->on.keyDown = [this](int key) { return onKeyDown(key); };
  tree_->on.keyUp = [this](int key) { onKeyUp(key); };
  tree_->on.rightButton = [] { tree::app().TrackPopupMenu(0); };
  tree_->on.focusIn = [this] { onFocusIn(); };
  tree_->on.beginEdit = [this](QTreeWidgetItem* item) { return onBeginLabelEdit(item); };
  tree_->on.endEdit = [this](QTreeWidgetItem* item, const std::optional<std::string>& text) {
    onEndLabelEdit(item, text);
  };
  tree_->on.beginDrag = [this](QTreeWidgetItem* item) {
    // Folders are dragged from the second major version on; the roots never.
    if (tree::app().settings().majorVer < 2 || !IsUserFolder(folderOf(item))) return false;
    beginDrag(item);
    return true;
  };
  tree_->on.dragMove = [this](QPoint at, bool copy) { dragMove(at, copy); };
  tree_->on.dragEnd = [this](QPoint at, bool copy) { dragEnd(at, copy); };
  OnInitialUpdate();
}

CPaperdeskFdrView::~CPaperdeskFdrView() {
  property_.reset();
  // A pending folder record names this tree's folders and lists.
  CancelFolderUndo();
  if (tree_) {
    tree_->on = {};
    QObject::disconnect(tree_, nullptr, nullptr, nullptr);
  }
  closeDesktopList();
  if (sharedOn_) CloseShareFolderList();
  delete tree_.data();
}

QWidget* CPaperdeskFdrView::widget() { return tree_.data(); }
tree::FolderTreeWidget* CPaperdeskFdrView::treeWidget() const { return tree_.data(); }

void CPaperdeskFdrView::trace(const char* method) const {
  if (tree::app().settings().debugMode == 2) tree::app().WriteLog(std::string("CPaperdeskFdrView::") + method + "()", "");
}

// --- items ------------------------------------------------------------------------------

FolderNo CPaperdeskFdrView::folderOf(const QTreeWidgetItem* item) const {
  return item ? FolderNo(item->data(0, kFolderRole).toUInt()) : kDesktopRoot;
}

QTreeWidgetItem* CPaperdeskFdrView::itemOfRecord(const FolderRecord& record) const {
  const auto it = items_.find(record.treeItem());
  return record.treeItem() != 0 && it != items_.end() ? it->second : nullptr;
}

QTreeWidgetItem* CPaperdeskFdrView::itemOf(FolderNo folder) const {
  if (folder == kDesktopRoot) return desktopRoot_;
  if (folder == kSharedRoot) return sharedRoot_;
  auto* self = const_cast<CPaperdeskFdrView*>(this);
  const auto rec = self->FindFolderInformation(folder);
  return rec ? itemOfRecord(*rec) : nullptr;
}

QTreeWidgetItem* CPaperdeskFdrView::insertItem(QTreeWidgetItem* parent, const std::string& text, FolderNo folder,
                                               int image, int selectedImage) {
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
  const bool sharedTop = r.number() >> 16 == 1 && r.level() == 0;
  if (sharedTop)
    return r.available() ? std::pair{tree::ImageSharedFolder, tree::ImageOpenSharedFolder}
                         : std::pair{tree::ImageSharedFolderCrossed, tree::ImageSharedFolderCrossed};
  return r.available() ? std::pair{tree::ImageFolder, tree::ImageOpenFolder}
                       : std::pair{tree::ImageFolderCrossed, tree::ImageFolderCrossed};
}
}  // namespace

QTreeWidgetItem* CPaperdeskFdrView::InsertFolderTreeItem(FolderRecord record, QTreeWidgetItem* parent) {
  if (!parent) return nullptr;
  const auto [normal, selected] = imagesOf(record);
  QTreeWidgetItem* item = insertItem(parent, record.name(), record.number(), normal, selected);
  record.setTreeItem(item->data(0, kItemIdRole).toUInt());
  return item;
}

void CPaperdeskFdrView::UpdateFolderTreeItemImage(FolderRecord record) {
  if (QTreeWidgetItem* item = itemOfRecord(record)) {
    const auto [normal, selected] = imagesOf(record);
    item->setIcon(0, tree::folderIcon(normal, selected));
  }
}

void CPaperdeskFdrView::forgetItems(QTreeWidgetItem* item) {
  if (item == dropItem_) dropItem_ = nullptr;
  if (item == dragItem_) dragItem_ = nullptr;
  for (int i = 0; i < item->childCount(); ++i) forgetItems(item->child(i));
  items_.erase(item->data(0, kItemIdRole).toUInt());
}

void CPaperdeskFdrView::deleteItem(QTreeWidgetItem* item) {
  if (!item) return;
  forgetItems(item);
  if (item == desktopRoot_) desktopRoot_ = nullptr;
  if (item == sharedRoot_) sharedRoot_ = nullptr;
  delete item;
}

void CPaperdeskFdrView::DeleteChildTreeItems(QTreeWidgetItem* item) {
  if (!item) return;
  while (item->childCount() > 0) deleteItem(item->child(0));
}

// --- building the tree -------------------------------------------------------------------

void CPaperdeskFdrView::insertList(List& list, QTreeWidgetItem* root, bool rootExpanded, FolderNo select,
                                   QTreeWidgetItem** selected) {
  bool rootDone = false;
  for (RecordFile& r : list) {
    if (!r.isOpen()) continue;
    FolderRecord rec = r.record();
    QTreeWidgetItem* parent = nullptr;
    std::optional<FolderRecord> parentRecord;
    if (rec.parent() == folderOf(root)) {
      parent = root;
    } else {
      parentRecord = FindFolderInformation(rec.parent());
      parent = parentRecord ? itemOfRecord(*parentRecord) : nullptr;
    }
    // A record whose parent has no item (or is not of its list) is left out.
    if (!parent || (parentRecord && parentRecord->number() >> 16 != rec.number() >> 16)) {
      rec.setTreeItem(0);
      continue;
    }
    QTreeWidgetItem* item = InsertFolderTreeItem(rec, parent);
    if (parentRecord) {
      if (parentRecord->expanded()) parent->setExpanded(true);
    } else if (!rootDone) {
      rootDone = true;
      if (rootExpanded) root->setExpanded(true);
    }
    if (rec.number() == select && selected) *selected = item;
  }
}

int CPaperdeskFdrView::OnInitialUpdate() {
  tree::app().SetSplashMessage(2);
  rebuilding_ = true;
  desktopRoot_ = insertItem(nullptr, texts_->desktopName, kDesktopRoot, tree::ImageComputer, tree::ImageComputer);
  QTreeWidgetItem* selected = nullptr;
  const FolderNo current = tree::app().GetCurrentFolderNo();
  insertList(desktop_, desktopRoot_, desktopExpanded_, current, &selected);
  if (sharedOn_) {
    sharedRoot_ =
        insertItem(nullptr, texts_->shareTopName, kSharedRoot, tree::ImageLinkedComputers, tree::ImageLinkedComputers);
    insertList(shared_, sharedRoot_, sharedExpanded_, current, &selected);
  }
  if (!selected) selected = current == kSharedRoot && sharedRoot_ ? sharedRoot_ : desktopRoot_;
  tree_->setCurrentItem(selected);
  rebuilding_ = false;
  tree::app().SetSplashMessage(3);
  return desktopRoot_ && (!sharedOn_ || sharedRoot_) ? 1 : 0;
}

// --- notifications ---------------------------------------------------------------------

void CPaperdeskFdrView::onSelectionChanged(QTreeWidgetItem* item) {
  if (rebuilding_ || !item) return;
  CPaperdeskApp& a = tree::app();
  const FolderNo folder = folderOf(item);
  // The folder already open stays; the one the last session left current
  // is the selection before any folder opened, and opens now.
  if (a.folderOpened() && a.GetCurrentSelectionKind() == 1 && a.GetCurrentFolderNo() == folder) return;
  a.SetCurrentSelection(1, folder, 0);
  WriteDesktopInformation();
  if (sharedOn_) WriteShareFolderLists();
}

void CPaperdeskFdrView::onExpanded(QTreeWidgetItem* item, bool expanded) {
  if (rebuilding_ || !item) return;
  const FolderNo folder = folderOf(item);
  if (folder == kDesktopRoot) {
    desktopExpanded_ = expanded;
    WriteDesktopInformation();
  } else if (folder == kSharedRoot) {
    sharedExpanded_ = expanded;
    WriteShareFolderLists();
  } else if (auto rec = FindFolderInformation(folder)) {
    rec->setExpanded(expanded);
  }
}

void CPaperdeskFdrView::onFocusIn() {
  if (QTreeWidgetItem* item = tree_->currentItem()) tree::app().SetCurrentSelection(1, folderOf(item), 0);
}

bool CPaperdeskFdrView::onKeyDown(int key) {
  CPaperdeskApp& a = tree::app();
  bool consumed = false;
  if (key == Qt::Key_Menu) {
    a.TrackPopupMenu(0);
    consumed = true;
  } else if (key == Qt::Key_Control && dragItem_) {
    dragMove(dragPoint_, true);
  } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    a.SetFocusDocumentView();
    consumed = true;
  } else if (QTreeWidgetItem* item = tree_->currentItem()) {
    a.SetCurrentSelection(1, folderOf(item), 0);
  }
  WriteDesktopInformation();
  return consumed;
}

bool CPaperdeskFdrView::PreTranslateMessage(QObject*, QEvent* event) {
  if (!tree_ || event->type() != QEvent::KeyPress || !tree_->labelEditor()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  return tree_->endLabelEdit(key != Qt::Key_Escape);
}

void CPaperdeskFdrView::onKeyUp(int key) {
  if (key == Qt::Key_Control && dragItem_) dragMove(dragPoint_, false);
  if (key == Qt::Key_Escape) tree::app().FreeOfClipboardInformation(false, true);
}

// --- selection ------------------------------------------------------------------------------

int CPaperdeskFdrView::SelectFolder(FolderNo folder) {
  QTreeWidgetItem* item = itemOf(folder);
  if (!item) return 0;
  if (tree_->currentItem() == item) {
    // Already selected: the folder is made current all the same.
    onSelectionChanged(item);
  } else {
    tree_->setCurrentItem(item);
  }
  return 1;
}

void CPaperdeskFdrView::setFolderDocuments(std::unique_ptr<tree::FolderDocuments> documents) {
  documents_ = std::move(documents);
}

int CPaperdeskFdrView::UpdateShareFolder() {
  RefreshShareFolders();
  return 1;
}

}  // namespace paperdesk

namespace paperdesk {

std::unique_ptr<FolderTreePane> makeFolderTree(QWidget* parent) { return std::make_unique<CPaperdeskFdrView>(parent); }

}  // namespace paperdesk

namespace paperdesk {

int CPaperdeskFdrView::OpenFolderProperty(FolderNo folder) {
  trace("OpenFolderProperty");
  if (!IsUserFolder(folder)) return 0;
  property_.reset();
  property_ = std::make_unique<CFolderPropertyDlg>(tree_->window());
  if (!property_->Create(folder)) {
    property_.reset();
    return 0;
  }
  return 1;
}

}  // namespace paperdesk
