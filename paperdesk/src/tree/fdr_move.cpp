// Folder drags inside the tree (move, with Control copy, onto the Shared
// root a new shared top folder for the folder's directory), the moves and
// copies themselves, and the folder half of the one pending undo record:
// a rename's, and a move's inside the Desktop list.
#include <paperdesk/app.h>
#include <paperdesk/drag_cursors.h>
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>

#include <QTreeWidgetItem>
#include <QWidget>

#include <algorithm>

#include "fdr_texts.h"
#include "fdr_view.h"
#include "folder_documents.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::RecordFile;

namespace {

// The pending record of a folder rename or a move inside the Desktop list.
struct FolderRenameUndo {
  FolderNo folder;
  std::string oldName;
};
struct FolderMoveUndo {
  std::vector<FolderNo> order;  // the Desktop list before the move
  FolderNo folder, oldParent;
  std::string oldName;
};

// The three cursors of a folder drag, the program's own.
QCursor dragCursor(CPaperdeskFdrView::Drop d) {
  return paperdesk::dragCursor(d == CPaperdeskFdrView::Drop::Copy   ? DragCursor::Copy
                               : d == CPaperdeskFdrView::Drop::Link ? DragCursor::Link
                                                                    : DragCursor::Move);
}

}  // namespace

// --- undo -------------------------------------------------------------------------------

void CPaperdeskFdrView::leaveUndo(uint32_t operation, void* data) {
  CPaperdeskApp& a = tree::app();
  a.CancelUndo();
  if (a.undo().valid && a.undo().kind == 0) CancelFolderUndo();  // no frame to ask
  UndoInformation& u = a.undo();
  u.valid = true;
  u.kind = 0;
  u.operation = operation;
  u.data = data;
}

void CPaperdeskFdrView::leaveRenameUndo(FolderNo folder, const std::string& oldName) {
  leaveUndo(0, new FolderRenameUndo{folder, oldName});
}

int CPaperdeskFdrView::CancelFolderUndo() {
  UndoInformation& u = tree::app().undo();
  if (!u.valid || u.kind != 0 || !u.data) return 0;
  if (u.operation == 0) delete static_cast<FolderRenameUndo*>(u.data);
  else delete static_cast<FolderMoveUndo*>(u.data);
  u = UndoInformation{};
  return 1;
}

int CPaperdeskFdrView::UndoFolderOperation() {
  trace("UndoFolderOperation");
  CPaperdeskApp& a = tree::app();
  UndoInformation& u = a.undo();
  if (!u.valid || !u.data) return 0;
  if (u.kind != 0) return 1;
  u.valid = false;
  if (u.operation == 0) {
    const auto* r = static_cast<FolderRenameUndo*>(u.data);
    if (RenameFolder(r->folder, r->oldName, 0, 0)) SelectFolder(r->folder);
  } else {
    const auto* m = static_cast<FolderMoveUndo*>(u.data);
    // The saved order is played back only over the same folders.
    std::vector<FolderNo> now;
    for (const RecordFile& r : desktop_)
      if (r.isOpen()) now.push_back(r.record().number());
    std::vector<FolderNo> a1 = now, a2 = m->order;
    std::sort(a1.begin(), a1.end());
    std::sort(a2.begin(), a2.end());
    if (a1 == a2 && now.size() == desktop_.size()) {
      List restored;
      restored.reserve(desktop_.size());
      for (FolderNo no : m->order) restored.push_back(std::move(desktop_[indexIn(desktop_, no)]));
      desktop_ = std::move(restored);
      RenameFolder(m->folder, m->oldName, 0, 0);
      const size_t fi = indexIn(desktop_, m->folder);
      if (fi < desktop_.size()) {
        const auto oldParent = m->oldParent == kDesktopRoot ? std::nullopt : FindFolderInformation(m->oldParent);
        const int64_t target = oldParent ? int64_t(oldParent->level()) + 1 : 0;
        const int64_t d = target - int64_t(desktop_[fi].record().level());
        const size_t end = subtreeEnd(desktop_, fi);
        for (size_t k = fi; k < end; ++k)
          if (desktop_[k].isOpen()) desktop_[k].record().setLevel(uint32_t(int64_t(desktop_[k].record().level()) + d));
        desktop_[fi].record().setParent(m->oldParent);
      }
      WriteDesktopInformation();
      RebuildFolderTree(m->folder);
    }
  }
  u.valid = true;
  a.CancelUndo();
  CancelFolderUndo();  // also without a frame to ask
  return 1;
}

