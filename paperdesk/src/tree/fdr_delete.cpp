// Releasing a shared top folder (only this computer's records go; the
// shared directory stays for the others) and deleting a folder with its
// sub-folders and documents.  A delete goes from the end of the folder's
// sub-tree back to it: a folder goes only when its documents and its
// sub-folders went, and its directory only when it is empty, reached
// without a symbolic link and named by no other folder.
#include <paperdesk/app.h>
#include <plat/document_journal.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "fdr_texts.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_documents.h"
#include "folder_widget.h"
#include "whole_copy.h"

namespace paperdesk {

namespace pf = plat::file;
namespace mb = plat::ui::mb;
using tree::FolderRecord;
using tree::RecordFile;

namespace {

// A directory path that leads to its directory without a symbolic link.
bool reachedDirectly(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::path(dir).lexically_normal();
  const std::filesystem::path real = std::filesystem::canonical(p, ec);
  return !ec && real == p && std::filesystem::is_directory(std::filesystem::symlink_status(p, ec));
}

// The names of what `dir` holds, sorted, the first ten and then how many
// more; "" when none of them is a file a copy left: a directory that only
// other files keep (the user's own, the store's lists) stays without a word.
std::string leftEntriesOf(const std::string& dir) {
  std::vector<std::string> names;
  bool copyLeft = false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
    copyLeft = copyLeft || pf::isTempName(names.back(), kCopyPrefix);
  }
  if (!copyLeft) return "";
  std::sort(names.begin(), names.end());
  constexpr size_t kNamed = 10;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kNamed) text += " (+" + std::to_string(names.size() - kNamed) + ")";
  return text;
}

// Percent progress in the status bar over `n` folders.
struct FolderProgress {
  FolderProgress(bool on, size_t n) : shown(on), share(n ? 100.0f / float(n) : 0) {
    if (shown) tree::app().SetProgressStatus(1, 0, 0);
  }
  uint32_t at() const { return uint32_t(position + 0.5f); }
  uint32_t next() const { return uint32_t(position + share + 0.5f); }
  void step() {
    position += share;
    if (shown) tree::app().SetProgressStatus(1, at(), 0);
  }
  ~FolderProgress() {
    if (shown) tree::app().SetProgressStatus(0, 0, 0);
  }
  bool shown;
  float share, position = 0;
};

}  // namespace

int CPaperdeskFdrView::ReleaseShareFolder(FolderNo folder, int confirm, int progress) {
  trace("ReleaseShareFolder");
  const size_t fi = folder >> 16 == 1 ? FolderLists::indexIn(lists_->shared(), folder) : lists_->shared().size();
  if (fi == lists_->shared().size() || lists_->shared()[fi].record().level() != 0) return 0;
  const Texts& t = *texts_;
  if (confirm && messageBox(t.releaseCheck1 + " '" + lists_->shared()[fi].record().name() + "' " + t.releaseCheck2,
                            t.releaseCaption, mb::YesNo | mb::IconQuestion) != plat::ui::id::Yes)
    return 1;
  const size_t end = FolderLists::subtreeEnd(lists_->shared(), fi);
  {
    FolderProgress shown(progress != 0, end - fi);
    for (size_t k = end; k-- > fi;) {
      if (lists_->shared()[k].isOpen())
        lists_->DeleteFolderInformation(lists_->shared()[k].record().number(), lists_->shared()[k]);
      shown.step();
    }
    lists_->removeEntries(lists_->shared(), fi, end, false);
    lists_->WriteShareFolderLists();
    RebuildFolderTree(kSharedRoot);
  }
  return 1;
}

