// The folder half of the one pending undo record: a rename's, and a
// move's inside the Desktop list.
#include <paperdesk/app.h>

#include <algorithm>

#include "fdr_lists.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_documents.h"

namespace paperdesk {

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

}  // namespace

FolderUndo::FolderUndo(CPaperdeskFdrView& view) : view_(view) {}

void FolderUndo::leave(uint32_t operation, void* data) {
  CPaperdeskApp& a = tree::app();
  a.CancelUndo();
  if (a.undo().valid && a.undo().kind == 0) CancelFolderUndo();  // no frame to ask
  UndoInformation& u = a.undo();
  u.valid = true;
  u.kind = 0;
  u.operation = operation;
  u.data = data;
}

void FolderUndo::leaveRename(FolderNo folder, const std::string& oldName) {
  leave(0, new FolderRenameUndo{folder, oldName});
}

void FolderUndo::leaveMove(std::vector<FolderNo> order, FolderNo folder, FolderNo oldParent,
                           const std::string& oldName) {
  leave(1, new FolderMoveUndo{std::move(order), folder, oldParent, oldName});
}

int FolderUndo::CancelFolderUndo() {
  UndoInformation& u = tree::app().undo();
  if (!u.valid || u.kind != 0 || !u.data) return 0;
  if (u.operation == 0) delete static_cast<FolderRenameUndo*>(u.data);
  else delete static_cast<FolderMoveUndo*>(u.data);
  u = UndoInformation{};
  return 1;
}

int FolderUndo::UndoFolderOperation() {
  view_.trace("UndoFolderOperation");
  CPaperdeskApp& a = tree::app();
  UndoInformation& u = a.undo();
  if (!u.valid || !u.data) return 0;
  if (u.kind != 0) return 1;
  u.valid = false;
  if (u.operation == 0) {
    const auto* r = static_cast<FolderRenameUndo*>(u.data);
    if (view_.RenameFolder(r->folder, r->oldName, 0, 0)) view_.SelectFolder(r->folder);
  } else {
    const auto* m = static_cast<FolderMoveUndo*>(u.data);
    FolderLists::List& desktop = view_.Lists().desktop();
    // The saved order is played back only over the same folders.
    std::vector<FolderNo> now;
    for (const RecordFile& r : desktop)
      if (r.isOpen()) now.push_back(r.record().number());
    std::vector<FolderNo> a1 = now, a2 = m->order;
    std::sort(a1.begin(), a1.end());
    std::sort(a2.begin(), a2.end());
    if (a1 == a2 && now.size() == desktop.size()) {
      FolderLists::List restored;
      restored.reserve(desktop.size());
      for (FolderNo no : m->order) restored.push_back(std::move(desktop[FolderLists::indexIn(desktop, no)]));
      desktop = std::move(restored);
      view_.RenameFolder(m->folder, m->oldName, 0, 0);
      const size_t fi = FolderLists::indexIn(desktop, m->folder);
      if (fi < desktop.size()) {
        const auto oldParent =
            m->oldParent == kDesktopRoot ? std::nullopt : view_.Lists().FindFolderInformation(m->oldParent);
        const int64_t target = oldParent ? int64_t(oldParent->level()) + 1 : 0;
        const int64_t d = target - int64_t(desktop[fi].record().level());
        const size_t end = FolderLists::subtreeEnd(desktop, fi);
        for (size_t k = fi; k < end; ++k)
          if (desktop[k].isOpen()) desktop[k].record().setLevel(uint32_t(int64_t(desktop[k].record().level()) + d));
        desktop[fi].record().setParent(m->oldParent);
      }
      view_.Lists().WriteDesktopInformation();
      view_.RebuildFolderTree(m->folder);
    }
  }
  u.valid = true;
  a.CancelUndo();
  CancelFolderUndo();  // also without a frame to ask
  return 1;
}

void FolderUndo::desktopListChanged() {
  const UndoInformation& u = tree::app().undo();
  if (u.valid && u.kind == 0 && u.operation == 1) {
    tree::app().CancelUndo();
    CancelFolderUndo();  // also without a frame to ask
  }
}

}  // namespace paperdesk
