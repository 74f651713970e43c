// Keeping the shared folders in step with what other computers do to the
// shared directories: the refresh of every available top folder, the walk
// of one folder's sub-folders against its subfdr.cfg and directories, the
// loading of a folder's whole listed sub-tree, and the rename of a shared
// sub-folder's directory.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/text.h>

#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>

#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

namespace pf = plat::file;
using tree::FolderRecord;
using tree::RecordFile;

int CPaperdeskFdrView::RefreshShareFolders() {
  if (!sharedOn_ || !sharedRoot_) return 0;
  trace("RefreshShareFolders");
  rebuilding_ = true;
  const auto bytes = readListFile("sharetop.cfg");
  const auto top = bytes ? tree::decodeShareList(*bytes) : std::nullopt;
  if (top && !top->folders.empty()) {
    for (FolderNo no : top->folders) {
      const size_t i = indexIn(shared_, no);
      // Top folders that were not available wait for the next build.
      if (i < shared_.size() && shared_[i].record().level() == 0 && shared_[i].record().available()) SyncShareFolder(no);
    }
  } else if (bytes) {
    DeleteChildTreeItems(sharedRoot_);
    const bool hadFolders = !shared_.empty();
    CloseShareFolderList();
    if (hadFolders) {
      BuildShareFolderList({});
      loadSharedList(false);
      // The reloaded folders are shown at once.
      insertList(shared_, sharedRoot_, sharedExpanded_, kSharedRoot, nullptr);
    }
  }
  if (bytes) WriteShareFolderLists();
  rebuilding_ = false;
  CPaperdeskApp& a = CPaperdeskApp::current();
  const FolderNo current = a.GetCurrentFolderNo();
  if (IsUserFolder(current)) {
    const auto rec = FindFolderInformation(current);
    if (!rec || tree_->currentItem() != itemOfRecord(*rec)) tree_->setCurrentItem(sharedRoot_);
  }
  tree_->viewport()->update();
  return bytes ? 1 : 0;
}

namespace {
void collapse(QTreeWidgetItem* item, FolderRecord& rec) {
  if (item) item->setExpanded(false);
  rec.setExpanded(false);
}
}  // namespace

bool CPaperdeskFdrView::addSharedSubFolder(size_t parentIndex, const std::string& name) {
  FolderRecord parent = shared_[parentIndex].record();
  const std::string dir = tree::withSlash(tree::joinPath(parent.directory(), name));
  const FolderNo no = GetNewShareFolderNo();
  if (!tree::fitsRecord(dir) || no == 0) return false;
  const size_t at = subtreeEnd(shared_, parentIndex);
  shared_.insert(shared_.begin() + std::ptrdiff_t(at), RecordFile{});
  RecordFile& r = shared_[at];
  if (!CreateFolderInformation(no, r)) {
    shared_.erase(shared_.begin() + std::ptrdiff_t(at));
    return false;
  }
  r.record().create(no, parent.number(), parent.level() + 1, (parent.stateWord() & 0xFFFF0000u) | 1u, name, dir);
  if (!InsertFolderTreeItem(r.record(), itemOfRecord(parent))) {
    DeleteFolderInformation(no, r);
    shared_.erase(shared_.begin() + std::ptrdiff_t(at));
    return false;
  }
  return true;
}

int CPaperdeskFdrView::SyncShareFolder(FolderNo folder) {
  if (!sharedRoot_) return 0;
  const size_t fi = indexIn(shared_, folder);
  if (fi == shared_.size()) return 0;
  tree::SubFolderList list;
  const bool read = list.open(shared_[fi].record().directory(), true) == pf::Status::Ok;
  return syncAt(fi, list, read);
}

int CPaperdeskFdrView::syncAt(size_t fi, tree::SubFolderList& list, bool read) {
  FolderRecord f = shared_[fi].record();
  QTreeWidgetItem* fItem = itemOfRecord(f);
  if (!read) {
    if (f.level() != 0) {
      deleteItem(fItem);
      removeEntries(shared_, fi, subtreeEnd(shared_, fi), true);
    } else {
      DeleteChildTreeItems(fItem);
      collapse(fItem, f);
      if (f.available()) {
        f.setState(false, f.readOnly());
        UpdateFolderTreeItemImage(f);
      }
      removeEntries(shared_, fi + 1, subtreeEnd(shared_, fi), true);
    }
    return 0;
  }
  std::vector<std::string> names;
  for (const std::string& n : list.names())
    if (tree::fitsRecord(tree::joinPath(f.directory(), n))) names.push_back(n);
  list.close();
  if (names.empty()) {
    if (subtreeEnd(shared_, fi) > fi + 1) {
      DeleteChildTreeItems(fItem);
      collapse(fItem, f);
      removeEntries(shared_, fi + 1, subtreeEnd(shared_, fi), true);
    }
    return 1;
  }
  std::unordered_map<std::string, size_t> byName;
  for (size_t k = names.size(); k-- > 0;) byName[names[k]] = k;  // the first of equal names
  std::vector<bool> matched(names.size(), false);

  for (size_t i = fi + 1; i < subtreeEnd(shared_, fi);) {
    if (!shared_[i].isOpen()) {
      ++i;
      continue;
    }
    FolderRecord e = shared_[i].record();
    const std::string name = e.name();
    const FolderNo eNo = e.number();
    QTreeWidgetItem* eItem = itemOfRecord(e);
    const auto found = byName.find(name);
    if (found == byName.end()) {
      // Another computer took it out of the list.
      deleteItem(eItem);
      if (fItem && fItem->childCount() == 0) collapse(fItem, f);
      removeEntries(shared_, i, subtreeEnd(shared_, i), true);
      continue;
    }
    matched[found->second] = true;
    // A list that opens says that its directory is there, without a search.
    tree::SubFolderList eList;
    const bool eRead = eItem && eList.open(e.directory(), true) == pf::Status::Ok;
    if (eRead || ExistsSubFolderDirectory(f, name)) {
      if (!e.available()) {
        e.setState(true, e.readOnly());
        UpdateFolderTreeItemImage(e);
      }
      if (!eItem) InsertFolderTreeItem(e, fItem);
      else syncAt(i, eList, eRead);
      if (i < shared_.size() && shared_[i].isOpen() && shared_[i].record().number() == eNo) i = subtreeEnd(shared_, i);
    } else {
      if (e.available()) {
        e.setState(false, e.readOnly());
        UpdateFolderTreeItemImage(e);
      }
      if (eItem && eItem->childCount() > 0) {
        DeleteChildTreeItems(eItem);
        collapse(eItem, e);
      }
      const size_t end = subtreeEnd(shared_, i);
      for (size_t k = i + 1; k < end; ++k)
        if (shared_[k].isOpen()) shared_[k].record().setTreeItem(0);
      i = end;
    }
  }

  int result = 1;
  for (size_t k = 0; k < names.size(); ++k) {
    if (matched[k] || byName[names[k]] != k || !ExistsSubFolderDirectory(f, names[k])) continue;
    if (!addSharedSubFolder(fi, names[k])) {
      result = 0;
      continue;
    }
    // Collapsed, with the button that says it has sub-folders.
    if (!f.expanded() && fItem) fItem->setExpanded(false);
    LoadShareSubFolders(shared_[subtreeEnd(shared_, fi) - 1].record().number(), false);
  }
  return result;
}

