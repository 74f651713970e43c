#pragma once
// CMainFrame: the document manager's main window.  The menu bar of
// resource 128 rebuilt for the selection, 25 tool-bar buttons, four status
// panes, and the client area: the folder tree and the document area side
// by side above the plug-in bar row.  Every other part reaches the panes
// through the frame's forwarders.
#include <adjunct/twap.h>
#include <paperdesk/panes.h>
#include <paperdesk/types.h>
#include <plat/ui/frame.h>
#include <plat/ui/splitter.h>

#include <QMimeData>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace paperdesk {

class CPaperdeskLnkView;
class CProgressDlg;

// Command numbers of menu resource 128.
namespace cmd {
enum : int {
  NewFolder = 32771, Open = 32772, SaveAs = 32773, Rename = 32774, RenameFolder = 32775, RenameDocument = 32776,
  Property = 32777, PropertyFolder = 32778, PropertyDocument = 32779, Backup = 32780,
  Acquire = 32781, SelectSource = 32782, Print = 32783, PrintSetup = 32784, FirstPlugin = 32785,
  LastPlugin = 32809, SendingPlaceSetup = 32810, OpenDustBox = 32811, EmptyDustBox = 32812, Exit = 32813,
  Undo = 32814, Cut = 32815, Copy = 32816, Paste = 32817, Delete = 32818, DeleteFolder = 32819,
  DeleteDocument = 32820, AllSelect = 32821, Find = 32822,
  ToolBar = 32823, StatusBar = 32824, ViewForm = 32825, LineUp = 32826, ArrangeFolderByName = 32827,
  ArrangeFolderByDate = 32828, ArrangeDocumentByName = 32829, ArrangeDocumentByType = 32830,
  ArrangeDocumentBySize = 32831, ArrangeDocumentByDate = 32832, DocumentOpen = 32833, Duplicate = 32834,
  DuplicateCurrentPage = 32835, Rotate90 = 32836, Rotate90CurrentPage = 32837, Rotate180 = 32838,
  Rotate180CurrentPage = 32839, Rotate270 = 32840, Rotate270CurrentPage = 32841, Group = 32842,
  UnGroup = 32843, UnGroupCurrentPage = 32844, SlantCorrect = 32845, SlantCorrectCurrentPage = 32846,
  EdgeEnhance = 32847, EdgeEnhanceCurrentPage = 32848, NoizeEliminate = 32849,
  NoizeEliminateCurrentPage = 32850, Invert = 32851, InvertCurrentPage = 32852, PrePage = 32853,
  NextPage = 32854, FirstPage = 32855, EndPage = 32856, GoToPage = 32857, PageRearrangement = 32858,
  HelpContents = 32859, About = 32860, AttachedFile = 32862, CreateImage = 32863, ShareFolder = 32864,
  ReleaseShareFolder = 32865, Refresh = 32866, GroupTrumping = 32867, GroupReverseTrumping = 32868,
};
}  // namespace cmd

// The plug-in bar's notices to its host: base WM_USER+500.
inline constexpr uint32_t kPluginBase = 0x0400 + 500;
// The TWAIN library's eleven notices: WM_USER+600 to +610 in the order of
// the application record's message fields.
inline constexpr uint32_t kTwainBase = 0x0400 + 600;
// The Find sheet's window is gone (it posts this to its parent).
inline constexpr uint32_t kFindSheetDestroyed = 0x0400 + 309;
// The minimum width of the main window.
inline constexpr int kMinimumFrameWidth = 240;
inline constexpr int kPluginRowHeight = 68;
inline constexpr int kPluginBandHeight = 59;

// The band the bar takes in a row of `height` pixels: centred, the
// remainder of the halving dropped towards zero.
struct Band {
  int top, bottom;
};
inline Band pluginBand(int height) {
  const int top = (height - kPluginBandHeight) / 2;
  return {top, top + kPluginBandHeight};
}

