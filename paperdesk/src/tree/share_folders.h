#pragma once
// The shared folders: the working list built from sharetop.cfg and the
// subfdr.cfg lists of the shared directories, kept in step with what other
// computers change, and the snapshot that lets a rebuild give the folders
// it finds again their numbers and expanded states.
#include <paperdesk/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folder_files.h"
#include "record_files.h"

namespace paperdesk {

class CPaperdeskFdrView;
class FolderLists;
class FolderTreeItems;

// One shared folder as a rebuild found it, for the next build to give the
// folders it finds again their numbers.  A placeholder (valid false)
// matches nothing and keeps the positions.
struct ShareFolderSnapshot {
  bool valid = false;
  FolderNo number = 0, parent = 0;
  uint32_t level = 0;
  std::string name, path;
  bool expanded = false, current = false;
};

class ShareFolders {
 public:
  explicit ShareFolders(CPaperdeskFdrView& view);

  int BuildShareFolderList(const std::vector<ShareFolderSnapshot>& previous);
  int RefreshShareFolders();
  int SyncShareFolder(FolderNo folder);
  int LoadShareSubFolders(FolderNo folder, bool expand);
  int ExistsSubFolderDirectory(const tree::FolderRecord& folder, const std::string& name);
  int RenameShareFolderDirectory(FolderNo folder, const std::string& name, int* unusable);
  std::vector<ShareFolderSnapshot> SaveShareFolderTreeState();
  void RestoreShareFolderTreeState(const std::vector<ShareFolderSnapshot>& snapshot);

 private:
  struct Build;
  int buildSubFolderRecords(tree::FolderRecord folder, Build& build);
  void addSnapshotEntries(const tree::FolderRecord& folder, std::vector<ShareFolderSnapshot>& out, bool& failed);
  // SyncShareFolder on the entry at `index`, its list read already (or not readable).
  int syncAt(size_t index, tree::SubFolderList& list, bool read);
  // A new sub-folder with its record and item at the end of a folder's sub-tree.
  bool addSharedSubFolder(size_t parentIndex, const std::string& name);
  FolderLists& lists();
  FolderTreeItems& items();
  std::vector<tree::RecordFile>& shared();

  CPaperdeskFdrView& view_;
};

}  // namespace paperdesk
