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
#include "fdr_items.h"
#include "fdr_undo.h"
#include "folder_documents.h"
#include "folder_property_dlg.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::FolderTreeWidget;
using tree::RecordFile;

CPaperdeskFdrView::CPaperdeskFdrView(QWidget* parent)
    : documents_(tree::makeStoreFolderDocuments()), texts_(std::make_unique<Texts>()) {
  CPaperdeskApp& a = tree::app();
  a.SetSplashMessage(1);
  texts_->load();
  nameCheck_ = texts_->folderNameCheck == "1";
  a.SetSplashMessage(2);
  lists_ = std::make_unique<FolderLists>(*this, tree::withSlash(a.desktopPath()));
  drag_ = std::make_unique<FolderDrag>(*this);
  shares_ = std::make_unique<ShareFolders>(*this);
  undo_ = std::make_unique<FolderUndo>(*this);
  backup_ = std::make_unique<FolderBackup>(*this);
  sharedOn_ = (a.settings().expandFunction & 2) != 0;
  // Every record stays open with its share mode for the whole run.
  plat::file::raiseOpenFileLimit();
  lists_->loadDesktopList();
  if (sharedOn_) {
    lists_->sharedExpanded() = lists_->ReadShareExpandState() != 0;
    if (lists_->ReadNumberOfShareTopFolders() > 0) shares_->BuildShareFolderList({});
    lists_->loadSharedList(true);
  }
  FolderNo last = lists_->ReadDesktopLastFolderNo();
  if (last >> 16 != 0) last = kDesktopRoot;
  a.SetCurrentSelection(1, last, 0);
  a.SetSplashMessage(3);

  auto* widget = new FolderTreeWidget(parent);
  items_ = std::make_unique<FolderTreeItems>(*this, widget);
  QObject::connect(widget, &QTreeWidget::currentItemChanged,
                   [this](QTreeWidgetItem* item, QTreeWidgetItem*) { onSelectionChanged(item); });
  QObject::connect(widget, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) { onExpanded(item, true); });
  QObject::connect(widget, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) { onExpanded(item, false); });
  widget->on.keyDown = [this](int key) { return onKeyDown(key); };
  widget->on.keyUp = [this](int key) { onKeyUp(key); };
  widget->on.rightButton = [] { tree::app().TrackPopupMenu(0); };
  widget->on.focusIn = [this] { onFocusIn(); };
  widget->on.beginEdit = [this](QTreeWidgetItem* item) { return onBeginLabelEdit(item); };
  widget->on.endEdit = [this](QTreeWidgetItem* item, const std::optional<std::string>& text) {
    onEndLabelEdit(item, text);
  };
  widget->on.beginDrag = [this](QTreeWidgetItem* item) {
    // Folders are dragged from the second major version on; the roots never.
    if (tree::app().settings().majorVer < 2 || !IsUserFolder(folderOf(item))) return false;
    drag_->beginDrag(item);
    return true;
  };
  widget->on.dragMove = [this](QPoint at, bool copy) { drag_->dragMove(at, copy); };
  widget->on.dragEnd = [this](QPoint at, bool copy) { drag_->dragEnd(at, copy); };
  OnInitialUpdate();
}

CPaperdeskFdrView::~CPaperdeskFdrView() {
  property_.reset();
  // A pending folder record names this tree's folders and lists.
  undo_->CancelFolderUndo();
  if (FolderTreeWidget* widget = items_->widget()) {
    widget->on = {};
    QObject::disconnect(widget, nullptr, nullptr, nullptr);
  }
  lists_->closeDesktopList();
  if (sharedOn_) lists_->CloseShareFolderList();
  delete items_->widget();
}

QWidget* CPaperdeskFdrView::widget() { return items_->widget(); }

void CPaperdeskFdrView::trace(const char* method) const {
  if (tree::app().settings().debugMode == 2) tree::app().WriteLog(std::string("CPaperdeskFdrView::") + method + "()", "");
}

