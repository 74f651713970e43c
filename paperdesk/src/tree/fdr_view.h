#pragma once
// CPaperdeskFdrView: the folder tree, the left pane of the main window.
// It shows the Desktop list and the shared list under the roots "Desktop"
// and "Share folder" in a Qt tree, keeps expanded states and the current
// folder in the list files, renames folders in place, creates, deletes,
// moves, copies and backs up folders, and answers the rest of the
// program's folder questions.
//
// What it holds is in parts of their own, each with its state: the lists
// and their files (fdr_lists.h), the tree's items (fdr_items.h), the drag
// (fdr_drag.h) and the shared folders (share_folders.h).  The view keeps
// the names its callers use, each handing on.  The rest is spread by
// subject: fdr_view.cpp (start, end, notifications), fdr_queries.cpp,
// fdr_rename.cpp, fdr_arrange.cpp, fdr_create.cpp, fdr_delete.cpp,
// fdr_move.cpp, fdr_backup.cpp.
#include <paperdesk/panes.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fdr_backup.h"
#include "fdr_drag.h"
#include "fdr_items.h"
#include "fdr_lists.h"
#include "fdr_undo.h"
#include "folder_files.h"
#include "record_files.h"
#include "share_folders.h"

class QTreeWidgetItem;

namespace paperdesk {

class CFolderPropertyDlg;
class CNewFolderDlg;

namespace tree {
class FolderDocuments;
class FolderTreeWidget;
}  // namespace tree

// The folder operations' journal files beside the folder lists, and their
// words (fdr_journal.cpp).
inline constexpr const char* kFolderDeleteJournal = ".folder-delete";
inline constexpr const char* kFolderMoveJournal = ".folder-move";
std::string folderJournalWords(const std::string& stage, FolderNo folder, FolderNo other, const std::string& directory,
                               const std::string& otherDirectory);

class CPaperdeskFdrView : public FolderTreePane {
 public:
  // Reads the texts and the lists (the shared ones when the shared-folder
  // function is on), makes the stored folder current and builds the tree.
  explicit CPaperdeskFdrView(QWidget* parent = nullptr);
  ~CPaperdeskFdrView() override;
  CPaperdeskFdrView(const CPaperdeskFdrView&) = delete;
  CPaperdeskFdrView& operator=(const CPaperdeskFdrView&) = delete;

  // --- the pane ----------------------------------------------------------------------
  QWidget* widget() override;
  int SelectFolder(FolderNo folder) override;
  uint32_t GetNumberOfFolders(int list) override;
  FolderNo GetFolderNoByIndex(uint32_t index, int list) override;
  int GetFolderKind(FolderNo folder, uint8_t* kind, int* readOnly, int* available) override;
  // The new folder's number; 0 for a Desktop (or invalid) parent, 0x10000
  // for a shared one when nothing was created.  `copyNaming` names it
  // "Copy of ...".
  FolderNo CreateFolder(FolderNo parent, const std::string& name, const std::string& directory,
                        int copyNaming) override;
  int UpdateShareFolder() override;
  // Enter and Escape go to the label editor while one is open, before the
  // frame's accelerators see them.
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  // Discards a pending folder undo record; 0 when there was none.
  int CancelFolderUndo() override { return undo_->CancelFolderUndo(); }
  int GetDropTargetFolder(FolderNo* folder, int x, int y) override;
  int GetFolderAtPoint(FolderNo* folder, int x, int y) override;
  int CheckFolderName(const std::string& name, FolderNo parent, FolderNo except) override;
  int GetFolderName(FolderNo folder, std::string* name, int withPath) override;
  int RenameFolder(FolderNo folder, const std::string& name, int check, int keepUndo) override;
  int GetFolderPath(FolderNo folder, std::string* path) override;
  int GetFolderStatus(FolderNo folder, FolderFileStatus* status) override;
  int GetFolderKindName(FolderNo folder, std::string* name) override;
  int GetFolderLevel(FolderNo folder, uint32_t* level) override;
  int GetFolderViewOrigin(FolderNo folder, int* x, int* y) override { return lists_->getViewValues(folder, 0, x, y); }
  int SetFolderViewOrigin(FolderNo folder, int x, int y) override { return lists_->setViewValues(folder, 0, x, y); }
  int GetFolderViewExtent(FolderNo folder, int* cx, int* cy) override {
    return lists_->getViewValues(folder, 2, cx, cy);
  }
  int SetFolderViewExtent(FolderNo folder, int cx, int cy) override { return lists_->setViewValues(folder, 2, cx, cy); }
  uint32_t GetNumberOfSubFolders(FolderNo folder) override;
  FolderNo GetSubFolderNo(FolderNo folder, uint32_t index) override;
  int ArrangeFolder(int type) override;
  int RenameSelectedFolder() override;
  int GetNewFolderName(const std::string& base, FolderNo parent, std::string* name, int copyNaming) override;
  int UndoFolderOperation() override { return undo_->UndoFolderOperation(); }

