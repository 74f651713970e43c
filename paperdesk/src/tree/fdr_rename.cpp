// Renaming folders: the name check among siblings, RenameFolder (a Desktop
// or shared top folder's name is only local; a shared sub-folder's name is
// its directory's, renamed with it), the in-place label edit and the
// rename's undo record.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>

#include <QPointer>
#include <QTimer>

#include "fdr_texts.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;

namespace {

std::string joined(const std::string& first, const std::string& name, const std::string& last) {
  return first + (first.empty() ? "" : " ") + name + last;
}

}  // namespace

void CPaperdeskFdrView::showNameTaken(const std::string& name) {
  plat::ui::messageBox(items_->widget()->window(), joined(texts_->nameExist1, name, texts_->nameExist2),
                       tree::app().settings().caption, plat::ui::mb::Ok | plat::ui::mb::IconError);
}

void CPaperdeskFdrView::showRenameFailed(const std::string& name) {
  plat::ui::messageBox(items_->widget()->window(), joined(texts_->nameError1, name, texts_->nameError2),
                       tree::app().settings().caption, plat::ui::mb::Ok | plat::ui::mb::IconError);
}

int CPaperdeskFdrView::CheckFolderName(const std::string& name, FolderNo parent, FolderNo except) {
  if (!nameCheck_) return 1;
  if (!tree::kindOf(parent)) return 1;
  const List* list = nullptr;
  size_t from = 0, to = 0;
  uint32_t level = 0;
  if (IsUserFolder(parent)) {
    list = &listOf(parent);
    const size_t i = FolderLists::indexIn(*list, parent);
    if (i == list->size()) return 1;
    from = i + 1;
    to = FolderLists::subtreeEnd(*list, i);
    level = (*list)[i].record().level() + 1;
  } else {
    list = parent == kDesktopRoot ? &lists_->desktop() : &lists_->shared();
    to = list->size();
  }
  for (size_t j = from; j < to; ++j) {
    const tree::RecordFile& r = (*list)[j];
    if (!r.isOpen()) continue;
    const FolderRecord rec = r.record();
    if (rec.level() == level && rec.number() != except && rec.name() == name) return 0;
  }
  return 1;
}

int CPaperdeskFdrView::RenameFolder(FolderNo folder, const std::string& name, int check, int keepUndo) {
  trace("RenameFolder");
  auto rec = IsUserFolder(folder) ? lists_->FindFolderInformation(folder) : std::nullopt;
  if (!rec || name.empty()) return 0;
  // A shared top folder's name is only local: it may be renamed on a read-only share.
  const bool localName = folder >> 16 == 0 || rec->level() == 0;
  if ((rec->readOnly() && !localName) || !rec->available()) return 0;
  if (check && !CheckFolderName(name, rec->parent(), folder)) {
    showNameTaken(rec->name());
    return 0;
  }
  const std::string oldName = rec->name();
  if (localName) {
    if (keepUndo) undo_->leaveRename(folder, oldName);
    rec->setName(name);
  } else {
    int unusable = 0;
    if (!shares_->RenameShareFolderDirectory(folder, name, &unusable)) {
      if (unusable) showNameTaken(oldName);
      else showRenameFailed(oldName);
      return 0;
    }
    if (keepUndo) undo_->leaveRename(folder, oldName);
  }
  if (QTreeWidgetItem* item = items_->itemOfRecord(*rec)) item->setText(0, QString::fromStdString(rec->name()));
  return 1;
}

int CPaperdeskFdrView::RenameSelectedFolder() {
  QTreeWidgetItem* item = items_->widget()->currentItem();
  if (!item || folderOf(item) == kDesktopRoot) return 0;
  items_->widget()->editLabel(item);
  return 1;
}

bool CPaperdeskFdrView::onBeginLabelEdit(QTreeWidgetItem* item) {
  const FolderNo folder = folderOf(item);
  const auto rec = IsUserFolder(folder) ? lists_->FindFolderInformation(folder) : std::nullopt;
  if (!rec) return false;
  uint8_t kind = 0;
  int readOnly = 1, available = 0;
  GetFolderKind(folder, &kind, &readOnly, &available);
  if (kind == 1 && rec->level() == 0) readOnly = 0;
  if (readOnly || !available) return false;
  tree::app().DestroyAcceleratorTable();
  return true;
}

void CPaperdeskFdrView::onEndLabelEdit(QTreeWidgetItem* item, const std::optional<std::string>& text) {
  CPaperdeskApp& a = tree::app();
  a.CreateAcceleratorTable();
  if (!text) return;
  const FolderNo folder = folderOf(item);
  auto rec = lists_->FindFolderInformation(folder);
  if (!rec) return;
  bool reopen = text->empty();
  if (!text->empty() && *text != rec->name()) {
    if (!CheckFolderName(*text, rec->parent(), 0)) {
      showNameTaken(rec->name());
      reopen = true;
    } else {
      RenameFolder(folder, *text, 0, 1);
    }
  }
  item->setText(0, QString::fromStdString(rec->name()));
  if (reopen) {
    // Once the closed editor is gone, on the folder's item as it is then.
    QTimer::singleShot(0, items_->widget(), [this, folder] {
      if (QTreeWidgetItem* again = itemOf(folder)) items_->widget()->editLabel(again);
    });
  }
}

}  // namespace paperdesk