// --- the drop rule -------------------------------------------------------------------------

CPaperdeskFdrView::Drop CPaperdeskFdrView::DropAction(FolderNo s, FolderNo d, bool copy) {
  uint8_t sKind = 0, dKind = 0;
  int sReadOnly = 1, dReadOnly = 1;
  uint32_t sLevel = 0, dLevel = 0;
  if (!GetFolderKind(s, &sKind, &sReadOnly, nullptr) || !GetFolderKind(d, &dKind, &dReadOnly, nullptr) ||
      !GetFolderLevel(s, &sLevel) || !GetFolderLevel(d, &dLevel) || !IsUserFolder(s))
    return Drop::None;
  const Drop allowed = copy ? Drop::Copy : Drop::Move;
  if (d == kDesktopRoot) return copy ? Drop::Copy : (!sReadOnly && sLevel > 1 ? Drop::Move : Drop::None);
  if (d == kSharedRoot) return sKind == 1 ? Drop::Link : Drop::None;
  if (d == s) return Drop::None;
  if (d == GetParentFolderNo(s)) return copy ? Drop::Copy : Drop::None;
  const uint32_t n = GetNumberOfSubFolders(s);
  for (uint32_t i = 0; i < n; ++i)
    if (GetSubFolderNo(s, i) == d) return Drop::None;
  if (sKind == 1 && dKind == 1) {
    std::string sDir, dDir, parentDir;
    if (!GetFolderPath(s, &sDir) || !GetFolderPath(d, &dDir)) return Drop::None;
    const auto same = [](const std::string& a, const std::string& b) {
      return QString::fromStdString(tree::withoutSlash(a)).compare(QString::fromStdString(tree::withoutSlash(b)),
                                                             Qt::CaseInsensitive) == 0;
    };
    if (same(sDir, dDir)) return Drop::None;
    if (sLevel > 1 && (!GetFolderPath(GetParentFolderNo(s), &parentDir) || same(parentDir, dDir))) return Drop::None;
    if (dLevel > 1 && (!GetFolderPath(GetParentFolderNo(d), &parentDir) || same(parentDir, sDir))) return Drop::None;
  }
  return !dReadOnly && (copy || !sReadOnly) ? allowed : Drop::None;
}

// --- the drag --------------------------------------------------------------------------------

std::optional<FolderNo> CPaperdeskFdrView::draggedFolder() const {
  if (!dragItem_) return std::nullopt;
  return folderOf(dragItem_);
}

void CPaperdeskFdrView::beginDrag(QTreeWidgetItem* item) {
  dragItem_ = item;
  dragCopy_ = false;
}

void CPaperdeskFdrView::dragMove(const QPoint& screen, bool copy) {
  if (!dragItem_) return;
  dragPoint_ = screen;
  dragCopy_ = copy;
  QWidget* client = tree_->viewport();
  const QPoint at = client->mapFromGlobal(screen);
  QTreeWidgetItem* item = client->rect().contains(at) ? tree_->itemAt(at) : nullptr;
  const Drop d = item ? DropAction(folderOf(dragItem_), folderOf(item), copy) : Drop::None;
  dragDrop_ = d;
  if (d == Drop::None) {
    tree_->setCursor(plat::ui::systemCursor(plat::ui::idc::No));
    if (item) setDropHighlight(dragItem_);
  } else {
    tree_->setCursor(dragCursor(d));
    setDropHighlight(item);
  }
}