// A forwarder's 0/1 result.
inline int nonzero(int v) { return v != 0 ? 1 : 0; }

// The widths of folder tree and document area in a window W wide, given
// the stored document-area width D.
inline std::pair<int, int> paneWidths(int w, int d) {
  if (d > 0 && d <= w) return {w - d, d};
  return {w / 4, w - w / 4};
}

class CMainFrame : public plat::ui::Frame {
 public:
  // The panes come from `panes` (the shell's stand-ins when none).
  explicit CMainFrame(PaneFactory* panes = nullptr);
  ~CMainFrame() override;

  // Builds the bars, the client area, the menu and the accelerators; false
  // when a step fails (the window must then not be shown).
  bool OnCreate();

  // --- menu state, keys, layout ---------------------------------------------
  int UpdateMenuStatus();
  int CreateAcceleratorTable();
  int DestroyAcceleratorTable();
  bool hasAcceleratorTable() const { return acceleratorsBuilt_; }
  int RecalcPaneLayout();
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  // A second start's command line.
  int OnCopyData(const std::string& text);
  // The Send sub-menu's state: plug-in items listed and whether their separator stands.
  int pluginItems() const { return pluginItems_; }
  // Entries of the frame's own table (17 to 20), 0 while it is destroyed.
  size_t ownAccelerators() const { return ownAccelerators_; }

  // --- commands (frame_commands.cpp, command_rules.h) -------------------------
  // Every command of the frame but the plug-in items.
  static std::span<const int> commandIds();
  // While a progress runs every command is refused and a close waits.
  bool commandsRefused() const;
  FindSheet* findSheet() const { return findSheet_.get(); }
  bool PrintJobRunning();
  // Whether the clipboard offers a file list the document area takes.
  bool ClipboardOffersFiles();
  // Whether the clipboard still holds the data object Cut or Copy put there.
  bool ClipboardHoldsOwnData() const;
  uint32_t NumberOfPluginApplications();
  void PrintSelectedDocuments();
  // The close box, Exit and WM_CLOSE: false keeps the window.
  bool OnClose();
  void OnFindDialogDestroyed();
  // Cut and Copy put the selected documents on the clipboard; Paste takes
  // them back (this program's own, still on the clipboard) or imports the
  // files another program offers.
  void PutSelectionOnClipboard(bool cut);
  void PasteFromClipboard();

  // --- status (status_display.cpp) --------------------------------------------
  // Mode 0 the folder status, 1 percent progress, 2 a message.  With
  // `window` progress also shows in the progress window (made at the
  // first such call with the caption and button text, its message set
  // when one is given, gone at mode 0); 0 once its Cancel was pressed.
  int SetProgressStatus(int mode, uint32_t percent, bool window = false, const std::string& caption = {},
                        const std::string& message = {}, const std::string& button = {});
  CProgressDlg* progressWindow() const { return progress_.get(); }
  int GetStatusMode() const { return statusMode_; }
  uint32_t progressPercent() const { return percent_; }
  // 1 and the command's hint, or 0 for a command without one.
  int GetMenuHintText(int command, std::string* hint);
  // The three status panes' texts in folder status.
  std::string FolderStatusText();
  std::string DocumentStatusText(bool mixtureForNoType = false);
  std::string SizeStatusText();
  // A menu item or tool-bar button under the pointer (0: none).
  void OnMenuSelect(int command, bool opensSubMenu = false);
  void OnToolTipShow(int command);
  void OnToolTipPop();
  // The tool-tip text of a tool-bar command, cut to `room` bytes
  // (terminating zero included) at a character boundary; false for others.
  bool OnToolTipNeedText(int command, std::string* out, size_t room = 80);