int CPaperdeskFdrView::OnInitialUpdate() {
  tree::app().SetSplashMessage(2);
  items_->rebuilding() = true;
  items_->desktopRoot() =
      items_->insertItem(nullptr, texts_->desktopName, kDesktopRoot, tree::ImageComputer, tree::ImageComputer);
  QTreeWidgetItem* selected = nullptr;
  const FolderNo current = tree::app().GetCurrentFolderNo();
  items_->insertList(lists_->desktop(), items_->desktopRoot(), lists_->desktopExpanded(), current, &selected);
  if (sharedOn_) {
    items_->sharedRoot() = items_->insertItem(nullptr, texts_->shareTopName, kSharedRoot, tree::ImageLinkedComputers,
                                              tree::ImageLinkedComputers);
    items_->insertList(lists_->shared(), items_->sharedRoot(), lists_->sharedExpanded(), current, &selected);
  }
  if (!selected)
    selected = current == kSharedRoot && items_->sharedRoot() ? items_->sharedRoot() : items_->desktopRoot();
  items_->widget()->setCurrentItem(selected);
  items_->rebuilding() = false;
  tree::app().SetSplashMessage(3);
  return items_->desktopRoot() && (!sharedOn_ || items_->sharedRoot()) ? 1 : 0;
}

// --- notifications ---------------------------------------------------------------------

void CPaperdeskFdrView::onSelectionChanged(QTreeWidgetItem* item) {
  if (items_->rebuilding() || !item) return;
  CPaperdeskApp& a = tree::app();
  const FolderNo folder = folderOf(item);
  // The folder already open stays; the one the last session left current
  // is the selection before any folder opened, and opens now.
  if (a.folderOpened() && a.GetCurrentSelectionKind() == 1 && a.GetCurrentFolderNo() == folder) return;
  a.SetCurrentSelection(1, folder, 0);
  lists_->WriteDesktopInformation();
  if (sharedOn_) lists_->WriteShareFolderLists();
}

void CPaperdeskFdrView::onExpanded(QTreeWidgetItem* item, bool expanded) {
  if (items_->rebuilding() || !item) return;
  const FolderNo folder = folderOf(item);
  if (folder == kDesktopRoot) {
    lists_->desktopExpanded() = expanded;
    lists_->WriteDesktopInformation();
  } else if (folder == kSharedRoot) {
    lists_->sharedExpanded() = expanded;
    lists_->WriteShareFolderLists();
  } else if (auto rec = lists_->FindFolderInformation(folder)) {
    rec->setExpanded(expanded);
  }
}

void CPaperdeskFdrView::onFocusIn() {
  if (QTreeWidgetItem* item = items_->widget()->currentItem()) tree::app().SetCurrentSelection(1, folderOf(item), 0);
}

bool CPaperdeskFdrView::onKeyDown(int key) {
  CPaperdeskApp& a = tree::app();
  bool consumed = false;
  if (key == Qt::Key_Menu) {
    a.TrackPopupMenu(0);
    consumed = true;
  } else if (key == Qt::Key_Control && drag_->draggedFolder()) {
    drag_->controlKey(true);
  } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    a.SetFocusDocumentView();
    consumed = true;
  } else if (QTreeWidgetItem* item = items_->widget()->currentItem()) {
    a.SetCurrentSelection(1, folderOf(item), 0);
  }
  lists_->WriteDesktopInformation();
  return consumed;
}

bool CPaperdeskFdrView::PreTranslateMessage(QObject*, QEvent* event) {
  if (!items_->widget() || event->type() != QEvent::KeyPress || !items_->widget()->labelEditor()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  return items_->widget()->endLabelEdit(key != Qt::Key_Escape);
}

void CPaperdeskFdrView::onKeyUp(int key) {
  if (key == Qt::Key_Control) drag_->controlKey(false);
  if (key == Qt::Key_Escape) tree::app().FreeOfClipboardInformation(false, true);
}

// --- selection ------------------------------------------------------------------------------

int CPaperdeskFdrView::SelectFolder(FolderNo folder) {
  QTreeWidgetItem* item = itemOf(folder);
  if (!item) return 0;
  if (items_->widget()->currentItem() == item) {
    // Already selected: the folder is made current all the same.
    onSelectionChanged(item);
  } else {
    items_->widget()->setCurrentItem(item);
  }
  return 1;
}

void CPaperdeskFdrView::setFolderDocuments(std::unique_ptr<tree::FolderDocuments> documents) {
  documents_ = std::move(documents);
}

int CPaperdeskFdrView::UpdateShareFolder() {
  shares_->RefreshShareFolders();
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
  property_ = std::make_unique<CFolderPropertyDlg>(items_->widget()->window());
  if (!property_->Create(folder)) {
    property_.reset();
    return 0;
  }
  return 1;
}

}  // namespace paperdesk
