#pragma once
// CPaperdeskApp: the document manager's one application object.  It holds
// the settings, folders and window settings read at start-up, the bound
// image libraries, the shared selection record (a part of its own,
// app_selection.h, whose names the application keeps, each handing on),
// and the services every part of the program uses: the Paperdesk.cfg
// reader, the Paperdesk.log writer and the double-byte-aware search for a
// character.
#include <paperdesk/app_attach_copies.h>
#include <paperdesk/app_clipboard.h>
#include <paperdesk/app_convert_driver.h>
#include <paperdesk/app_memory_trace.h>
#include <paperdesk/app_selection.h>
#include <paperdesk/app_settings.h>
#include <paperdesk/app_start_request.h>
#include <paperdesk/app_window_settings.h>
#include <paperdesk/bound_libraries.h>
#include <paperdesk/pane_operations.h>
#include <paperdesk/records.h>
#include <paperdesk/types.h>
#include <plat/log.h>
#include <plat/memory_status.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QRect;
class QWidget;

namespace plat::ui {
class Application;
struct InstanceRule;
}  // namespace plat::ui

namespace paperdesk {

class CMainFrame;
class CSplashDlg;
struct PaneFactory;

// The local time of a log line.
using LogStamp = plat::log::Stamp;

// Where the log takes the time and the tick count from; tests set their own.
struct Clock {
  std::function<LogStamp()> now;
  std::function<uint32_t()> ticks;
  static Clock system();
};

using MemoryStatus = plat::MemoryStatus;

class CPaperdeskApp {
 public:
  // The program folder holds Paperdesk.cfg and is the default of every
  // folder; it is the running program's folder unless given.
  explicit CPaperdeskApp(std::string programFolder = {});
  ~CPaperdeskApp();
  CPaperdeskApp(const CPaperdeskApp&) = delete;
  CPaperdeskApp& operator=(const CPaperdeskApp&) = delete;

  // The live application object.
  static CPaperdeskApp& current();
  // The live application object, or none; and making this one live again
  // (for programs that hold several, such as the benchmarks).
  static CPaperdeskApp* live();
  void makeCurrent();

  // --- settings and binding ------------------------------------------------
  // Reads the settings, makes the folders, binds the libraries and starts
  // the common sub-routine library; 1 on success, 0 after telling the user
  // what is missing.
  int LoadSettings();
  // Ends the common sub-routine library and unloads the three libraries.
  void UnloadLibraries();
  const std::string& GetConfigFilePath() const { return setup_->configFilePath(); }

  // --- Paperdesk.cfg ---------------------------------------------------------
  // `value` gets `def`, then the value of `key` in [section] of the file.
  // Returns the bytes of the value taken from the file; 0 when the default
  // stayed or the value is empty.  See config_reader.cpp for the syntax.
  static uint32_t GetConfigString(std::string_view section, std::string_view key, std::string_view def,
                                  std::string& value, const std::string& path);
  // Makes the calling thread's kept text of the lookups (empty): a
  // thread-local whose first use registers its end with the dynamic loader,
  // which waits while another thread loads a library.  Called by the main
  // thread before the start's threads load theirs, so that its first lookup
  // (the splash's texts) does not wait for their loads.
  static void PrepareConfigLookups();
  // Sees every lookup (for checking that a shipped file has every key).
  static void SetConfigLookupObserver(std::function<void(std::string_view section, std::string_view key)> fn);
  // While one is held, this thread's lookups take a file's kept text as its
  // first lookup in the batch found it, without asking again whether the
  // file changed: a run of lookups (a window's texts) reads one version of
  // the file.  Batches nest; the outermost one's end ends the batch.
  class ConfigBatch {
   public:
    ConfigBatch();
    ~ConfigBatch();
    ConfigBatch(const ConfigBatch&) = delete;
    ConfigBatch& operator=(const ConfigBatch&) = delete;
  };

  // --- Paperdesk.log -------------------------------------------------------
  // Appends one line when the debug mode is not 0; with `withElapsed` the
  // time from `startTick` to `endTick` goes before the message.
  void WriteLog(std::string_view name, std::string_view message, uint32_t startTick = 0, uint32_t endTick = 0,
                bool withElapsed = false) const;
  std::string LogFilePath() const { return directoryPath() + "Paperdesk.log"; }
  uint32_t TickCount() const { return clock_.ticks(); }
  void SetClock(Clock c) { clock_ = std::move(c); }

