// Backing a folder up into a directory the user picks: a directory named
// after the folder (and, when asked, one below it per sub-folder) with one
// ".pdk" file per document.  Folder and document names are other users'
// texts: each becomes one path component, so nothing is written outside
// the chosen directory.  The progress window's Cancel ends the backup
// after the document being written.
#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>

#include "fdr_backup.h"
#include "fdr_texts.h"
#include "fdr_view.h"
#include "folder_documents.h"
#include "folder_widget.h"

namespace paperdesk {

namespace mb = plat::ui::mb;

namespace {
// The directory `name` in `dir`; false when it neither was made nor exists.
bool makeBackupDirectory(const std::string& dir, bool* existed = nullptr) {
  if (::mkdir(dir.c_str(), 0755) == 0) return true;
  const bool there = errno == EEXIST && tree::isDirectory(dir);
  if (existed) *existed = there;
  return there;
}
}  // namespace

FolderBackup::FolderBackup(CPaperdeskFdrView& view) : view_(view) {}

int FolderBackup::exportFolder(FolderNo folder, const std::string& directory, float& position, float step,
                               bool& failed) {
  CPaperdeskApp& a = tree::app();
  tree::FolderDocuments& docs = view_.folderDocuments();
  const uint32_t n = docs.GetNumberOfFolderDocument(folder, nullptr);
  if (n == 0) {
    position += step;
    if (a.mainFrame() && !a.SetProgressStatus(1, uint32_t(position + 0.5f), 1)) cancelled_ = true;
    return 1;
  }
  const float share = step / float(n);
  // Documents of one folder may share a name: each gets a file of its own
  // ("Name (2).pdk" after "Name.pdk"), so that none replaces another.
  std::set<std::string> written;
  for (uint32_t i = 0; i < n && !cancelled_; ++i) {
    const DocumentNo d = docs.GetFolderDocumentNo(folder, i);
    const std::string name = d ? docs.DocumentName(folder, d) : "";
    std::string file;
    if (!name.empty()) {
      file = SafeFileName(name + ".pdk");
      for (int k = 2; written.count(file); ++k) file = SafeFileName(name + " (" + std::to_string(k) + ").pdk");
      written.insert(file);
    }
    // Documents of attached files only are written too, as a document
    // without pages: both levels of a backup take every document alike.
    if (!d || !docs.ExportDocumentToFile(folder, d, directory, file, 1, uint32_t(position + 0.5f),
                                         uint32_t(position + share + 0.5f), 0)) {
      failed = true;
      return 0;
    }
    position += share;
    if (a.mainFrame() && !a.SetProgressStatus(1, uint32_t(position + 0.5f), 1)) cancelled_ = true;
  }
  return 1;
}

int FolderBackup::BackupFolder(FolderNo folder) {
  view_.trace("BackupFolder");
  CPaperdeskApp& a = tree::app();
  const CPaperdeskFdrView::Texts& t = view_.texts();
  std::string name;
  if (!CPaperdeskFdrView::IsUserFolder(folder) && folder != kDesktopRoot) return 1;
  if (!view_.GetFolderName(folder, &name, 0)) return 1;
  const uint32_t below = view_.GetNumberOfSubFolders(folder);
  const bool withSubFolders = below > 0 && view_.messageBox(t.backupSubFolders, t.backupCaption,
                                                            mb::YesNo | mb::IconQuestion) == plat::ui::id::Yes;
  const auto chosen =
      plat::ui::folderName(view_.treeWidget() ? view_.treeWidget()->window() : nullptr, t.backupReferTitle, "");
  if (!chosen) return 1;
  if (chosen->empty() || !tree::isDirectory(*chosen)) {
    view_.messageBox(t.backupError, t.backupCaption, mb::Ok | mb::IconWarning);
    return 1;
  }
  const std::string target = tree::joinPath(*chosen, SafeFileName(name));
  bool existed = false;
  makeBackupDirectory(target, &existed);
  // Not overwriting copies nothing: the backup ends here.
  if (existed &&
      view_.messageBox(t.backupOverwrite, t.backupCaption, mb::YesNo | mb::IconInformation) != plat::ui::id::Yes)
    return 1;

  a.EnableMainWindow(0);
  const float step = 100.0f / float(1 + (withSubFolders ? below : 0));
  float position = 0;
  bool failed = false;
  cancelled_ =
      a.SetProgressStatus(1, 0, 1, t.backupCaption, t.backupMessage, t.backupCancel) == 0 && a.mainFrame() != nullptr;
  if (!cancelled_) exportFolder(folder, target, position, step, failed);
  if (!cancelled_ && !failed && withSubFolders) {
    if (!BackupSubFolders(folder, target, position, step)) failed = true;
    else if (!cancelled_) a.SetProgressStatus(1, 100, 1);
  }
  a.SetProgressStatus(0, 0, 0);
  a.EnableMainWindow(1);
  if (cancelled_) view_.messageBox(t.backupCancelled, t.backupCaption, mb::Ok | mb::IconError);
  else if (failed) view_.messageBox(t.backupError, t.backupCaption, mb::Ok | mb::IconWarning);
  cancelled_ = false;
  return 1;
}

int FolderBackup::BackupSubFolders(FolderNo folder, const std::string& directory, float& position, float step) {
  uint32_t level = 0;
  if (!view_.GetFolderLevel(folder, &level)) return 0;
  const uint32_t n = view_.GetNumberOfSubFolders(folder);
  for (uint32_t i = 0; i < n && !cancelled_; ++i) {
    const FolderNo s = view_.GetSubFolderNo(folder, i);
    uint32_t sLevel = 0;
    if (!s || !view_.GetFolderLevel(s, &sLevel)) return 0;
    if (sLevel != level + 1) continue;
    std::string name;
    if (!view_.GetFolderName(s, &name, 0)) return 0;
    const std::string dir = tree::joinPath(directory, SafeFileName(name));
    if (!makeBackupDirectory(dir)) return 0;
    bool failed = false;
    exportFolder(s, dir, position, step, failed);
    if (failed) return 0;
    if (view_.GetNumberOfSubFolders(s) > 0 && !BackupSubFolders(s, dir, position, step)) return 0;
  }
  return 1;
}

}  // namespace paperdesk