  // --- folder operations -------------------------------------------------------------
  int CreateNewFolder() override;
  int CreateShareFolder() override;
  int ReleaseShareFolder(FolderNo folder, int confirm, int progress) override;
  int DeleteFolder(FolderNo folder, int confirm, int dustBox, int progress, int rebuild) override;
  int BackupFolder(FolderNo folder) override { return backup_->BackupFolder(folder); }
  int OpenFolderProperty(FolderNo folder) override;
  // 0x10000 on failure.
  FolderNo AddShareTopFolder(const std::string& name, const std::string& path);
  // 0 when every Desktop number is in use.
  FolderNo GetNewDesktopFolderNo();
  int MoveFolder(FolderNo source, FolderNo destination, int keepUndo);
  void RecoverFolderOperations() override;
  int CopyFolder(FolderNo source, FolderNo destination);
  int CopySubFolders(FolderNo source, FolderNo made, float position, float step);
  // What a drop of `source` on `target` would do (fdr_drag.h).
  using Drop = FolderDrop;
  Drop DropAction(FolderNo source, FolderNo target, bool copy) { return drag_->DropAction(source, target, copy); }
  // The documents of the folders; the store's by default.
  void setFolderDocuments(std::unique_ptr<tree::FolderDocuments> documents);
  tree::FolderDocuments& folderDocuments() { return *documents_; }
  // The open Folder Properties window, if any.
  CFolderPropertyDlg* propertyDialog() const { return property_.get(); }
  // The folder being dragged, while a drag runs.
  std::optional<FolderNo> draggedFolder() const { return drag_->draggedFolder(); }
  // What the drag would do at the pointer now.
  Drop dragDrop() const { return drag_->dragDrop(); }

  // --- the tree ------------------------------------------------------------------------
  // Inserts the roots and every folder (the constructor calls it).
  int OnInitialUpdate();
  int RebuildFolderTree(FolderNo select);
  FolderNo GetParentFolderNo(FolderNo folder);
  static bool IsUserFolder(FolderNo folder) { return folder != kDesktopRoot && folder != kSharedRoot; }
  // -1, 0 or 1: sort mode 1/2 by name in the user's locale, 12/13 by the
  // records' creation times; folders of a smaller level first.
  int FolderTreeItemCompare(FolderNo a, FolderNo b, int mode);
  int sortMode() const { return sortMode_; }
  tree::FolderTreeWidget* treeWidget() const { return items_->widget(); }
  // The folder whose item holds the drop highlight.
  std::optional<FolderNo> dropHighlighted() const { return items_->dropHighlighted(); }
  // The folder of a tree item, and the item of a folder (none without one).
  FolderNo folderOf(const QTreeWidgetItem* item) const { return items_->folderOf(item); }
  QTreeWidgetItem* itemOf(FolderNo folder) const { return items_->itemOf(folder); }

  // --- the parts -----------------------------------------------------------------------
  FolderLists& Lists() { return *lists_; }
  FolderTreeItems& Items() { return *items_; }
  FolderDrag& Drag() { return *drag_; }
  ShareFolders& Shares() { return *shares_; }
  FolderUndo& Undo() { return *undo_; }
  FolderBackup& Backup() { return *backup_; }
  struct Texts;
  const Texts& texts() const { return *texts_; }
  // A line in the log for the method, in debug mode 2.
  void trace(const char* method) const;
  // A message box over the tree's window.
  int messageBox(const std::string& text, const std::string& caption, unsigned style);
  // A folder creation's failure told in words under `caption`; 0.
  int notCreated(const std::string& caption);