  // The index of the last byte equal to `ch`, stepping over the second
  // byte of each Shift-JIS double-byte character (UTF-8 text is scanned
  // byte by byte); 0 when there is none.
  static int ReverseFindChar(std::string_view text, char ch);

  // --- memory trace lines -----------------------------------------------------
  // (app_memory_trace.h)
  uint64_t GetUsedPhysicalMemory() const { return memoryTrace_->GetUsedPhysicalMemory(); }
  void WritePhysicalMemoryLog(std::string_view message) const { memoryTrace_->WritePhysicalMemoryLog(message); }
  void WritePhysicalMemoryChangeLog(std::string_view message, uint64_t before, uint64_t after) const {
    memoryTrace_->WritePhysicalMemoryChangeLog(message, before, after);
  }
  void SetMemoryStatusSource(std::function<MemoryStatus()> fn) { memoryTrace_->SetMemoryStatusSource(std::move(fn)); }

  // --- splash window -------------------------------------------------------------
  // Creates and shows the splash window (nothing without a Qt application).
  void CreateSplash();
  int SetSplashMessage(unsigned n);
  CSplashDlg* splash() const { return splash_.get(); }
  void DestroySplash();

  // --- the About command ---------------------------------------------------
  void ShowVersionDialog();

  // --- settings read at start-up ---------------------------------------------------
  // (app_settings.h)
  const std::string& programFolder() const { return setup_->programFolder(); }
  const std::string& directoryPath() const { return setup_->directoryPath(); }
  const std::string& desktopPath() const { return setup_->desktopPath(); }
  const std::string& dustboxPath() const { return setup_->dustboxPath(); }
  const std::string& convertPath() const { return setup_->convertPath(); }
  const std::string& tempPath() const { return setup_->tempPath(); }
  const DocumentManagerSettings& settings() const { return setup_->settings(); }
  const RegistryKeyNames& registryKeyNames() const { return setup_->registryKeyNames(); }
  const ViewerSettings& viewer() const { return setup_->viewer(); }
  ViewerSettings& viewer() { return setup_->viewer(); }
  WindowSettings& windowSettings() { return window_->values(); }
  SelectionInformation& selection() { return selection_->info(); }
  AppSelection& Selection() { return *selection_; }
  UndoInformation& undo() { return undo_; }

  // --- start-up and end ------------------------------------------------------------
  // The program's rule for a second start: the name "Paperdesk", the
  // command line handed to the first instance.
  static plat::ui::InstanceRule instanceRule();
  // Takes the single instance (or hands the command line over), reads the
  // settings, makes and shows the main frame and carries out the start
  // request; 0 ends the program.  The panes come from `panes` (the
  // shell's stand-ins when none).
  int InitInstance(plat::ui::Application& program, PaneFactory* panes = nullptr);
  // Whether the main window may close: not while documents are open in
  // the viewer (an error box says so).
  int MayCloseMainWindow();
  bool handedOver = false;  // InitInstance handed its command line to the running instance
  // Closes the main frame, writes the window settings back (only once a
  // folder was opened) and unloads the libraries.
  int ExitInstance();
  void CloseMainFrame();

  // --- the main window ----------------------------------------------------------
  // The frame the facade reaches the panes through; none before it is
  // made and after it closed.
  CMainFrame* mainFrame() const { return main_; }
  void SetMainFrame(CMainFrame* frame) { main_ = frame; }
  bool folderOpened() const { return selection_->folderOpened(); }
  // The tick count of the last shared-folder refresh.
  uint32_t& lastRefreshTick() { return lastRefreshTick_; }

  // --- start request (app_start_request.h) ------------------------------------------
  int ResetStartRequest() { return startRequest_->ResetStartRequest(); }
  // Fills the start request from the text after the program name.
  int ParseStartRequest(std::string_view text) { return startRequest_->ParseStartRequest(text); }
  // 1 when done or nothing to do; 0 without a main window, for an empty
  // file list or a conversion status that cannot be used.
  int ExecuteStartRequest(bool selectDesktopFirst, bool twainAllowed) {
    return startRequest_->ExecuteStartRequest(selectDesktopFirst, twainAllowed);
  }
  // The capture printer's finished jobs left for a later start (app_start_request.h).
  int TakeLeftConversions() { return startRequest_->TakeLeftConversions(); }
  const CommandLine& startRequest() const { return startRequest_->startRequest(); }
  // The program's arguments as one command line: each quoted when it holds
  // a blank or is empty.  An argument holding a double quote cannot be
  // passed on: `refused` gets it and the result is empty.
  static std::string JoinArguments(const std::vector<std::string>& args, std::string* refused = nullptr) {
    return AppStartRequest::JoinArguments(args, refused);
  }