void CPaperdeskFdrView::dragEnd(const QPoint& screen, bool copy) {
  if (!dragItem_) return;
  const FolderNo s = folderOf(dragItem_);
  dragItem_ = nullptr;
  QWidget* client = tree_->viewport();
  const QPoint at = client->mapFromGlobal(screen);
  QTreeWidgetItem* item = client->rect().contains(at) ? tree_->itemAt(at) : nullptr;
  tree_->setCursor(plat::ui::systemCursor(plat::ui::idc::Arrow));
  setDropHighlight(nullptr);
  dragDrop_ = Drop::None;
  if (!item || folderOf(item) == s) return;
  const FolderNo d = folderOf(item);
  switch (DropAction(s, d, copy)) {
    case Drop::Link:
      if (const auto rec = FindFolderInformation(s)) {
        const FolderNo made = AddShareTopFolder(rec->name(), rec->directory());
        if (made != kSharedRoot) SelectFolder(made);
      }
      break;
    case Drop::Move: MoveFolder(s, d, 1); break;
    case Drop::Copy: CopyFolder(s, d); break;
    case Drop::None: break;
  }
}

// --- moves and copies -------------------------------------------------------------------------

bool CPaperdeskFdrView::desktopMove(FolderNo s, FolderNo d, bool keepUndo) {
  const size_t si = indexIn(desktop_, s);
  if (si == desktop_.size()) return false;
  const size_t send = subtreeEnd(desktop_, si);
  const size_t di = d == kDesktopRoot ? desktop_.size() : indexIn(desktop_, d);
  if (d != kDesktopRoot && (di == desktop_.size() || (di >= si && di < send))) return false;
  FolderRecord sRec = desktop_[si].record();
  const FolderNo oldParent = sRec.parent();
  const std::string oldName = sRec.name();
  std::vector<FolderNo> order;
  for (const RecordFile& r : desktop_)
    if (r.isOpen()) order.push_back(r.record().number());
  std::string newName;
  GetNewFolderName(oldName, d, &newName, 0);
  const int64_t target = d == kDesktopRoot ? 0 : int64_t(desktop_[di].record().level()) + 1;
  const int64_t shift = target - int64_t(sRec.level());
  const size_t insertAt = d == kDesktopRoot ? desktop_.size() : subtreeEnd(desktop_, di);
  desktopListChanged();
  List moved;
  moved.reserve(desktop_.size());
  const auto placeRun = [&] {
    for (size_t k = si; k < send; ++k) {
      if (desktop_[k].isOpen()) {
        FolderRecord e = desktop_[k].record();
        e.setLevel(uint32_t(int64_t(e.level()) + shift));
      }
      moved.push_back(std::move(desktop_[k]));
    }
  };
  for (size_t k = 0; k < desktop_.size(); ++k) {
    if (k == insertAt) placeRun();
    if (k >= si && k < send) continue;
    moved.push_back(std::move(desktop_[k]));
  }
  if (insertAt == desktop_.size()) placeRun();
  desktop_ = std::move(moved);
  sRec.setParent(d);
  sRec.setName(std::string(plat::text::cutAtBoundary(newName, 255)));
  if (d != kDesktopRoot)
    if (auto dRec = FindFolderInformation(d)) dRec->setExpanded(true);
  if (keepUndo) leaveUndo(1, new FolderMoveUndo{std::move(order), s, oldParent, oldName});
  WriteDesktopInformation();
  RebuildFolderTree(oldParent);
  return true;
}