  // --- records and list files (fdr_lists.h) ---------------------------------------------
  FolderNo ReadDesktopFolderNo(uint32_t index) { return lists_->ReadDesktopFolderNo(index); }
  int WriteDesktopInformation() { return lists_->WriteDesktopInformation(); }
  FolderNo ReadShareFolderNo(uint32_t index) { return lists_->ReadShareFolderNo(index); }
  std::optional<tree::FolderRecord> FindFolderInformation(FolderNo folder) {
    return lists_->FindFolderInformation(folder);
  }
  // Year, month, day, hour, minute, second, 0 of the record file's
  // creation (the birth time, else the status change), local time.
  int GetFolderInformationFileStatus(FolderNo folder, uint16_t date[7]) {
    return lists_->GetFolderInformationFileStatus(folder, date);
  }

  // --- shared folders (share_folders.h) ----------------------------------------------------
  int RefreshShareFolders() { return shares_->RefreshShareFolders(); }
  int RenameShareFolderDirectory(FolderNo folder, const std::string& name, int* unusable) {
    return shares_->RenameShareFolderDirectory(folder, name, unusable);
  }
  bool sharedFoldersOn() const { return sharedOn_; }

 private:
  using List = FolderLists::List;

  // The lists, as the operations' files name them.
  List& listOf(FolderNo folder) { return lists_->listOf(folder); }
  static size_t indexIn(const List& list, FolderNo folder) { return FolderLists::indexIn(list, folder); }
  static size_t subtreeEnd(const List& list, size_t i) { return FolderLists::subtreeEnd(list, i); }

  // Notifications.
  void onSelectionChanged(QTreeWidgetItem* item);
  void onExpanded(QTreeWidgetItem* item, bool expanded);
  bool onKeyDown(int key);
  void onKeyUp(int key);
  void onFocusIn();
  bool onBeginLabelEdit(QTreeWidgetItem* item);
  void onEndLabelEdit(QTreeWidgetItem* item, const std::optional<std::string>& text);
  void showNameTaken(const std::string& name);
  void showRenameFailed(const std::string& name);

  // Operations.
  // The New Folder dialog's texts, for a Desktop folder or a shared top folder.
  void fillNewFolderDialog(CNewFolderDlg& dlg, bool share) const;
  FolderNo createShared(FolderNo parent, const std::string& name, const std::string& path, bool copyNaming);
  FolderNo createDesktop(FolderNo parent, const std::string& name, const std::string& path, bool copyNaming);
  int deleteUnavailable(FolderNo folder, bool confirm, bool progress, bool rebuild);
  // Removes the directory of entry `index` when no other folder names it.
  // One that stays because a copy's file is still in it (a copy still
  // being made, or another user's) gives a line for the user: the directory
  // and what it holds; else "".
  std::string removeDirectoryOf(const List& list, size_t index);
  bool desktopMove(FolderNo source, FolderNo destination, bool keepUndo);
  // A new folder under `destination` with the source's documents and
  // sub-folders; 0 when nothing stays of it.
  // `beforeCreate` gets the new folder's number and directory before it is
  // made (false: nothing is made).
  FolderNo copyInto(FolderNo source, FolderNo destination, bool copyNaming,
                    const std::function<bool(FolderNo, const std::string&)>& beforeCreate = {});
  // The journals of a folder's delete into the dust box and of a move
  // across kinds, beside the folder lists.
  std::string folderJournalPath(const char* name) const;
  // The folder a journal names: a Desktop folder by its number, a shared one
  // by its directory (shared numbers are given afresh at each start); 0 for none.
  FolderNo journaledFolder(FolderNo number, const std::string& directory);
  // The documents' own recovery in the folder and its sub-folders.
  void recoverDocumentsBelow(FolderNo folder);

  std::unique_ptr<tree::FolderDocuments> documents_;
  std::unique_ptr<CFolderPropertyDlg> property_;
  bool nameCheck_ = false;
  std::unique_ptr<Texts> texts_;
  bool sharedOn_ = false;
  int sortMode_ = 2;
  std::unique_ptr<FolderLists> lists_;
  std::unique_ptr<FolderTreeItems> items_;
  std::unique_ptr<FolderDrag> drag_;
  std::unique_ptr<ShareFolders> shares_;
  std::unique_ptr<FolderUndo> undo_;
  std::unique_ptr<FolderBackup> backup_;
};

}  // namespace paperdesk