  // --- the capture printer (app_convert_driver.h) ------------------------------------
  using ConvertStatus = paperdesk::ConvertStatus;
  AppConvertDriver& ConvertDriver() { return *convertDriver_; }
  const AppConvertDriver& ConvertDriver() const { return *convertDriver_; }
  int GetStatusOfConvertDriver(const std::string& statusFile, ConvertStatus& out, int* notAborted = nullptr) {
    return convertDriver_->GetStatusOfConvertDriver(statusFile, out, notAborted);
  }

  // --- management files and samples --------------------------------------------
  int VersionUpManagementFiles();
  int CreateSampleDocument();

  // --- facade: the records -------------------------------------------------------
  // The stored window settings (rectangle as left, top, right, bottom).
  int GetMainWindowPosition(int32_t rect[4]) const { return window_->GetMainWindowPosition(rect); }
  int SetMainWindowPosition(const int32_t rect[4]) { return window_->SetMainWindowPosition(rect); }
  int32_t GetDocumentViewArea() const { return window_->GetDocumentViewArea(); }
  int32_t SetDocumentViewArea(int32_t width) { return window_->SetDocumentViewArea(width); }
  int GetListViewColumnSize(int32_t widths[5]) const { return window_->GetListViewColumnSize(widths); }
  int SetListViewColumnSize(const int32_t widths[5]) { return window_->SetListViewColumnSize(widths); }
  bool GetToolBarStatus() const { return window_->GetToolBarStatus(); }
  bool SetToolBarStatus(bool shown) { return window_->SetToolBarStatus(shown); }
  bool GetStatusBarStatus() const { return window_->GetStatusBarStatus(); }
  bool SetStatusBarStatus(bool shown) { return window_->SetStatusBarStatus(shown); }

  // --- the selection (app_selection.h) ----------------------------------------------
  int SetCurrentSelection(uint8_t kind, FolderNo folder, DocumentNo document) {
    return selection_->SetCurrentSelection(kind, folder, document);
  }
  int UpdateCurrentSelection() { return selection_->UpdateCurrentSelection(); }
  uint8_t GetCurrentSelectionKind() const { return selection_->GetCurrentSelectionKind(); }
  FolderNo GetCurrentFolderNo() const { return selection_->GetCurrentFolderNo(); }
  DocumentNo GetCurrentDocumentNo() const { return selection_->GetCurrentDocumentNo(); }
  int SetCurrentDocumentNo(DocumentNo document) { return selection_->SetCurrentDocumentNo(document); }
  uint32_t AddSelectedDocument(uint32_t* order = nullptr) { return selection_->AddSelectedDocument(order); }
  uint32_t RemoveSelectedDocument() { return selection_->RemoveSelectedDocument(); }
  int SetNumberOfSelectedDocuments(uint32_t count) { return selection_->SetNumberOfSelectedDocuments(count); }
  // While a hold lives, a change of the selected count leaves the totals
  // (bytes, pages) and the menu state as they are: its maker changes the
  // count again at once, and that change works them out, once.  Working
  // them out goes through every selected document.
  class SelectionTotalsHold {
   public:
    explicit SelectionTotalsHold(CPaperdeskApp& app) : app_(app) { app_.Selection().holdTotals(); }
    ~SelectionTotalsHold() { app_.Selection().releaseTotals(); }
    SelectionTotalsHold(const SelectionTotalsHold&) = delete;
    SelectionTotalsHold& operator=(const SelectionTotalsHold&) = delete;