int CPaperdeskFdrView::MoveFolder(FolderNo s, FolderNo d, int keepUndo) {
  trace("MoveFolder");
  uint8_t sKind = 0, dKind = 0;
  int sReadOnly = 1, dReadOnly = 1;
  if (!IsUserFolder(s) || !GetFolderKind(s, &sKind, &sReadOnly, nullptr) ||
      !GetFolderKind(d, &dKind, &dReadOnly, nullptr) || d == kSharedRoot || sReadOnly || dReadOnly)
    return 0;
  if (sKind == 0 && dKind == 0) return desktopMove(s, d, keepUndo != 0) ? 1 : 0;
  // Into another kind, or a shared folder: a copy, then the source deleted.
  const auto sRec = FindFolderInformation(s);
  if (!sRec) return 0;
  const uint32_t below = GetNumberOfSubFolders(s);
  for (uint32_t i = 0; i < below; ++i)
    if (GetSubFolderNo(s, i) == d) return 0;
  // The source's documents go for every computer of the share: the user says so first.
  if (sKind == 1 && dKind == 0 &&
      messageBox(texts_->deleteCheck1 + " '" + sRec->name() + "' " + texts_->deleteCheck2, texts_->deleteCaption,
                 plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
    return 0;
  const FolderNo parent = sRec->parent();
  const FolderNo made = copyInto(s, d, false);
  if (made == 0) return 0;
  DeleteFolder(s, 0, 0, 0, 0);
  WriteDesktopInformation();
  if (sharedOn_) WriteShareFolderLists();
  RebuildFolderTree(parent);
  return 1;
}

int CPaperdeskFdrView::CopyFolder(FolderNo s, FolderNo d) {
  trace("CopyFolder");
  uint8_t sKind = 0, dKind = 0;
  int dReadOnly = 1;
  if (!IsUserFolder(s) || !GetFolderKind(s, &sKind, nullptr, nullptr) ||
      !GetFolderKind(d, &dKind, &dReadOnly, nullptr) || d == kSharedRoot || dReadOnly || d == s)
    return 0;
  const uint32_t below = GetNumberOfSubFolders(s);
  for (uint32_t i = 0; i < below; ++i)
    if (GetSubFolderNo(s, i) == d) return 0;
  if (copyInto(s, d, true) == 0) return 0;
  WriteDesktopInformation();
  if (sharedOn_) WriteShareFolderLists();
  RebuildFolderTree(s);
  return 1;
}

FolderNo CPaperdeskFdrView::copyInto(FolderNo s, FolderNo d, bool copyNaming) {
  std::string name, dir;
  if (!GetFolderName(s, &name, 0) || !GetFolderPath(d, &dir)) return 0;
  const bool shared = d >> 16 == 1;
  if (shared) {
    std::string unique;
    GetNewFolderName(name, d, &unique, copyNaming);
    dir = tree::joinPath(dir, unique);
  }
  const FolderNo made = CreateFolder(d, name, dir, copyNaming);
  if (made == (shared ? kSharedRoot : kDesktopRoot)) return 0;
  tree::FolderDocuments& docs = *documents_;
  bool ok = docs.GetNumberOfFolderDocument(s, nullptr) == 0 || docs.DuplicatingAllFolderDocumentToSpecificFolder(s, made, 0, 0);
  if (ok && GetNumberOfSubFolders(s) > 0) ok = CopySubFolders(s, made, 0, 0) != 0;
  if (!ok) {
    DeleteFolder(made, 0, 0, 0, 1);
    return 0;
  }
  return made;
}

int CPaperdeskFdrView::CopySubFolders(FolderNo s, FolderNo n, float position, float step) {
  uint32_t level = 0;
  if (!GetFolderLevel(s, &level)) return 0;
  // The direct sub-folders as they are now: new folders go elsewhere in the lists.
  std::vector<FolderNo> subs;
  const uint32_t count = GetNumberOfSubFolders(s);
  for (uint32_t i = 0; i < count; ++i) {
    const FolderNo g = GetSubFolderNo(s, i);
    uint32_t gLevel = 0;
    if (!g || !GetFolderLevel(g, &gLevel)) return 0;
    if (gLevel == level + 1) subs.push_back(g);
  }
  tree::FolderDocuments& docs = *documents_;
  const bool shared = n >> 16 == 1;
  for (FolderNo g : subs) {
    std::string name, dir;
    if (!GetFolderName(g, &name, 0) || !GetFolderPath(n, &dir)) return 0;
    if (shared) dir = tree::joinPath(dir, name);
    const FolderNo made = CreateFolder(n, name, dir, 0);
    if (made == (shared ? kSharedRoot : kDesktopRoot)) return 0;
    const bool ok = docs.DuplicatingAllFolderDocumentToSpecificFolder(g, made, uint32_t(position + 0.5f),
                                                                      uint32_t(position + step + 0.5f)) &&
                    CopySubFolders(g, made, position + step, step);
    if (!ok) {
      DeleteFolder(made, 0, 0, 0, 1);
      return 0;
    }
    position += step;
  }
  return 1;
}

}  // namespace paperdesk
