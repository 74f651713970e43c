#pragma once
// CMainFrame: the document manager's main window.  The menu bar of
// resource 128 rebuilt for the selection, 25 tool-bar buttons, four status
// panes, and the client area: the folder tree and the document area side
// by side above the plug-in bar row.  Every other part reaches the panes
// through the frame's forwarders.  The menus and keys, the plug-in menu,
// the status, TWAIN and the clipboard are parts of their own; the frame
// keeps their names, each handing on.
#include <adjunct/twap.h>
#include <paperdesk/panes.h>
#include <paperdesk/types.h>
#include <plat/ui/frame.h>
#include <plat/ui/splitter.h>

#include "frame_clipboard.h"
#include "frame_menus.h"
#include "frame_status.h"
#include "frame_twain.h"
#include "handed_lines.h"
#include "plugin_menu.h"

#include <cstdint>
#include <deque>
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
  // --- the parts -------------------------------------------------------------------
  PluginMenu& Plugins() { return *plugins_; }
  plat::message::HWND handle() const { return handle_; }

  // --- menu state (frame_menus.h), keys, layout ---------------------------------
  int UpdateMenuStatus() { return menus_->UpdateMenuStatus(); }
  int CreateAcceleratorTable() { return menus_->CreateAcceleratorTable(); }
  int DestroyAcceleratorTable() { return menus_->DestroyAcceleratorTable(); }
  bool hasAcceleratorTable() const { return menus_->hasAcceleratorTable(); }
  int RecalcPaneLayout();
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  // A second start's command line, carried out at once.
  int OnCopyData(const std::string& text);
  // A second start's command line as it arrives: taken at once and carried
  // out from the event loop, after those taken before it, so that the
  // second start ends while a box of the import waits for the user.  It is
  // kept on disk before this returns (and the second start is answered),
  // until it is carried out.
  void TakeHandedCommandLine(const std::string& text);
  // The lines an earlier run took and did not carry out, carried out from
  // the event loop as those taken now are.
  void TakeLeftHandedLines();
  // The Send sub-menu's state: plug-in items listed and whether their separator stands.
  int pluginItems() const { return plugins_->items(); }
  // Entries of the frame's own table (17 to 20), 0 while it is destroyed.
  size_t ownAccelerators() const { return menus_->ownAccelerators(); }

  // --- commands (frame_commands.cpp, command_rules.h) -------------------------
  // Every command of the frame but the plug-in items.
  static std::span<const int> commandIds();
  // While a progress runs every command is refused and a close waits.
  bool commandsRefused() const;
  FindSheet* findSheet() const { return findSheet_.get(); }
  bool PrintJobRunning();
  // Whether the clipboard offers a file list the document area takes.
  bool ClipboardOffersFiles() { return clipboard_->ClipboardOffersFiles(); }
  // Whether the clipboard still holds the data object Cut or Copy put there.
  bool ClipboardHoldsOwnData() const { return clipboard_->ClipboardHoldsOwnData(); }
  uint32_t NumberOfPluginApplications() { return plugins_->NumberOfPluginApplications(); }
  void PrintSelectedDocuments();
  // The close box, Exit and WM_CLOSE: false keeps the window.
  bool OnClose();
  void OnFindDialogDestroyed();
  // Cut and Copy put the selected documents on the clipboard; Paste takes
  // them back (this program's own, still on the clipboard) or imports the
  // files another program offers.
  void PutSelectionOnClipboard(bool cut) { clipboard_->PutSelectionOnClipboard(cut); }
  void PasteFromClipboard() { clipboard_->PasteFromClipboard(); }
  // A close that waited for the progress goes on once it has ended.
  void progressEnded();
  void OpenDustBox();
  bool AbortPrintJobAfterAsking(const std::string& key);

  // --- status (frame_status.h, status_display.cpp) ---------------------------------
  // Mode 0 the folder status, 1 percent progress, 2 a message.  With
  // `window` progress also shows in the progress window (made at the
  // first such call with the caption and button text, its message set
  // when one is given, gone at mode 0); 0 once its Cancel was pressed.
  int SetProgressStatus(int mode, uint32_t percent, bool window = false, const std::string& caption = {},
                        const std::string& message = {}, const std::string& button = {}) {
    return status_->SetProgressStatus(mode, percent, window, caption, message, button);
  }
  CProgressDlg* progressWindow() const { return status_->progressWindow(); }
  int GetStatusMode() const { return status_->GetStatusMode(); }
  uint32_t progressPercent() const { return status_->progressPercent(); }
  // 1 and the command's hint, or 0 for a command without one.
  int GetMenuHintText(int command, std::string* hint) { return status_->GetMenuHintText(command, hint); }
  // The three status panes' texts in folder status.
  std::string FolderStatusText() { return status_->FolderStatusText(); }
  std::string DocumentStatusText(bool mixtureForNoType = false) { return status_->DocumentStatusText(mixtureForNoType); }
  std::string SizeStatusText() { return status_->SizeStatusText(); }
  // A menu item or tool-bar button under the pointer (0: none).
  void OnMenuSelect(int command, bool opensSubMenu = false) { status_->OnMenuSelect(command, opensSubMenu); }
  void OnToolTipShow(int command) { status_->OnToolTipShow(command); }
  void OnToolTipPop() { status_->OnToolTipPop(); }
  // The tool-tip text of a tool-bar command, cut to `room` bytes
  // (terminating zero included) at a character boundary; false for others.
  bool OnToolTipNeedText(int command, std::string* out, size_t room = 80) {
    return status_->OnToolTipNeedText(command, out, room);
  }

  // --- pop-up menus (frame_menus.h, popup_menus.cpp) -----------------------------------
  int TrackPopupMenu(int pane) { return menus_->TrackPopupMenu(pane); }
  std::vector<plat::ui::MenuItem> PopupMenuItems(int pane) { return menus_->PopupMenuItems(pane); }
  QPoint PopupPosition(int pane) { return menus_->PopupPosition(pane); }
  // The pop-ups tracked so far for a pane, and where the last one opened.
  int popupRequests(int pane) const { return menus_->popupRequests(pane); }
  QPoint lastPopupPosition() const { return menus_->lastPopupPosition(); }

  // --- TWAIN (frame_twain.h) and the plug-in bar (plugin_menu.h) -----------------------
  int StartTwainAcquire(bool showUi) { return twain_->StartTwainAcquire(showUi); }
  void SelectTwainSource() { twain_->SelectTwainSource(); }
  void EndTwain() { twain_->EndTwain(); }
  bool OfferMessageToTwain(const plat::message::Msg& m) { return twain_->OfferMessageToTwain(m); }
  const TWAP_APPINFO& twainAppInfo() const { return twain_->appInfo(); }
  const TwapWarningTexts& twainWarnings() const { return twain_->warnings(); }
  const TWAP_SCANPARAM& twainScanParam() const { return twain_->scanParam(); }
  TwainAcquisition& twainAcquisition() { return twain_->acquisition(); }
  int twainRequests() const { return twain_->requests(); }
  int64_t OnTwainNotice(uint32_t message, uint64_t wParam, int64_t lParam) {
    return twain_->OnTwainNotice(message, wParam, lParam);
  }
  void OnPluginDustBox() { plugins_->OnPluginDustBox(); }
  void OnPluginPrint() { plugins_->OnPluginPrint(); }
  void OnPluginApplication(uint32_t index) { plugins_->OnPluginApplication(index); }
  // The owner-drawn Send items (item data 32785 + index): the size of
  // one, and its drawing; false for other data or a missing application.
  bool OnMeasureItem(int64_t data, QSize* size) { return plugins_->OnMeasureItem(data, size); }
  bool OnDrawItem(QPainter& painter, const QRect& rect, int64_t data, bool selected) {
    return plugins_->OnDrawItem(painter, rect, data, selected);
  }
  // The Send sub-menus' plug-in items (at most 25, those with a name and an icon).
  std::vector<plat::ui::MenuItem> PluginMenuItems() { return plugins_->PluginMenuItems(); }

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
  int forDesktopFolders(int (DocumentAreaPane::*convert)(FolderNo), const char* what);
  void readTexts();
  void addCommands();
  int ask(const std::string& key, unsigned style);
  void ToggleBar(int command);
  void OpenFindSheet();
  void UndoLastOperation();
  void EmptyDustBox();

  std::unique_ptr<PaneFactory> ownPanes_;
  std::unique_ptr<FolderTreePane> tree_;
  std::unique_ptr<DocumentAreaPane> area_;
  CPaperdeskLnkView* bar_ = nullptr;
  plat::ui::Splitter* linkSplit_ = nullptr;
  plat::ui::Splitter* mainSplit_ = nullptr;
  std::map<std::string, std::string> texts_;
  PaneFactory* panes_ = nullptr;
  std::unique_ptr<FindSheet> findSheet_;
  bool closePending_ = false;
  bool showToolBar_ = true, showStatusBar_ = true;
  plat::message::HWND handle_ = 0;
  std::unique_ptr<FrameMenus> menus_;
  std::unique_ptr<PluginMenu> plugins_;
  std::unique_ptr<FrameStatus> status_;
  std::unique_ptr<FrameTwain> twain_;
  std::unique_ptr<FrameClipboard> clipboard_;
  void carryOutHandedLines(std::vector<HandedLine> lines);
  // Tells the user of a line an earlier run began and did not finish.
  void TellUnfinishedHandedLine(const HandedLine& line);
  HandedLines keptLines_;
  std::deque<HandedLine> handedLines_;  // taken, not yet carried out
  bool handing_ = false;                // one is being carried out (a box of it may wait)
};

}  // namespace paperdesk