   private:
    CPaperdeskApp& app_;
  };
  uint32_t GetNumberOfSelectedDocuments() const { return selection_->GetNumberOfSelectedDocuments(); }
  uint32_t GetSelectedPageCount() const { return selection_->GetSelectedPageCount(); }
  uint64_t GetSelectedDataSize() const { return selection_->GetSelectedDataSize(); }
  // Documents made of attached files only among the selected; the counters
  // refresh the menu state.
  uint32_t AddSelectedAttachOnlyDocument() { return selection_->AddSelectedAttachOnlyDocument(); }
  uint32_t RemoveSelectedAttachOnlyDocument() { return selection_->RemoveSelectedAttachOnlyDocument(); }
  int SetNumberOfSelectedAttachOnlyDocuments(uint32_t count) {
    return selection_->SetNumberOfSelectedAttachOnlyDocuments(count);
  }
  uint32_t GetNumberOfSelectedAttachOnlyDocuments() const {
    return selection_->GetNumberOfSelectedAttachOnlyDocuments();
  }
  int GetViewMode() const { return window_->GetViewMode(); }
  int SetViewMode(int mode) { return window_->SetViewMode(mode); }
  int SetCaptureDocument(DocumentNo document) { return selection_->SetCaptureDocument(document); }
  int ResetCaptureDocument(DocumentNo document) { return selection_->ResetCaptureDocument(document); }
  DocumentNo GetCaptureDocument() const { return selection_->GetCaptureDocument(); }
  void SetPluginWindow(void* bar) { selection_->SetPluginWindow(bar); }
  void* GetPluginWindow() const { return selection_->GetPluginWindow(); }
  uint8_t GetDustBoxStatus() const { return selection_->GetDustBoxStatus(); }
  // The clipboard list (app_clipboard.h).
  plat::memory::Global AllocClipboardInformation(uint32_t entries) {
    return clipboard_->AllocClipboardInformation(entries);
  }
  plat::memory::Global GetClipboardInformation() const { return clipboard_->GetClipboardInformation(); }
  int SetClipboardInformation(plat::memory::Global block) { return clipboard_->SetClipboardInformation(block); }
  int FreeOfClipboardInformation(bool deleteFiles, bool cutOnly) {
    return clipboard_->FreeOfClipboardInformation(deleteFiles, cutOnly);
  }
  int ReflectClipboardCutStatus() { return clipboard_->ReflectClipboardCutStatus(); }
  // Deletes one clipboard entry's temporary copies (the clipboard renderer's).
  std::function<void(const ClipboardEntry&)> deleteClipboardDocumentFile;
  // The attached files' copies (app_attach_copies.h).
  int ExtractAttachFiles(const std::string& imagePath, uint32_t page, plat::memory::Global& list) {
    return attachCopies_->ExtractAttachFiles(imagePath, page, list);
  }
  int GetExtractedAttachFile(plat::memory::Global list, uint32_t index, std::string* original,
                             std::string* copyPath) const {
    return attachCopies_->GetExtractedAttachFile(list, index, original, copyPath);
  }
  int DeleteExtractedAttachFile(plat::memory::Global list, uint32_t index) const {
    return attachCopies_->DeleteExtractedAttachFile(list, index);
  }
  // The name numbered `n` before its last "." ("Invoice(2).pdk",
  // "scan(3).tif"), at its end without one ("README(2)").
  static std::string NumberedFileName(const std::string& fileName, unsigned n);
  // A file name not yet used in the folder: `fileName` itself, else the
  // first of its numbered names from 2 that is free; 1.
  static int GetUniqueFileName(const std::string& folder, const std::string& fileName, std::string* result);
  // 0 when the file is a program (the executable test of the platform's
  // shell), else 1.
  static int CheckNotExecutableFile(const std::string& path);
  // The desktop's name of the file's type; 0 when it gives none.
  static int GetFileTypeName(const std::string& path, std::string* typeName);
  int CancelUndo();
  int DestroyAcceleratorTable();
  int CreateAcceleratorTable();
  // The pop-up menu of a pane (0 folder tree, 1 document area, 2 plug-in bar).
  int TrackPopupMenu(int pane);