int CPaperdeskFdrView::DeleteFolder(FolderNo folder, int confirm, int dustBox, int progress, int rebuild) {
  trace("DeleteFolder");
  if (!IsUserFolder(folder))
    folder =
        items_->widget() && items_->widget()->currentItem() ? folderOf(items_->widget()->currentItem()) : kDesktopRoot;
  if (!IsUserFolder(folder)) return 0;
  const auto rec = lists_->FindFolderInformation(folder);
  uint8_t kind = 0;
  int readOnly = 1;
  if (!rec || !GetFolderKind(folder, &kind, &readOnly, nullptr) || readOnly) return 0;
  if (!rec->available()) return deleteUnavailable(folder, confirm, progress, rebuild);
  const Texts& t = *texts_;
  const bool sharedTop = kind == 1 && rec->level() == 0;
  if (confirm && messageBox(t.deleteCheck1 + " '" + rec->name() + "' " + t.deleteCheck2, t.deleteCaption,
                            mb::YesNo | mb::IconWarning) != plat::ui::id::Yes)
    return sharedTop ? ReleaseShareFolder(folder, confirm, progress) : 1;

  List& list = listOf(folder);
  const size_t fi = FolderLists::indexIn(list, folder);
  const size_t end = FolderLists::subtreeEnd(list, fi);
  tree::FolderDocuments& docs = *documents_;
  // Without a dust box nothing of a run that holds documents is deleted
  // into it: the user is told, and everything stays.
  if (dustBox && !docs.HasDustBox()) {
    for (size_t k = fi; k < end; ++k) {
      if (!list[k].isOpen() || docs.GetNumberOfFolderDocument(list[k].record().number(), nullptr) == 0) continue;
      messageBox(t.deleteErrorMessage, t.deleteErrorCaption, mb::Ok | mb::IconWarning);
      return 1;
    }
  }
  // A delete into the dust box that a crash ends is ended at the next start.
  std::optional<plat::FolderJournal> journal;
  if (dustBox) {
    journal.emplace(folderJournalPath(kFolderDeleteJournal),
                    folderJournalWords("delete", folder, 0, rec->directory(), {}));
    if (!journal->kept()) return 0;
  }
  const FolderNo parent = rec->parent();
  QTreeWidgetItem* ownItem = items_->itemOfRecord(*rec);
  std::vector<bool> removed(end - fi, false);
  size_t count = 0, gone = 0;
  std::vector<std::string> keptDirectories;
  {
    FolderProgress shown(progress != 0, end - fi);
    for (size_t k = end; k-- > fi;) {
      if (!list[k].isOpen()) {
        shown.step();
        continue;
      }
      ++count;
      FolderRecord g = list[k].record();
      const FolderNo gNo = g.number();
      const int done = docs.DeleteAllFolderDocumentInSpecificFolder(gNo, dustBox, shown.at(), shown.next());
      int ok = 0;
      const bool empty = done && docs.GetNumberOfFolderDocument(gNo, &ok) == 0 && ok;
      bool subFoldersGone = true;
      for (size_t j = k + 1; j < FolderLists::subtreeEnd(list, k); ++j)
        if (list[j].isOpen() && !removed[j - fi]) subFoldersGone = false;
      if (!empty || !subFoldersGone) {
        shown.step();
        continue;
      }
      if (gNo >> 16 == 1) {
        if (g.level() >= 1) {
          const auto p = lists_->FindFolderInformation(g.parent());
          tree::SubFolderList parentList;
          if (!p || parentList.open(p->directory(), false) != pf::Status::Ok ||
              parentList.remove(g.name()) != pf::Status::Ok) {
            shown.step();
            continue;
          }
        }
        tree::SubFolderList own;
        if (own.open(g.directory(), false) == pf::Status::Ok) {
          own.close();
          pf::remove(tree::joinPath(g.directory(), tree::kSubFolderListName));
        }
      }
      if (std::string kept = removeDirectoryOf(list, k); !kept.empty()) keptDirectories.push_back(std::move(kept));
      if (gNo != folder) items_->deleteItem(items_->itemOfRecord(g));
      lists_->DeleteFolderInformation(gNo, list[k]);
      removed[k - fi] = true;
      ++gone;
      shown.step();
    }
    // The kept entries keep their order.
    List kept;
    kept.reserve(list.size() - gone);
    for (size_t k = 0; k < list.size(); ++k)
      if (k < fi || k >= end || !removed[k - fi]) kept.push_back(std::move(list[k]));
    list = std::move(kept);
    const bool folderGone = removed[0];
    if (kind == 1) {
      lists_->WriteShareFolderLists();
      if (rebuild) RebuildFolderTree(parent);
      else if (folderGone) items_->deleteItem(ownItem);
    } else {
      if (gone) undo_->desktopListChanged();
      lists_->WriteDesktopInformation();
      if (folderGone) items_->deleteItem(ownItem);
    }
  }
  if (confirm && kind == 1 && gone < count)
    messageBox(t.deleteErrorMessage, t.deleteErrorCaption, mb::Ok | mb::IconWarning);
  if (confirm && !keptDirectories.empty()) {
    std::string text = t.deleteDirectoryKept + "\n";
    for (const std::string& line : keptDirectories) text += "\n" + line;
    messageBox(text, t.deleteErrorCaption, mb::Ok | mb::IconWarning);
  }
  return 1;
}