int CPaperdeskFdrView::LoadShareSubFolders(FolderNo folder, bool expand) {
  const size_t fi = indexIn(shared_, folder);
  if (fi == shared_.size()) return 0;
  FolderRecord f = shared_[fi].record();
  if (tree::countAllSubFolders(f.directory()) == 0) return 1;
  tree::SubFolderList list;
  if (list.open(f.directory(), true) != pf::Status::Ok) return 0;
  const std::vector<std::string> names = list.names();
  list.close();
  for (const std::string& name : names) {
    if (!tree::fitsRecord(tree::joinPath(f.directory(), name))) continue;
    if (!addSharedSubFolder(fi, name)) return 0;
    const FolderNo added = shared_[subtreeEnd(shared_, fi) - 1].record().number();
    if (expand) {
      if (QTreeWidgetItem* item = itemOfRecord(f)) item->setExpanded(true);
      f.setExpanded(true);
    }
    if (!LoadShareSubFolders(added, expand)) return 0;
  }
  return 1;
}

int CPaperdeskFdrView::ExistsSubFolderDirectory(const FolderRecord& folder, const std::string& name) {
  return plat::path::exists(tree::joinPath(folder.directory(), name)) ? 1 : 0;
}

namespace {
// `path` with `from` (a directory) replaced at its start by `to`.
std::string movedPath(const std::string& path, const std::string& from, const std::string& to) {
  if (path.compare(0, from.size(), from) != 0 || (path.size() > from.size() && path[from.size()] != '/')) return path;
  return std::string(plat::text::cutAtBoundary(to + path.substr(from.size()), tree::kMaxPathBytes));
}
std::string withoutSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

int CPaperdeskFdrView::RenameShareFolderDirectory(FolderNo folder, const std::string& name, int* unusable) {
  if (unusable) *unusable = 0;
  const size_t fi = indexIn(shared_, folder);
  if (fi == shared_.size()) return 0;
  FolderRecord f = shared_[fi].record();
  const auto parent = FindFolderInformation(f.parent());
  if (!parent) return 0;
  const std::string target = tree::joinPath(parent->directory(), name);
  // The name is a directory's: it must stay in its parent and fit a record.
  if (!plat::path::isPlainFileName(name) || name.size() > tree::kMaxRenameBytes || !tree::fitsRecord(target)) {
    if (unusable) *unusable = 1;
    return 0;
  }
  if (::mkdir(target.c_str(), 0755) == 0) {
    ::rmdir(target.c_str());
  } else {
    tree::SubFolderList probe;
    if (probe.create(target) != pf::Status::Ok) {
      if (unusable) *unusable = 1;
      return 0;
    }
    probe.close();
    pf::remove(tree::joinPath(target, tree::kSubFolderListName));
  }
  const std::string oldName = f.name();
  tree::SubFolderList list;
  if (list.open(parent->directory(), false) != pf::Status::Ok || list.rename(oldName, name) != pf::Status::Ok) return 0;
  list.close();
  const std::string source = tree::joinPath(parent->directory(), oldName);
  // Never onto an existing directory, as a move of a directory on Win32.
  if (pf::renameNoReplace(source, target) != pf::Status::Ok) {
    if (list.open(parent->directory(), false) == pf::Status::Ok) list.rename(name, oldName);
    return 0;
  }
  const std::string from = withoutSlash(source), to = withoutSlash(target);
  f.setName(name);
  f.setDirectory(movedPath(f.directory(), withoutSlash(f.directory()), to));
  const size_t end = subtreeEnd(shared_, fi);
  for (size_t k = fi + 1; k < end; ++k) {
    if (!shared_[k].isOpen()) continue;
    FolderRecord e = shared_[k].record();
    e.setDirectory(movedPath(e.directory(), from, to));
  }
  return 1;
}

}  // namespace paperdesk