  // --- facade: to the frame and its panes (0 without a main window) ----------------
  int UpdateMenuStatus();
  int RefreshFolderAndDocument();
  int SetProgressStatus(int mode, uint32_t percent, uint32_t number, const std::string& a = {},
                        const std::string& b = {}, const std::string& c = {});
  int SelectFolder(FolderNo folder);
  uint32_t GetNumberOfFolders(int list);
  FolderNo GetFolderNoByIndex(uint32_t index, int list);
  int GetFolderKind(FolderNo folder, uint8_t* kind, int* readOnly = nullptr, int* usable = nullptr);
  FolderNo CreateFolder(FolderNo parent, const std::string& name, const std::string& directory);
  int ImportDocumentFromSpecificationFile(const std::string& path, int pageProgress, DocumentNo* made,
                                          int applicationFallback, int imageFlag, int viaPrinter);
  int AllUnselectionOfFolderDocument(int flag);
  int SelectFolderDocument(DocumentNo document);
  int CutFolderDocument(DocumentNo document);
  int UncutFolderDocument(DocumentNo document);
  int NotifySelectedDocument(FolderNo folder, DocumentNo document);
  int NotifyUnselectedDocument(FolderNo folder, DocumentNo document);
  int UpdateSelectedPageCount() { return selection_->UpdateSelectedPageCount(); }
  int UpdateSelectedDataSize() { return selection_->UpdateSelectedDataSize(); }
  // Both, as the selection counters refresh them.
  int UpdateSelectedTotals() { return selection_->UpdateSelectedTotals(); }
  int ResumeMovingOfSelectedFolderDocument();
  int ReflectCurrentPageImageType(uint32_t, uint32_t, uint32_t) { return UpdateMenuStatus(); }
  int RedrawMainWindow();
  int EnableMainWindow(int enable);
  int SetFocusFolderView();
  int SetFocusDocumentView();
  int GetMainWindowRect(QRect* rect, int maximisedToo);
  int GetFolderViewRect(QRect* rect);
  int GetDocumentViewRect(QRect* rect);
  int GetPluginBarRect(QRect* rect);
  int DragOverPluginBar(int x, int y);
  int ReleasePluginBarButton();
  int GetPluginBarHitButton();
  uint32_t GetNumberOfFolderDocument(FolderNo folder);
  int UpdateViewAreaOfCurrentFolder();
  int CheckDocumentHandlingInformation(FolderNo folder, int othersOnly);
  int GetCurrentFolderPath(std::string* path);
  int GetCurrentFolderViewOrigin(int* x, int* y);
  int SetCurrentFolderViewOrigin(int x, int y);
  int GetCurrentFolderViewExtent(int* cx, int* cy);
  int SetCurrentFolderViewExtent(int cx, int cy);
#define PAPERDESK_FACADE_V(R, name, params) R name params;
#define PAPERDESK_FACADE_B(R, name, params) R name params;
#define PAPERDESK_FACADE_N(R, name, params)
#define PAPERDESK_FACADE_METHOD(frameResult, facadeResult, R, name, op, params, args) \
  PAPERDESK_FACADE_##facadeResult(R, name, params)
  PAPERDESK_TREE_OPERATIONS(PAPERDESK_FACADE_METHOD)
  PAPERDESK_AREA_OPERATIONS(PAPERDESK_FACADE_METHOD)
#undef PAPERDESK_FACADE_METHOD
#undef PAPERDESK_FACADE_V
#undef PAPERDESK_FACADE_B
#undef PAPERDESK_FACADE_N
  // For the find dialog: the folder selected, then the document selected
  // and scrolled into view; the second opens it in the viewer too.  1 when
  // every step succeeded.
  int ShowFoundDocument(FolderNo folder, DocumentNo document);
  int OpenFoundDocument(FolderNo folder, DocumentNo document);
  // Asks the dust box whether it holds documents and tells the plug-in bar.
  int UpdateDustBoxStatus();
  // The dust box's answer (the document store's); none: empty.
  std::function<bool()> dustBoxHoldsDocuments;
  // The dust box's operations for the main frame (the document store's;
  // none: 0): discarding and carrying out its undo step, emptying it (after
  // its question), and the Dust box dialog (its end code).
  std::function<int()> dustBoxCancelUndo, dustBoxUndo, dustBoxEmpty, dustBoxDialog;
  // Ends what a crash left of a delete into the dust box and tells of it
  // (the store's; run at the start, before a folder opens).
  std::function<void()> dustBoxRecover;
  // The main window, the owner of the windows made for one operation.
  QWidget* mainWindow() const;

  BoundLibrary<RetouchEntry> retouch;
  BoundLibrary<ScribeEntry> scribe;
  BoundLibrary<AdjunctEntry> adjunct;

 private:
  bool loadLibraries();
  bool failStart(const std::string& what);

  std::unique_ptr<AppSettings> setup_;
  std::unique_ptr<AppWindowSettings> window_;
  std::unique_ptr<AppSelection> selection_;
  UndoInformation undo_;
  // The parts outlive the frame, which may reach them while it goes.
  std::unique_ptr<AppStartRequest> startRequest_;
  std::unique_ptr<AppClipboard> clipboard_;
  std::unique_ptr<AppMemoryTrace> memoryTrace_;
  std::unique_ptr<AppConvertDriver> convertDriver_;
  std::unique_ptr<AppAttachCopies> attachCopies_;
  CMainFrame* main_ = nullptr;
  std::unique_ptr<CMainFrame> frame_;
  plat::ui::Application* program_ = nullptr;
  uint32_t lastRefreshTick_ = 0;
  std::unique_ptr<CSplashDlg> splash_;
  Clock clock_;
};

}  // namespace paperdesk
