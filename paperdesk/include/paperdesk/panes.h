#pragma once
// The operations the shell calls on the three panes of the main window:
// the folder tree, the document area and the plug-in bar host.  The main
// frame reaches each pane only through these, so that the panes of the
// store, tree and view parts (and the tests' recording panes) fill them.
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace paperdesk {

inline constexpr FolderNo kDesktopRoot = 0;
inline constexpr FolderNo kSharedRoot = 0x10000;

// One operation of the lists in pane_operations.h, answering 0 until the
// pane's part fills it.
#define PAPERDESK_PANE_OPERATION(frameResult, facadeResult, R, name, op, params, args) \
  virtual R op params {                                                                  \
    unfilledOperation args;                                                              \
    return 0;                                                                            \
  }

class FolderTreePane {
 public:
  virtual ~FolderTreePane() = default;
  virtual QWidget* widget() = 0;
  // Nonzero when the folder's item exists and was selected; it becomes the
  // document area's current folder.
  virtual int SelectFolder(FolderNo folder) = 0;
  // list 0 the Desktop folders, 1 the Shared folders.
  virtual uint32_t GetNumberOfFolders(int list) = 0;
  virtual FolderNo GetFolderNoByIndex(uint32_t index, int list) = 0;
  // kind 0 under the Desktop root, 1 under the Shared root; receivers may be null.
  virtual int GetFolderKind(FolderNo folder, uint8_t* kind, int* readOnly, int* usable) = 0;
  // The new folder's number; kSharedRoot on failure.
  virtual FolderNo CreateFolder(FolderNo parent, const std::string& name, const std::string& directory,
                                int flag) = 0;
  virtual int UpdateShareFolder() = 0;
  virtual int CancelFolderUndo() = 0;
  // Sees the frame's input events before its accelerators do; true takes the event.
  virtual bool PreTranslateMessage(QObject* /*target*/, QEvent* /*event*/) { return false; }
  // Ends a folder's delete or move that a crash left half done (once at the start).
  virtual void RecoverFolderOperations() {}
  PAPERDESK_TREE_OPERATIONS(PAPERDESK_PANE_OPERATION)
};

class DocumentAreaPane {
 public:
  virtual ~DocumentAreaPane() = default;
  virtual QWidget* widget() = 0;
  virtual int OpenSelectFolder(int flag) = 0;
  virtual int CloseSelectFolder() = 0;
  virtual int UpdateSelectFolder(int flag1, int flag2) = 0;
  virtual int SetViewMode(int mode) = 0;
  virtual uint32_t GetNumberOfFolderDocumentControls() = 0;
  virtual DocumentNo GetFirstSelectedDocumentNo() = 0;
  virtual uint32_t GetSelectedPageCount() = 0;
  virtual uint64_t GetSelectedDataSize() = 0;
  // Both totals of the selection at once.
  virtual void GetSelectedTotals(uint32_t& pages, uint64_t& bytes) {
    pages = GetSelectedPageCount();
    bytes = GetSelectedDataSize();
  }
  // Imports one file as a new document of the open folder; 0 after the
  // pane's own message.
  virtual int ImportDocumentFromSpecificationFile(const std::string& path, int pageProgress, DocumentNo* made,
                                                  int applicationFallback, int imageFlag, int viaPrinter) = 0;
  virtual int AllUnselectionOfFolderDocument(int flag) = 0;
  virtual int SelectFolderDocument(DocumentNo document) = 0;
  virtual int CutFolderDocument(DocumentNo document) = 0;
  virtual int UncutFolderDocument(DocumentNo document) = 0;
  virtual int ResumeMovingOfSelectedFolderDocument() = 0;
  virtual int NotifySelectedDocument(DocumentNo document) = 0;
  virtual int NotifyUnselectedDocument(DocumentNo document) = 0;
  // Bit n for image type n of the document's pages, and the current page's bit.
  virtual uint32_t GetImageTypesOfADocument(DocumentNo document) = 0;
  virtual uint32_t GetImageTypeOfCurrentPageADocument(DocumentNo document) = 0;
  virtual int VersionUpDocumentManagementFiles(FolderNo folder) = 0;
  virtual int VersionUpAllFolderDocument(FolderNo folder) = 0;
  virtual int CancelUndo() = 0;
  // Sees the frame's input events before its accelerators do; true takes the event.
  virtual bool PreTranslateMessage(QObject* /*target*/, QEvent* /*event*/) { return false; }
  // folder; `ok` (may be null) gets whether the list could be read.
  virtual uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) {
    unfilledOperation(folder, ok);
    return 0;
  }
  PAPERDESK_AREA_OPERATIONS(PAPERDESK_PANE_OPERATION)
  // Save As: asks for the file the one selected document is written to.
  virtual int ExportDocumentToFile() { return 0; }
  // The data source that offers a clipboard list's documents to other
  // programs (the clipboard owns it); none when the area makes none.
  virtual QMimeData* CreateClipboardDataSource(plat::memory::Global) { return nullptr; }
};