  // --- pop-up menus (popup_menus.cpp) ---------------------------------------------
  // The pop-up of a pane (0 folder tree, 1 document area, 2 plug-in bar),
  // tracked at the pointer, or at the pane's corner when the pointer lies
  // outside the frame; 0 for another code.
  int TrackPopupMenu(int pane);
  std::vector<plat::ui::MenuItem> PopupMenuItems(int pane);
  QPoint PopupPosition(int pane);
  // The pop-ups tracked so far for a pane, and where the last one opened.
  int popupRequests(int pane) const { return pane >= 0 && pane < 3 ? popupRequests_[pane] : 0; }
  QPoint lastPopupPosition() const { return lastPopupAt_; }

  // --- TWAIN and the plug-in bar (twain_plugins.cpp) ------------------------------
  int StartTwainAcquire(bool showUi);
  void SelectTwainSource();
  // Closes whatever source and source manager are open.
  void EndTwain();
  // The message filter's TWAIN step, for every message the thread's queue
  // takes: true when it was an event of the open source (it goes no further).
  bool OfferMessageToTwain(const plat::message::Msg& m);
  const TWAP_APPINFO& twainAppInfo() const { return twainApp_; }
  const TwapWarningTexts& twainWarnings() const { return twainWarnings_; }
  const TWAP_SCANPARAM& twainScanParam() const { return twainScan_; }
  TwainAcquisition& twainAcquisition() { return twainAcquisition_; }
  int64_t OnTwainNotice(uint32_t message, uint64_t wParam, int64_t lParam);
  void OnPluginDustBox();
  void OnPluginPrint();
  void OnPluginApplication(uint32_t index);
  // The owner-drawn Send items (item data 32785 + index): the size of
  // one, and its drawing; false for other data or a missing application.
  bool OnMeasureItem(int64_t data, QSize* size);
  // The Send sub-menus' plug-in items (at most 25, those with a name and an icon).
  std::vector<plat::ui::MenuItem> PluginMenuItems();
  int twainRequests() const { return twainRequests_; }
  bool OnDrawItem(QPainter& painter, const QRect& rect, int64_t data, bool selected);

  // --- forwarders ----------------------------------------------------------------
  FolderTreePane* tree() const { return tree_.get(); }
  DocumentAreaPane* area() const { return area_.get(); }
  CPaperdeskLnkView* bar() const { return bar_; }
  plat::ui::Splitter* mainSplitter() const { return mainSplit_; }
  plat::ui::Splitter* linkSplitter() const { return linkSplit_; }

  int SelectFolder(FolderNo f);
  int OpenSelectFolder();
  int CloseSelectFolder();
  int UpdateSelectFolder();
  uint32_t GetNumberOfFolderDocumentControls();
  DocumentNo GetFirstSelectedDocumentNo();
  uint32_t GetSelectedPageCount();
  uint64_t GetSelectedDataSize();
  void GetSelectedTotals(uint32_t& pages, uint64_t& bytes);
  int ImportDocumentFromSpecificationFile(const std::string& path, int progress, DocumentNo* made, int fallback,
                                          int imageFlag, int viaPrinter);
  int AllUnselectionOfFolderDocument(int flag);
  int SelectFolderDocument(DocumentNo d);
  int CutFolderDocument(DocumentNo d);
  int UncutFolderDocument(DocumentNo d);
  int NotifySelectedDocument(DocumentNo d);
  int NotifyUnselectedDocument(DocumentNo d);
  int SetViewMode(int mode);
  uint32_t GetNumberOfFolders(int list);
  FolderNo GetFolderNoByIndex(uint32_t index, int list);
  int GetFolderKind(FolderNo f, uint8_t* kind, int* readOnly, int* usable);
  FolderNo CreateFolder(FolderNo parent, const std::string& name, const std::string& directory);
  int DragOverPluginBar(int x, int y);
  int ReleasePluginBarButton();
  int GetPluginBarHitButton();
  int VersionUpDocumentManagementFiles();
  int VersionUpAllFolderDocument();
  int CancelUndo();
  int RefreshFolderAndDocument();
  uint32_t GetNumberOfFolderDocument(FolderNo f);
#define PAPERDESK_FRAME_FORWARDER(frameResult, facadeResult, R, name, op, params, args) R name params;
  PAPERDESK_TREE_OPERATIONS(PAPERDESK_FRAME_FORWARDER)
  PAPERDESK_AREA_OPERATIONS(PAPERDESK_FRAME_FORWARDER)
#undef PAPERDESK_FRAME_FORWARDER
  // The open folder's values: the tree's operations for the current folder.
  int GetCurrentFolderPath(std::string* path);
  int GetCurrentFolderViewOrigin(int* x, int* y);
  int SetCurrentFolderViewOrigin(int x, int y);
  int GetCurrentFolderViewExtent(int* cx, int* cy);
  int SetCurrentFolderViewExtent(int cx, int cy);

