// The folder questions the rest of the program asks the tree: kinds,
// names, paths, levels, stored view positions, the lists and sub-trees,
// and the folder under a screen point while documents are dragged.
#include <paperdesk/app.h>

#include <QBrush>
#include <QPalette>

#include "fdr_texts.h"
#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;

uint32_t CPaperdeskFdrView::GetNumberOfFolders(int list) {
  return uint32_t(list == 0 ? desktop_.size() : list == 1 ? shared_.size() : 0);
}

FolderNo CPaperdeskFdrView::GetFolderNoByIndex(uint32_t index, int list) {
  const List* l = list == 0 ? &desktop_ : list == 1 ? &shared_ : nullptr;
  if (!l || index >= l->size() || !(*l)[index].isOpen()) return 0;
  return (*l)[index].record().number();
}

int CPaperdeskFdrView::GetFolderKind(FolderNo folder, uint8_t* kind, int* readOnly, int* available) {
  const auto k = tree::kindOf(folder);
  if (!k) return 0;
  const auto rec = FindFolderInformation(folder);
  if (kind) *kind = *k == tree::FolderKind::Desktop ? 0 : 1;
  if (readOnly) *readOnly = *k == tree::FolderKind::Desktop ? 0 : (rec && !rec->readOnly() ? 0 : 1);
  if (available) *available = !IsUserFolder(folder) ? 1 : (rec && rec->available() ? 1 : 0);
  return 1;
}

int CPaperdeskFdrView::GetFolderKindName(FolderNo folder, std::string* name) {
  uint8_t kind = 0;
  int readOnly = 0;
  if (!name || !GetFolderKind(folder, &kind, &readOnly, nullptr)) return 0;
  if (kind == 0) *name = texts_->typeDesktopLocalFolderName;
  else *name = readOnly ? texts_->typeShareFolderName + " " + texts_->typeReadOnly : texts_->typeShareFolderName;
  return 1;
}

int CPaperdeskFdrView::GetFolderLevel(FolderNo folder, uint32_t* level) {
  if (!tree::kindOf(folder)) return 0;
  uint32_t v = 0;
  if (IsUserFolder(folder)) {
    const auto rec = FindFolderInformation(folder);
    if (!rec) return 0;
    v = rec->level() + 1;
  }
  if (level) *level = v;
  return 1;
}

int CPaperdeskFdrView::GetFolderName(FolderNo folder, std::string* name, int withPath) {
  if (!name || !tree::kindOf(folder)) return 0;
  const auto rootText = [&](FolderNo f) { return f >> 16 == 0 ? texts_->desktopName : texts_->shareTopName; };
  if (!IsUserFolder(folder)) {
    *name = rootText(folder);
    return 1;
  }
  auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  std::string out = rec->name();
  if (withPath) {
    // Ancestors by their parent numbers, as many as the list holds at most.
    const size_t bound = listOf(folder).size();
    for (size_t steps = 0; IsUserFolder(rec->parent()); ++steps) {
      rec = FindFolderInformation(rec->parent());
      if (!rec || steps >= bound) return 0;
      out = rec->name() + "\\" + out;
    }
    out = rootText(folder) + "\\" + out;
  }
  *name = out;
  return 1;
}

int CPaperdeskFdrView::GetFolderPath(FolderNo folder, std::string* path) {
  if (!path) return 0;
  if (folder == kDesktopRoot) {
    *path = tree::withSlash(CPaperdeskApp::current().desktopPath());
    return 1;
  }
  const auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  *path = tree::withSlash(rec->directory());
  return 1;
}

int CPaperdeskFdrView::GetFolderStatus(FolderNo folder, FolderFileStatus* status) {
  const std::string path = recordPath(folder);
  plat::file::Times t;
  if (!status || !FindFolderInformation(folder) || plat::file::times(path, t) != plat::file::Status::Ok) return 0;
  status->created = t.created().tv_sec;
  status->modified = t.written.tv_sec;
  status->accessed = t.accessed.tv_sec;
  return 1;
}

// Origin and extent: folder 0's in desktop.cfg (a set writes it), a user
// folder's in its record (values 0 and 1 the origin, 2 and 3 the extent).
int CPaperdeskFdrView::getViewValues(FolderNo folder, size_t first, int* x, int* y) {
  int32_t* const desk = first == 0 ? desktopOrigin_ : desktopExtent_;
  if (folder == kDesktopRoot) {
    if (x) *x = desk[0];
    if (y) *y = desk[1];
    return 1;
  }
  const auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  if (x) *x = rec->viewValue(first);
  if (y) *y = rec->viewValue(first + 1);
  return 1;
}

