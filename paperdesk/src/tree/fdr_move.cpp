// Moving and copying folders: inside the Desktop list a move of the
// entries (leaving an undo record), elsewhere a copy and, for a move, the
// source deleted.
#include <paperdesk/app.h>
#include <plat/document_journal.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <optional>

#include "fdr_texts.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_documents.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::RecordFile;

// --- moves and copies -------------------------------------------------------------------------

bool CPaperdeskFdrView::desktopMove(FolderNo s, FolderNo d, bool keepUndo) {
  const size_t si = FolderLists::indexIn(lists_->desktop(), s);
  if (si == lists_->desktop().size()) return false;
  const size_t send = FolderLists::subtreeEnd(lists_->desktop(), si);
  const size_t di = d == kDesktopRoot ? lists_->desktop().size() : FolderLists::indexIn(lists_->desktop(), d);
  if (d != kDesktopRoot && (di == lists_->desktop().size() || (di >= si && di < send))) return false;
  FolderRecord sRec = lists_->desktop()[si].record();
  const FolderNo oldParent = sRec.parent();
  const std::string oldName = sRec.name();
  std::vector<FolderNo> order;
  for (const RecordFile& r : lists_->desktop())
    if (r.isOpen()) order.push_back(r.record().number());
  std::string newName;
  GetNewFolderName(oldName, d, &newName, 0);
  const int64_t target = d == kDesktopRoot ? 0 : int64_t(lists_->desktop()[di].record().level()) + 1;
  const int64_t shift = target - int64_t(sRec.level());
  const size_t insertAt = d == kDesktopRoot ? lists_->desktop().size() : FolderLists::subtreeEnd(lists_->desktop(), di);
  undo_->desktopListChanged();
  List moved;
  moved.reserve(lists_->desktop().size());
  const auto placeRun = [&] {
    for (size_t k = si; k < send; ++k) {
      if (lists_->desktop()[k].isOpen()) {
        FolderRecord e = lists_->desktop()[k].record();
        e.setLevel(uint32_t(int64_t(e.level()) + shift));
      }
      moved.push_back(std::move(lists_->desktop()[k]));
    }
  };
  for (size_t k = 0; k < lists_->desktop().size(); ++k) {
    if (k == insertAt) placeRun();
    if (k >= si && k < send) continue;
    moved.push_back(std::move(lists_->desktop()[k]));
  }
  if (insertAt == lists_->desktop().size()) placeRun();
  lists_->desktop() = std::move(moved);
  sRec.setParent(d);
  sRec.setName(std::string(plat::text::cutAtBoundary(newName, 255)));
  if (d != kDesktopRoot)
    if (auto dRec = lists_->FindFolderInformation(d)) dRec->setExpanded(true);
  if (keepUndo) undo_->leaveMove(std::move(order), s, oldParent, oldName);
  lists_->WriteDesktopInformation();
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
  const auto sRec = lists_->FindFolderInformation(s);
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
  // Journaled until the source is gone: a crash while copying takes the
  // copy away at the next start, one after it deletes the source.
  std::optional<plat::FolderJournal> journal;
  const std::string sourceDirectory = sRec->directory();
  const FolderNo made = copyInto(s, d, false, [&](FolderNo next, const std::string& directory) {
    journal.emplace(folderJournalPath(kFolderMoveJournal), folderJournalWords("copy", s, next, sourceDirectory, directory));
    return journal->kept();
  });
  if (made == 0) return 0;
  std::string madeDirectory;
  GetFolderPath(made, &madeDirectory);
  if (!journal->note(folderJournalWords("remove", s, made, sourceDirectory, madeDirectory))) {
    DeleteFolder(made, 0, 0, 0, 1);
    return 0;
  }
  DeleteFolder(s, 0, 0, 0, 0);
  lists_->WriteDesktopInformation();
  if (sharedOn_) lists_->WriteShareFolderLists();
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
  lists_->WriteDesktopInformation();
  if (sharedOn_) lists_->WriteShareFolderLists();
  RebuildFolderTree(s);
  return 1;
}

FolderNo CPaperdeskFdrView::copyInto(FolderNo s, FolderNo d, bool copyNaming,
                                     const std::function<bool(FolderNo, const std::string&)>& beforeCreate) {
  std::string name, dir;
  if (!GetFolderName(s, &name, 0) || !GetFolderPath(d, &dir)) return 0;
  const bool shared = d >> 16 == 1;
  if (shared) {
    std::string unique;
    GetNewFolderName(name, d, &unique, copyNaming);
    dir = tree::joinPath(dir, unique);
  }
  // The number CreateFolder is about to give (a shared folder is known by its directory).
  if (beforeCreate && !beforeCreate(shared ? 0 : GetNewDesktopFolderNo(), dir)) return 0;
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