  // --- the window and its panes ---------------------------------------------------
  int SetFocusFolderView();
  int SetFocusDocumentView();
  // The normal placement's rectangle when shown normally, the window's own
  // when maximised and `maximisedToo`; else 0 and an empty rectangle.
  int GetMainWindowRect(QRect* rect, int maximisedToo);
  // Screen rectangles of the panes.
  int GetFolderViewRect(QRect* rect);
  int GetDocumentViewRect(QRect* rect);
  int GetPluginBarRect(QRect* rect);
  int RedrawMainWindow();
  int EnableMainWindow(int enable);

  // The text of a key of the menu, accelerator and hint sections.
  const std::string& text(const std::string& key) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool createClient();
  bool startFileLibrary();
  void endFileLibrary();
  void buildBars();
  // The commands of the folder tree: Rename of a folder, Arrange Folder, Refresh.
  void addFolderCommands();
  std::string withCtrl(const std::string& key, const std::string& accelKey) const;
  void rebuildSendMenu(QMenu* send);
  int forDesktopFolders(int (DocumentAreaPane::*convert)(FolderNo), const char* what);
  void readTexts();
  void addCommands();
  int ask(const std::string& key, unsigned style);
  bool AbortPrintJobAfterAsking(const std::string& key);
  void ToggleBar(int command);
  void OpenFindSheet();
  void UndoLastOperation();
  void OpenDustBox();
  void EmptyDustBox();
  void progressEnded();
  void layoutStatusPanes();
  void fillStatusPanes(bool mixtureForNoType);
  void addStatusUpdates();
  void showHint(const std::string& hint);
  void initTwain();
  void twainWarning();
  bool groupScan();

  std::unique_ptr<PaneFactory> ownPanes_;
  std::unique_ptr<FolderTreePane> tree_;
  std::unique_ptr<DocumentAreaPane> area_;
  CPaperdeskLnkView* bar_ = nullptr;
  plat::ui::Splitter* linkSplit_ = nullptr;
  plat::ui::Splitter* mainSplit_ = nullptr;
  std::map<std::string, std::string> texts_;
  bool acceleratorsBuilt_ = false;
  int pluginItems_ = 0;
  bool pluginSeparator_ = false;
  size_t ownAccelerators_ = 0;
  PaneFactory* panes_ = nullptr;
  std::unique_ptr<FindSheet> findSheet_;
  std::unique_ptr<CProgressDlg> progress_;
  int statusMode_ = 0;
  uint32_t percent_ = 0;
  bool closePending_ = false;
  bool showToolBar_ = true, showStatusBar_ = true;
  plat::message::HWND handle_ = 0;
  // The data object this program last put on the clipboard.
  QPointer<QMimeData> ownClipboardData_;
  TWAP_APPINFO twainApp_{};
  TwapWarningTexts twainWarnings_{};
  TWAP_SCANPARAM twainScan_{};
  TwainAcquisition twainAcquisition_;
  int twainRequests_ = 0;
  int popupRequests_[3] = {};
  QPoint lastPopupAt_;
};

}  // namespace paperdesk
