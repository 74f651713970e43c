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
  return uint32_t(list == 0 ? lists_->desktop().size() : list == 1 ? lists_->shared().size() : 0);
}

FolderNo CPaperdeskFdrView::GetFolderNoByIndex(uint32_t index, int list) {
  const List* l = list == 0 ? &lists_->desktop() : list == 1 ? &lists_->shared() : nullptr;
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
  const std::string path = lists_->recordPath(folder);
  plat::file::Times t;
  if (!status || !FindFolderInformation(folder) || plat::file::times(path, t) != plat::file::Status::Ok) return 0;
  status->created = t.created().tv_sec;
  status->modified = t.written.tv_sec;
  status->accessed = t.accessed.tv_sec;
  return 1;
}

uint32_t CPaperdeskFdrView::GetNumberOfSubFolders(FolderNo folder) {
  if (folder == kDesktopRoot) return uint32_t(lists_->desktop().size());
  if (folder == kSharedRoot) return uint32_t(lists_->shared().size());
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

int CPaperdeskFdrView::GetDropTargetFolder(FolderNo* folder, int x, int y) {
  QTreeWidgetItem* item = items_->itemAtScreen(x, y);
  const FolderNo f = item ? folderOf(item) : 0;
  uint8_t kind = 0;
  int readOnly = 1, available = 0;
  if (!item || f == CPaperdeskApp::current().GetCurrentFolderNo() || !GetFolderKind(f, &kind, &readOnly, &available) ||
      !available || (kind == 1 && readOnly)) {
    items_->setDropHighlight(nullptr);
    return 0;
  }
  items_->setDropHighlight(item);
  if (folder) *folder = f;
  return 1;
}

int CPaperdeskFdrView::GetFolderAtPoint(FolderNo* folder, int x, int y) {
  items_->setDropHighlight(nullptr);
  QTreeWidgetItem* item = items_->itemAtScreen(x, y);
  if (!item || folderOf(item) == CPaperdeskApp::current().GetCurrentFolderNo()) return 0;
  if (folder) *folder = folderOf(item);
  return 1;
}

}  // namespace paperdesk