int CPaperdeskFdrView::setViewValues(FolderNo folder, size_t first, int x, int y) {
  int32_t* const desk = first == 0 ? desktopOrigin_ : desktopExtent_;
  if (folder == kDesktopRoot) {
    // The area sets both after every change of a tile; desktop.cfg is
    // written again only when they change (or its last write failed).
    if (desktopViewWritten_ && desk[0] == x && desk[1] == y) return 1;
    desk[0] = x;
    desk[1] = y;
    desktopViewWritten_ = WriteDesktopInformation() != 0;
    return 1;
  }
  auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  rec->setViewValue(first, x);
  rec->setViewValue(first + 1, y);
  return 1;
}

int CPaperdeskFdrView::GetFolderViewOrigin(FolderNo folder, int* x, int* y) { return getViewValues(folder, 0, x, y); }
int CPaperdeskFdrView::SetFolderViewOrigin(FolderNo folder, int x, int y) { return setViewValues(folder, 0, x, y); }
int CPaperdeskFdrView::GetFolderViewExtent(FolderNo folder, int* cx, int* cy) {
  return getViewValues(folder, 2, cx, cy);
}
int CPaperdeskFdrView::SetFolderViewExtent(FolderNo folder, int cx, int cy) {
  return setViewValues(folder, 2, cx, cy);
}

uint32_t CPaperdeskFdrView::GetNumberOfSubFolders(FolderNo folder) {
  if (folder == kDesktopRoot) return uint32_t(desktop_.size());
  if (folder == kSharedRoot) return uint32_t(shared_.size());
  if (!tree::kindOf(folder)) return 0;
  const List& list = listOf(folder);
  const size_t i = indexIn(list, folder);
  return i == list.size() ? 0 : uint32_t(subtreeEnd(list, i) - i - 1);
}

FolderNo CPaperdeskFdrView::GetSubFolderNo(FolderNo folder, uint32_t index) {
  if (!IsUserFolder(folder)) return GetFolderNoByIndex(index, folder == kDesktopRoot ? 0 : 1);
  if (!tree::kindOf(folder)) return 0;
  const List& list = listOf(folder);
  const size_t i = indexIn(list, folder);
  if (i == list.size() || size_t(index) >= subtreeEnd(list, i) - i - 1) return 0;
  const tree::RecordFile& r = list[i + 1 + index];
  return r.isOpen() ? r.record().number() : 0;
}

FolderNo CPaperdeskFdrView::GetParentFolderNo(FolderNo folder) {
  const auto rec = IsUserFolder(folder) ? FindFolderInformation(folder) : std::nullopt;
  if (rec) return rec->parent();
  return folder >> 16 == 1 ? kSharedRoot : kDesktopRoot;
}

// --- the folder under a screen point ----------------------------------------------------------

QTreeWidgetItem* CPaperdeskFdrView::itemAtScreen(int x, int y) const {
  QWidget* client = tree_->viewport();
  const QPoint at = client->mapFromGlobal(QPoint(x, y));
  const QRect r = client->rect();
  // Strictly inside: the client rectangle's border is outside.
  if (at.x() <= r.left() || at.y() <= r.top() || at.x() >= r.right() || at.y() >= r.bottom()) return nullptr;
  return tree_->itemAt(at);
}

void CPaperdeskFdrView::setDropHighlight(QTreeWidgetItem* item) {
  if (item == dropItem_) return;
  if (dropItem_) {
    dropItem_->setBackground(0, QBrush());
    dropItem_->setForeground(0, QBrush());
  }
  dropItem_ = item;
  if (item) {
    item->setBackground(0, tree_->palette().brush(QPalette::Highlight));
    item->setForeground(0, tree_->palette().brush(QPalette::HighlightedText));
  }
}

std::optional<FolderNo> CPaperdeskFdrView::dropHighlighted() const {
  if (!dropItem_) return std::nullopt;
  return folderOf(dropItem_);
}

int CPaperdeskFdrView::GetDropTargetFolder(FolderNo* folder, int x, int y) {
  QTreeWidgetItem* item = itemAtScreen(x, y);
  const FolderNo f = item ? folderOf(item) : 0;
  uint8_t kind = 0;
  int readOnly = 1, available = 0;
  if (!item || f == CPaperdeskApp::current().GetCurrentFolderNo() || !GetFolderKind(f, &kind, &readOnly, &available) ||
      !available || (kind == 1 && readOnly)) {
    setDropHighlight(nullptr);
    return 0;
  }
  setDropHighlight(item);
  if (folder) *folder = f;
  return 1;
}

int CPaperdeskFdrView::GetFolderAtPoint(FolderNo* folder, int x, int y) {
  setDropHighlight(nullptr);
  QTreeWidgetItem* item = itemAtScreen(x, y);
  if (!item || folderOf(item) == CPaperdeskApp::current().GetCurrentFolderNo()) return 0;
  if (folder) *folder = folderOf(item);
  return 1;
}

}  // namespace paperdesk
