#pragma once
// CPaperdeskFdrView: the folder tree, the left pane of the main window.
// It keeps the Desktop list and the shared list (one open, mapped folder
// record per folder, in tree pre-order), shows them under the roots
// "Desktop" and "Share folder" in a Qt tree, keeps expanded states and the
// current folder in the list files, renames folders in place, keeps the
// shared folders in step with the shared directories that other computers
// change, and answers the rest of the program's folder questions.
//
// The implementation is spread by subject: fdr_view.cpp (start, end, the
// tree and its notifications), fdr_lists.cpp (the list files and records),
// fdr_queries.cpp, fdr_rename.cpp, fdr_arrange.cpp (arrange and rebuild),
// share_build.cpp and share_sync.cpp (the shared lists).
#include <paperdesk/panes.h>

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "folder_files.h"
#include "record_files.h"

class QTreeWidgetItem;

namespace paperdesk {

class CFolderPropertyDlg;
class CNewFolderDlg;

namespace tree {
class FolderDocuments;
class FolderTreeWidget;
}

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
  int CancelFolderUndo() override;
  int GetDropTargetFolder(FolderNo* folder, int x, int y) override;
  int GetFolderAtPoint(FolderNo* folder, int x, int y) override;
  int CheckFolderName(const std::string& name, FolderNo parent, FolderNo except) override;
  int GetFolderName(FolderNo folder, std::string* name, int withPath) override;
  int RenameFolder(FolderNo folder, const std::string& name, int check, int keepUndo) override;
  int GetFolderPath(FolderNo folder, std::string* path) override;
  int GetFolderStatus(FolderNo folder, FolderFileStatus* status) override;
  int GetFolderKindName(FolderNo folder, std::string* name) override;
  int GetFolderLevel(FolderNo folder, uint32_t* level) override;
  int GetFolderViewOrigin(FolderNo folder, int* x, int* y) override;
  int SetFolderViewOrigin(FolderNo folder, int x, int y) override;
  int GetFolderViewExtent(FolderNo folder, int* cx, int* cy) override;
  int SetFolderViewExtent(FolderNo folder, int cx, int cy) override;
  uint32_t GetNumberOfSubFolders(FolderNo folder) override;
  FolderNo GetSubFolderNo(FolderNo folder, uint32_t index) override;
  int ArrangeFolder(int type) override;
  int RenameSelectedFolder() override;
  int GetNewFolderName(const std::string& base, FolderNo parent, std::string* name, int copyNaming) override;
  int UndoFolderOperation() override;

  // --- folder operations -------------------------------------------------------------
  int CreateNewFolder() override;
  int CreateShareFolder() override;
  int ReleaseShareFolder(FolderNo folder, int confirm, int progress) override;
  int DeleteFolder(FolderNo folder, int confirm, int dustBox, int progress, int rebuild) override;
  int BackupFolder(FolderNo folder) override;
  int OpenFolderProperty(FolderNo folder) override;
  // 0x10000 on failure.
  FolderNo AddShareTopFolder(const std::string& name, const std::string& path);
  // 0 when every Desktop number is in use.
  FolderNo GetNewDesktopFolderNo();
  int BackupSubFolders(FolderNo folder, const std::string& directory, float& position, float step);
  int MoveFolder(FolderNo source, FolderNo destination, int keepUndo);
  int CopyFolder(FolderNo source, FolderNo destination);
  int CopySubFolders(FolderNo source, FolderNo made, float position, float step);
  // What a drop of `source` on `target` would do: none, a move, a copy or
  // a new shared top folder for the source's directory.
  enum class Drop { None, Move, Copy, Link };
  Drop DropAction(FolderNo source, FolderNo target, bool copy);
  // The documents of the folders; the store's by default.
  void setFolderDocuments(std::unique_ptr<tree::FolderDocuments> documents);
  tree::FolderDocuments& folderDocuments() { return *documents_; }
  // The open Folder Properties window, if any.
  CFolderPropertyDlg* propertyDialog() const { return property_.get(); }
  // The folder being dragged, while a drag runs.
  std::optional<FolderNo> draggedFolder() const;
  // What the drag would do at the pointer now.
  Drop dragDrop() const { return dragDrop_; }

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
  tree::FolderTreeWidget* treeWidget() const;
  // The folder whose item holds the drop highlight.
  std::optional<FolderNo> dropHighlighted() const;
  // The folder of a tree item, and the item of a folder (none without one).
  FolderNo folderOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* itemOf(FolderNo folder) const;