std::string CPaperdeskFdrView::removeDirectoryOf(const List& list, size_t index) {
  const FolderRecord g = list[index].record();
  const std::string dir = tree::withoutSlash(g.directory());
  if (dir == tree::withoutSlash(tree::app().desktopPath())) return "";
  for (const List* l : {&lists_->desktop(), &lists_->shared()})
    for (const RecordFile& r : *l)
      if (r.isOpen() && r.record().number() != g.number() && tree::withoutSlash(r.record().directory()) == dir)
        return "";
  if (!reachedDirectly(dir)) return "";
  // What a copy stopped by a crash left would keep it; rmdir removes only an
  // empty directory.  This user's whatever its age: nothing is copied into a
  // folder being deleted, and a running copy's own file is held.  Another
  // user's (a shared folder) stays: it is that user's to judge, and its age
  // read against this computer's clock tells too little across computers.
  removeLeftCopies(dir, std::chrono::seconds(0));
  if (::rmdir(dir.c_str()) == 0 || (errno != ENOTEMPTY && errno != EEXIST)) return "";
  const std::string left = leftEntriesOf(dir);
  return left.empty() ? "" : dir + ": " + left;
}

int CPaperdeskFdrView::deleteUnavailable(FolderNo folder, bool confirm, bool progress, bool rebuild) {
  const auto rec = lists_->FindFolderInformation(folder);
  const Texts& t = *texts_;
  if (confirm && messageBox(t.deleteErrorFolder1 + " '" + rec->name() + "' " + t.deleteErrorFolder2,
                            t.deleteCaption, mb::YesNo | mb::IconWarning) != plat::ui::id::Yes)
    return 1;
  List& list = listOf(folder);
  const size_t fi = FolderLists::indexIn(list, folder);
  const size_t end = FolderLists::subtreeEnd(list, fi);
  const FolderNo parent = rec->parent();
  {
    FolderProgress shown(progress, end - fi);
    for (size_t k = end; k-- > fi;) {
      if (!list[k].isOpen()) continue;
      FolderRecord g = list[k].record();
      if (g.number() >> 16 == 1 && g.level() >= 1) {
        const auto p = lists_->FindFolderInformation(g.parent());
        tree::SubFolderList parentList;
        if (p && parentList.open(p->directory(), false) == pf::Status::Ok) parentList.remove(g.name());
      }
      if (g.number() != folder) items_->deleteItem(items_->itemOfRecord(g));
      shown.step();
    }
    QTreeWidgetItem* own = itemOf(folder);
    lists_->removeEntries(list, fi, end, true);
    if (folder >> 16 == 1) {
      lists_->WriteShareFolderLists();
      if (rebuild) RebuildFolderTree(parent);
      else items_->deleteItem(own);
    } else {
      undo_->desktopListChanged();
      lists_->WriteDesktopInformation();
      items_->deleteItem(own);
    }
  }
  return 1;
}

}  // namespace paperdesk
