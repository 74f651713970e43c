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

#include "fdr_items.h"
#include "fdr_lists.h"
#include "fdr_view.h"
#include "share_folders.h"
#include "folder_widget.h"

namespace paperdesk {

namespace pf = plat::file;
using tree::FolderRecord;
using tree::RecordFile;

// Three cases follow from sharetop.cfg: with folders in it, each available top folder is synced;
// readable but empty or not decodable, the shared tree is emptied and loaded anew; not readable,
// the shared folders stay as they are and the result is 0.
int ShareFolders::RefreshShareFolders() {
  if (!view_.sharedFoldersOn() || !items().sharedRoot()) return 0;
  view_.trace("RefreshShareFolders");
  items().rebuilding() = true;
  const auto bytes = lists().readListFile("sharetop.cfg");
  const auto top = bytes ? tree::decodeShareList(*bytes) : std::nullopt;
  if (top && !top->folders.empty()) {
    for (FolderNo no : top->folders) {
      const size_t i = FolderLists::indexIn(shared(), no);
      // Top folders that were not available wait for the next build.
      if (i < shared().size() && shared()[i].record().level() == 0 && shared()[i].record().available())
        SyncShareFolder(no);
    }
  } else if (bytes) {
    items().DeleteChildTreeItems(items().sharedRoot());
    const bool hadFolders = !shared().empty();
    lists().CloseShareFolderList();
    if (hadFolders) {
      // The empty snapshot means that no sub-folder is matched with an earlier number.
      BuildShareFolderList({});
      lists().loadSharedList(false);
      // The reloaded folders are shown at once.
      items().insertList(shared(), items().sharedRoot(), lists().sharedExpanded(), kSharedRoot, nullptr);
    }
  }
  if (bytes) lists().WriteShareFolderLists();
  items().rebuilding() = false;
  CPaperdeskApp& a = CPaperdeskApp::current();
  const FolderNo current = a.GetCurrentFolderNo();
  // Deleting items can make Qt choose another current item. When the current folder's record is
  // gone or its item is not the selected one, the selection falls back to the Shared root.
  if (CPaperdeskFdrView::IsUserFolder(current)) {
    const auto rec = lists().FindFolderInformation(current);
    if (!rec || items().widget()->currentItem() != items().itemOfRecord(*rec))
      items().widget()->setCurrentItem(items().sharedRoot());
  }
  items().widget()->viewport()->update();
  return bytes ? 1 : 0;
}

namespace {
void collapse(QTreeWidgetItem* item, FolderRecord& rec) {
  if (item) item->setExpanded(false);
  rec.setExpanded(false);
}
}  // namespace

// Entries stand in depth-first order, each folder directly before its sub-tree. The new one goes
// to the end of the parent's sub-tree, which moves later entries but leaves parentIndex valid. On
// failure the inserted entry is erased again.
bool ShareFolders::addSharedSubFolder(size_t parentIndex, const std::string& name) {
  FolderRecord parent = shared()[parentIndex].record();
  const std::string dir = tree::withSlash(tree::joinPath(parent.directory(), name));
  const FolderNo no = lists().GetNewShareFolderNo();
  if (!tree::fitsRecord(dir) || no == 0) return false;
  const size_t at = FolderLists::subtreeEnd(shared(), parentIndex);
  shared().insert(shared().begin() + std::ptrdiff_t(at), RecordFile{});
  // The insert can move the elements, so this reference is taken only after it; parent spans
  // mapped bytes, not a vector element.
  RecordFile& r = shared()[at];
  if (!lists().CreateFolderInformation(no, r)) {
    shared().erase(shared().begin() + std::ptrdiff_t(at));
    return false;
  }
  r.record().create(no, parent.number(), parent.level() + 1, (parent.stateWord() & 0xFFFF0000u) | 1u, name, dir);
  if (!items().InsertFolderTreeItem(r.record(), items().itemOfRecord(parent))) {
    lists().DeleteFolderInformation(no, r);
    shared().erase(shared().begin() + std::ptrdiff_t(at));
    return false;
  }
  return true;
}

int ShareFolders::SyncShareFolder(FolderNo folder) {
  if (!items().sharedRoot()) return 0;
  const size_t fi = FolderLists::indexIn(shared(), folder);
  if (fi == shared().size()) return 0;
  tree::SubFolderList list;
  const bool read = list.open(shared()[fi].record().directory(), true) == pf::Status::Ok;
  return syncAt(fi, list, read);
}

// Compares the entries below fi with the names in its list, in two passes: the first removes,
// updates or descends into known sub-folders, the second adds listed names that had no entry. The
// caller hands over the opened list, so it is not opened twice. Entry fi itself can be gone on
// return.
int ShareFolders::syncAt(size_t fi, tree::SubFolderList& list, bool read) {
  FolderRecord f = shared()[fi].record();
  QTreeWidgetItem* fItem = items().itemOfRecord(f);
  if (!read) {
    // Without a readable list a sub-folder disappears together with its sub-tree, while a top
    // folder keeps its entry, is marked unavailable and loses only what lies below it.
    if (f.level() != 0) {
      items().deleteItem(fItem);
      lists().removeEntries(shared(), fi, FolderLists::subtreeEnd(shared(), fi), true);
    } else {
      items().DeleteChildTreeItems(fItem);
      collapse(fItem, f);
      if (f.available()) {
        f.setState(false, f.readOnly());
        items().UpdateFolderTreeItemImage(f);
      }
      lists().removeEntries(shared(), fi + 1, FolderLists::subtreeEnd(shared(), fi), true);
    }
    return 0;
  }
  std::vector<std::string> names;
  for (const std::string& n : list.names())
    if (tree::fitsRecord(tree::joinPath(f.directory(), n))) names.push_back(n);
  list.close();
  if (names.empty()) {
    if (FolderLists::subtreeEnd(shared(), fi) > fi + 1) {
      items().DeleteChildTreeItems(fItem);
      collapse(fItem, f);
      lists().removeEntries(shared(), fi + 1, FolderLists::subtreeEnd(shared(), fi), true);
    }
    return 1;
  }
  std::unordered_map<std::string, size_t> byName;
  for (size_t k = names.size(); k-- > 0;) byName[names[k]] = k;  // the first of equal names
  std::vector<bool> matched(names.size(), false);

  // The end is computed anew on each pass, because removals and the nested sync change the vector.
  // Stepping by whole sub-trees visits direct sub-folders only.
  for (size_t i = fi + 1; i < FolderLists::subtreeEnd(shared(), fi);) {
    if (!shared()[i].isOpen()) {
      ++i;
      continue;
    }
    FolderRecord e = shared()[i].record();
    const std::string name = e.name();
    const FolderNo eNo = e.number();
    QTreeWidgetItem* eItem = items().itemOfRecord(e);
    const auto found = byName.find(name);
    if (found == byName.end()) {
      // Another computer took it out of the list.
      items().deleteItem(eItem);
      if (fItem && fItem->childCount() == 0) collapse(fItem, f);
      // The next entry moves up to position i, so i is not advanced.
      lists().removeEntries(shared(), i, FolderLists::subtreeEnd(shared(), i), true);
      continue;
    }
    matched[found->second] = true;
    // A list that opens says that its directory is there, without a search.
    tree::SubFolderList eList;
    const bool eRead = eItem && eList.open(e.directory(), true) == pf::Status::Ok;
    if (eRead || ExistsSubFolderDirectory(f, name)) {
      if (!e.available()) {
        e.setState(true, e.readOnly());
        items().UpdateFolderTreeItemImage(e);
      }
      if (!eItem) items().InsertFolderTreeItem(e, fItem);
      else syncAt(i, eList, eRead);
      // The nested sync removes e when its directory exists but its list did not open. Position i
      // then holds another entry, which must be looked at next, so i advances only if the number
      // is still eNo.
      if (i < shared().size() && shared()[i].isOpen() && shared()[i].record().number() == eNo)
        i = FolderLists::subtreeEnd(shared(), i);
    } else {
      if (e.available()) {
        e.setState(false, e.readOnly());
        items().UpdateFolderTreeItemImage(e);
      }
      if (eItem && eItem->childCount() > 0) {
        items().DeleteChildTreeItems(eItem);
        collapse(eItem, e);
      }
      const size_t end = FolderLists::subtreeEnd(shared(), i);
      // The records below stay, but their items were deleted with the parent's children. Clearing
      // the field keeps them from naming deleted items, and a later sync inserts new ones once the
      // directory is back.
      for (size_t k = i + 1; k < end; ++k)
        if (shared()[k].isOpen()) shared()[k].record().setTreeItem(0);
      i = end;
    }
  }

  int result = 1;
  for (size_t k = 0; k < names.size(); ++k) {
    // With names A, B, A, byName gives 0 for A, so the A at 2 is skipped and a repeated name adds
    // one folder.
    if (matched[k] || byName[names[k]] != k || !ExistsSubFolderDirectory(f, names[k])) continue;
    if (!addSharedSubFolder(fi, names[k])) {
      result = 0;
      continue;
    }
    // Collapsed, with the button that says it has sub-folders.
    if (!f.expanded() && fItem) fItem->setExpanded(false);
    // The folder just added has nothing below it yet, so it is the last entry of the sub-tree:
    // with an end of 9 it went to index 9, and the end is now 10.
    LoadShareSubFolders(shared()[FolderLists::subtreeEnd(shared(), fi) - 1].record().number(), false);
  }
  return result;
}

// Adds the listed names without comparing them with entries already there, so it is meant for a
// folder whose sub-folders are not loaded yet. Each sub-tree is loaded before the next sibling,
// which keeps the depth-first order. The first failure ends the walk, and what was added until
// then stays.
int ShareFolders::LoadShareSubFolders(FolderNo folder, bool expand) {
  const size_t fi = FolderLists::indexIn(shared(), folder);
  if (fi == shared().size()) return 0;
  FolderRecord f = shared()[fi].record();
  if (tree::countAllSubFolders(f.directory()) == 0) return 1;
  tree::SubFolderList list;
  if (list.open(f.directory(), true) != pf::Status::Ok) return 0;
  const std::vector<std::string> names = list.names();
  list.close();
  for (const std::string& name : names) {
    if (!tree::fitsRecord(tree::joinPath(f.directory(), name))) continue;
    if (!addSharedSubFolder(fi, name)) return 0;
    const FolderNo added = shared()[FolderLists::subtreeEnd(shared(), fi) - 1].record().number();
    if (expand) {
      if (QTreeWidgetItem* item = items().itemOfRecord(f)) item->setExpanded(true);
      f.setExpanded(true);
    }
    if (!LoadShareSubFolders(added, expand)) return 0;
  }
  return 1;
}

int ShareFolders::ExistsSubFolderDirectory(const FolderRecord& folder, const std::string& name) {
  return plat::path::exists(tree::joinPath(folder.directory(), name)) ? 1 : 0;
}

namespace {
// `path` with `from` (a directory) replaced at its start by `to`.
std::string movedPath(const std::string& path, const std::string& from, const std::string& to) {
  // `from` must have no final '/', so that only whole names match: moving /s/a to /s/b turns
  // /s/a/x into /s/b/x and leaves /s/ab/x alone.
  if (path.compare(0, from.size(), from) != 0 || (path.size() > from.size() && path[from.size()] != '/')) return path;
  return std::string(plat::text::cutAtBoundary(to + path.substr(from.size()), tree::kMaxPathBytes));
}
}  // namespace

// A result of 0 with *unusable set to 1 means that the name was refused; with 0, that another step
// failed.
int ShareFolders::RenameShareFolderDirectory(FolderNo folder, const std::string& name, int* unusable) {
  if (unusable) *unusable = 0;
  const size_t fi = FolderLists::indexIn(shared(), folder);
  if (fi == shared().size()) return 0;
  FolderRecord f = shared()[fi].record();
  const auto parent = lists().FindFolderInformation(f.parent());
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
    // The mkdir also fails when the target exists. Creating a list there then works only in a
    // writable directory without one. Such a directory passes this test, but the rename below
    // refuses to replace it.
    if (probe.create(target) != pf::Status::Ok) {
      if (unusable) *unusable = 1;
      return 0;
    }
    probe.close();
    pf::remove(tree::joinPath(target, tree::kSubFolderListName));
  }
  const std::string oldName = f.name();
  tree::SubFolderList list;
  // The list is changed before the directory, so a name missing from it stops the rename while the
  // directory is untouched. If the move then fails, the old name is put back.
  if (list.open(parent->directory(), false) != pf::Status::Ok || list.rename(oldName, name) != pf::Status::Ok) return 0;
  list.close();
  const std::string source = tree::joinPath(parent->directory(), oldName);
  // Never onto an existing directory, as a move of a directory on Win32.
  if (pf::renameNoReplace(source, target) != pf::Status::Ok) {
    if (list.open(parent->directory(), false) == pf::Status::Ok) list.rename(name, oldName);
    return 0;
  }
  const std::string from = tree::withoutSlash(source), to = tree::withoutSlash(target);
  f.setName(name);
  // The record's own path serves as the start to replace, so it always matches and a final '/'
  // survives: /s/a/ becomes /s/b/.
  f.setDirectory(movedPath(f.directory(), tree::withoutSlash(f.directory()), to));
  const size_t end = FolderLists::subtreeEnd(shared(), fi);
  for (size_t k = fi + 1; k < end; ++k) {
    if (!shared()[k].isOpen()) continue;
    FolderRecord e = shared()[k].record();
    e.setDirectory(movedPath(e.directory(), from, to));
  }
  return 1;
}

}  // namespace paperdesk