  // --- records and list files ---------------------------------------------------------
  int ReadDesktopViewExtent(int32_t* x, int32_t* y);
  int ReadDesktopViewOrigin(int32_t* x, int32_t* y);
  uint32_t ReadDesktopExpandState();
  FolderNo ReadDesktopLastFolderNo();
  uint32_t ReadNumberOfDesktopFolders();
  FolderNo ReadDesktopFolderNo(uint32_t index);
  int WriteDesktopInformation();
  uint32_t ReadShareExpandState();
  uint32_t ReadNumberOfShareTopFolders();
  uint32_t ReadNumberOfShareFolders();
  FolderNo ReadShareFolderNo(uint32_t index);
  int WriteShareFolderLists();
  int SaveShareTopFolders();
  int CloseShareFolderList();
  // 0 when every shared number is in use.
  FolderNo GetNewShareFolderNo();
  std::optional<tree::FolderRecord> FindFolderInformation(FolderNo folder);
  int CreateFolderInformation(FolderNo folder, tree::RecordFile& record);
  int OpenFolderInformation(FolderNo folder, tree::RecordFile& record);
  int DeleteFolderInformation(FolderNo folder, tree::RecordFile& record);
  // Year, month, day, hour, minute, second, 0 of the record file's
  // creation (the birth time, else the status change), local time.
  int GetFolderInformationFileStatus(FolderNo folder, uint16_t date[7]);
  std::string recordPath(FolderNo folder) const;

  // --- shared folders ---------------------------------------------------------------------
  int BuildShareFolderList(const std::vector<ShareFolderSnapshot>& previous);
  int RefreshShareFolders();
  int SyncShareFolder(FolderNo folder);
  int LoadShareSubFolders(FolderNo folder, bool expand);
  int ExistsSubFolderDirectory(const tree::FolderRecord& folder, const std::string& name);
  int RenameShareFolderDirectory(FolderNo folder, const std::string& name, int* unusable);
  std::vector<ShareFolderSnapshot> SaveShareFolderTreeState();
  bool sharedFoldersOn() const { return sharedOn_; }

 private:
  using List = std::vector<tree::RecordFile>;
  struct Texts;

  // Lists.
  List& listOf(FolderNo folder) { return folder >> 16 == 0 ? desktop_ : shared_; }
  static size_t indexIn(const List& list, FolderNo folder);
  static size_t subtreeEnd(const List& list, size_t i);
  void removeEntries(List& list, size_t from, size_t to, bool deleteRecords);
  void loadDesktopList();
  void loadSharedList(bool readOnlyTest);
  void closeDesktopList();
  // A list file of the Desktop folder, opened with no sharing; none when
  // it is missing or in use.
  std::optional<std::vector<uint8_t>> readListFile(const char* name) const;

  // Shared building.
  struct Build;
  int buildSubFolderRecords(tree::FolderRecord folder, Build& build);
  void addSnapshotEntries(const tree::FolderRecord& folder, std::vector<ShareFolderSnapshot>& out, bool& failed);
  // SyncShareFolder on the entry at `index`, its list read already (or not readable).
  int syncAt(size_t index, tree::SubFolderList& list, bool read);
  // A new sub-folder with its record and item at the end of a folder's sub-tree.
  bool addSharedSubFolder(size_t parentIndex, const std::string& name);

