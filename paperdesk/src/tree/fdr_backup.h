#pragma once
// Backing a folder up into a directory the user picks, with its
// sub-folders when asked, under the progress window whose Cancel ends it.
#include <paperdesk/types.h>

#include <string>

namespace paperdesk {

class CPaperdeskFdrView;

class FolderBackup {
 public:
  explicit FolderBackup(CPaperdeskFdrView& view);

  int BackupFolder(FolderNo folder);
  int BackupSubFolders(FolderNo folder, const std::string& directory, float& position, float step);

 private:
  int exportFolder(FolderNo folder, const std::string& directory, float& position, float step, bool& failed);

  CPaperdeskFdrView& view_;
  bool cancelled_ = false;
};

}  // namespace paperdesk