#undef PAPERDESK_PANE_OPERATION

// An area with no tiles of its own: its window, a plain widget named
// "DocumentArea", and each of its own operations answered as by an area
// with nothing selected (folder and mode changes and version-ups pass, an
// import makes nothing).  The shell's stand-in and the tests' fact areas
// stand on it.
class EmptyAreaPane : public DocumentAreaPane {
 public:
  explicit EmptyAreaPane(QWidget* parent) : area_(new QWidget(parent)) { area_->setObjectName("DocumentArea"); }
  QWidget* widget() override { return area_; }
  int OpenSelectFolder(int) override { return 1; }
  int CloseSelectFolder() override { return 1; }
  int UpdateSelectFolder(int, int) override { return 1; }
  int SetViewMode(int) override { return 1; }
  uint32_t GetNumberOfFolderDocumentControls() override { return 0; }
  DocumentNo GetFirstSelectedDocumentNo() override { return 0; }
  uint32_t GetSelectedPageCount() override { return 0; }
  uint64_t GetSelectedDataSize() override { return 0; }
  int ImportDocumentFromSpecificationFile(const std::string&, int, DocumentNo*, int, int, int) override { return 0; }
  int AllUnselectionOfFolderDocument(int) override { return 1; }
  int SelectFolderDocument(DocumentNo) override { return 0; }
  int CutFolderDocument(DocumentNo) override { return 0; }
  int UncutFolderDocument(DocumentNo) override { return 0; }
  int ResumeMovingOfSelectedFolderDocument() override { return 0; }
  int NotifySelectedDocument(DocumentNo) override { return 0; }
  int NotifyUnselectedDocument(DocumentNo) override { return 0; }
  uint32_t GetImageTypesOfADocument(DocumentNo) override { return 0; }
  uint32_t GetImageTypeOfCurrentPageADocument(DocumentNo) override { return 0; }
  int VersionUpDocumentManagementFiles(FolderNo) override { return 1; }
  int VersionUpAllFolderDocument(FolderNo) override { return 1; }
  int CancelUndo() override { return 0; }

 private:
  QPointer<QWidget> area_;  // the frame's splitter owns it
};

class PluginBarPane {
 public:
  virtual ~PluginBarPane() = default;
  virtual QWidget* widget() = 0;
  virtual int DragOverPluginBar(int x, int y) = 0;
  virtual int ReleasePluginBarButton() = 0;
  virtual int GetPluginBarHitButton() = 0;
};

// Which image-type sets the corrections apply to (bit n for type n: 0
// monochrome, 2 256-level grey, 3 8-colour index, 6 full colour).
inline bool IsSlantCorrectableImageType(uint32_t) { return true; }
inline bool IsEdgeEnhanceableImageType(uint32_t t) { return t < 256 && (t & ~0x44u) == 0; }
inline bool IsNoizeEliminatableImageType(uint32_t t) { return t < 256 && (t & ~0x4Du) == 0; }
inline bool IsInvertibleImageType(uint32_t t) { return t < 256 && (t & ~0x45u) == 0; }

// The modeless Find sheet the tree part makes; the frame keeps the one
// open sheet and deletes it once its window told the frame it is gone.
struct FindSheet {
  virtual ~FindSheet() = default;
  // Makes and shows the window; 0 when it could not be made.
  virtual int Create() = 0;
};

// Makes the tree and area panes of a frame; the shell's stand-ins until
// the parts that draw them are built.
struct PaneFactory {
  virtual ~PaneFactory() = default;
  virtual std::unique_ptr<FolderTreePane> makeTree(QWidget* parent) = 0;
  virtual std::unique_ptr<DocumentAreaPane> makeArea(QWidget* parent) = 0;
  // None: the program has no Find sheet (the command does nothing).
  virtual std::unique_ptr<FindSheet> makeFindSheet(const std::string& /*caption*/, QWidget* /*parent*/) {
    return nullptr;
  }
};

// The shell's stand-ins: the Desktop root alone, and an empty area that
// imports nothing and says so in the log.
std::unique_ptr<FolderTreePane> makeStandInTree(QWidget* parent);
std::unique_ptr<DocumentAreaPane> makeStandInArea(QWidget* parent);

}  // namespace paperdesk