  // Tree items.
  QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, const std::string& text, FolderNo folder, int image,
                              int selectedImage);
  QTreeWidgetItem* InsertFolderTreeItem(tree::FolderRecord record, QTreeWidgetItem* parent);
  void UpdateFolderTreeItemImage(tree::FolderRecord record);
  void DeleteChildTreeItems(QTreeWidgetItem* item);
  void deleteItem(QTreeWidgetItem* item);
  void forgetItems(QTreeWidgetItem* item);
  QTreeWidgetItem* itemOfRecord(const tree::FolderRecord& record) const;
  void insertList(List& list, QTreeWidgetItem* root, bool rootExpanded, FolderNo select, QTreeWidgetItem** selected);
  QTreeWidgetItem* itemAtScreen(int x, int y) const;
  int getViewValues(FolderNo folder, size_t first, int* x, int* y);
  int setViewValues(FolderNo folder, size_t first, int x, int y);
  void setDropHighlight(QTreeWidgetItem* item);
  void RestoreShareFolderTreeState(const std::vector<ShareFolderSnapshot>& snapshot);

  // Notifications.
  void onSelectionChanged(QTreeWidgetItem* item);
  void onExpanded(QTreeWidgetItem* item, bool expanded);
  bool onKeyDown(int key);
  void onKeyUp(int key);
  void onFocusIn();
  bool onBeginLabelEdit(QTreeWidgetItem* item);
  void onEndLabelEdit(QTreeWidgetItem* item, const std::optional<std::string>& text);
  void leaveRenameUndo(FolderNo folder, const std::string& oldName);
  void showNameTaken(const std::string& name);
  void showRenameFailed(const std::string& name);
  void trace(const char* method) const;

  // Operations.
  void leaveUndo(uint32_t operation, void* data);
  // A Desktop list change: a pending move record would restore a list
  // that no longer matches the records.
  void desktopListChanged();
  // The New Folder dialog's texts, for a Desktop folder or a shared top folder.
  void fillNewFolderDialog(CNewFolderDlg& dlg, bool share) const;
  FolderNo createShared(FolderNo parent, const std::string& name, const std::string& path, bool copyNaming);
  FolderNo createDesktop(FolderNo parent, const std::string& name, const std::string& path, bool copyNaming);
  int deleteUnavailable(FolderNo folder, bool confirm, bool progress, bool rebuild);
  // Removes the directory of entry `index` when no other folder names it.
  void removeDirectoryOf(const List& list, size_t index);
  int messageBox(const std::string& text, const std::string& caption, unsigned style);
  int exportFolder(FolderNo folder, const std::string& directory, float& position, float step, bool& failed);
  bool desktopMove(FolderNo source, FolderNo destination, bool keepUndo);
  // A new folder under `destination` with the source's documents and
  // sub-folders; 0 when nothing stays of it.
  FolderNo copyInto(FolderNo source, FolderNo destination, bool copyNaming);
  // The drag.
  void beginDrag(QTreeWidgetItem* item);
  void dragMove(const QPoint& screen, bool copy);
  void dragEnd(const QPoint& screen, bool copy);

  std::unique_ptr<tree::FolderDocuments> documents_;
  std::unique_ptr<CFolderPropertyDlg> property_;
  QTreeWidgetItem* dragItem_ = nullptr;
  bool dragCopy_ = false;
  bool backupCancelled_ = false;
  QPoint dragPoint_;
  Drop dragDrop_ = Drop::None;

  bool nameCheck_ = false;
  std::unique_ptr<Texts> texts_;
  std::string desktopFolder_;
  int32_t desktopExtent_[2] = {}, desktopOrigin_[2] = {};
  bool desktopViewWritten_ = false;  // desktop.cfg holds the two above
  bool rebuilding_ = false;
  bool sharedOn_ = false;
  bool desktopExpanded_ = false, sharedExpanded_ = false;
  QTreeWidgetItem* desktopRoot_ = nullptr;
  QTreeWidgetItem* sharedRoot_ = nullptr;
  List desktop_, shared_;
  int sortMode_ = 2;
  // The widget belongs to the frame's splitter, which may delete it first.
  QPointer<tree::FolderTreeWidget> tree_;
  QTreeWidgetItem* dropItem_ = nullptr;
  uint32_t nextItemId_ = 1;
  std::unordered_map<uint32_t, QTreeWidgetItem*> items_;
};

}  // namespace paperdesk
