#pragma once
// The viewer's main frame: the menus of the cfg file, four dockable
// toolbars (standard, page, annotation, image correction) and the status
// bar around the client window; the open document with its page; the
// window state read from the settings record at creation and written back
// at close.
#include <plat/ui/frame.h>
#include <zelcmn/colour.h>
#include <zelcmn/win32.h>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ZelImgHandle;
struct ZelIdxInfo;
struct ZelIniInfo;
struct ZelBkItem;
struct ZelUndoItem;
struct ZelAntItem;
class QMenu;

namespace zelmain {

class CZelCfgTexts;
class CZelMainFrameWnd;
class FrameProtocol;
class CZelProgressPane;
struct ThumbSize;
struct PageDialogHooks;
class FramePlugins;
class FrameCorrections;
class FrameUndo;
class PageInput;

// The status bar's indicators.
inline constexpr int kPane0 = 61449, kPane1 = 61447, kPane2 = 61448;

// No annotation kind.
inline constexpr int32_t kNoAntKind = 99999;

// The toolbars in creation order.
enum BarIndex { kMainBar = 0, kPageBar = 1, kAntBar = 2, kImgBar = 3, kBarCount = 4 };

// The cached information of the current page.
struct PageInfoCache {
  uint32_t width = 0, height = 0, xDpi = 0, yDpi = 0, imgType = 0, fileSize = 0;
  int32_t paperCode = 0;
  std::string paperName;
};

class CMainFrame : public plat::ui::Frame {
 public:
  CMainFrame(ZelIniInfo& settings, CZelCfgTexts& texts, int runMode, std::string appName);
  ~CMainFrame() override;

  // Placement and title, then every child, library and bar; false when the
  // frame is not to be shown (its message was shown).
  bool Create();
  // The tooltips of the toolbar buttons from the cfg file.
  void AttachTooltips();
  void UpdateTitle();
  void RefreshStatus();
  void ShowProgress(uint32_t done, uint32_t total);
  // The one way update handlers set a command's state (menu item or
  // toolbar button).
  void SetCommandState(plat::ui::CommandUi& ui, bool enable, bool menuCheck, bool check);
  void UpdateTrashBoxState();
  void RefreshThumbnails(int reload = 0);
  void RefreshPan();
  // The kind of a window inside the frame: 9 page view, 6 thumbnails, 12
  // bookmark tree, 13 pan window, 7 and 8 the rulers, 5 the zoom scale,
  // 99 any other.
  int GetChildWindowKind(QWidget* window) const;
  // The texts of the three status panes as they stand now.
  std::string Pane0Text() const;
  std::string Pane1Text();
  std::string Pane2Text();
  // Grays a pop-up item whose menu has no enabled command; true when the
  // menu has one.  With updates the commands' handlers run first.
  bool PrepareMenu(QMenu* menu, bool withUpdates);

  // --- frame states
  bool DocumentOpen() const { return m_hImg != nullptr; }
  bool PageShown() const { return m_hImg && m_nCurPage > 0; }
  bool IsModified() const;
  bool AreaSelected() const;
  // The area selected in the page view in page pixels; false when none.
  bool SelectedArea(RECT& pixels) const;
  bool BookmarkView() const;
  int AnnotationTarget() const;
  uint32_t SelectedItems() const;
  int32_t SelectedItemKind() const;
  int32_t CreatingKind() const;
  uint32_t ItemCount() const;
  ZelBkItem* CurrentBookmark() const;
  bool HighResPage() const;
  bool TrashHasPages() const;
  bool UndoAvailable() const;
  bool PasteAvailable() const;
  bool BarVisible(BarIndex b) const;
  bool StatusBarVisible() const;

  // --- undo (frame_undo.h)
  FrameUndo& Undo() { return *undo_; }
  uint32_t GetUndoCount() const;
  void PushUndo(ZelIdxInfo* list);
  void ClearUndo();
  void UndoLast();

  // --- page commands: 1 done or cancelled, 0 failed
  int DeletePages(int dialog);
  int DuplicatePages(uint32_t position);
  bool MovePage(uint32_t target);
  int RotatePages(bool selected, int kind);
  int PageToClipboard();
  int AreaToClipboard();
  int MergeAnnotation();
  void ShowTrashBox();
  bool EmptyTrashBox();
  // The dialogs the page commands run (tests answer them).
  void SetPageDialogs(const PageDialogHooks& hooks);
  // The page numbers selected in the thumbnails, ascending.
  std::vector<uint32_t> SelectedPageNumbers() const;

  // --- the command protocol (frame_protocol.h)
  FrameProtocol& Protocol() { return *protocol_; }
  // The configured thumbnail size.
  ThumbSize ThumbnailSize() const;

  // --- documents
  void SwitchDocument(ZelImgHandle* image, uint32_t page);
  int OpenDocumentFile(const std::string& path, uint32_t page);
  int CloseDocument();
  int GoToPage(uint32_t page, int follow);
  void NextPage();
  void PreviousPage();
  void FirstPage();
  void LastPage();
  int RefreshPageInfo();
  void EnsureCommonAnnotations();
  void StartAutoPaging();
  void StopAutoPaging();
  // The save question; false when the user cancelled.
  bool AskToSave(bool onlyWithPages);
  // Before a save draws the annotations into the pages of a file type that
  // cannot keep them: OK goes on, Cancel keeps them (the save stops).
  static int32_t AskToBurnIn(ZelImgHandle* image, void* frame);
  // An area of the page shown, unzoomed and relative to the page's corner,
  // in page pixels of a page at those resolutions and size (the axis of
  // the higher resolution rescaled to the lower, clamped to the page).
  static RECT AreaInPagePixels(RECT area, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height);
  // Saves an area of the current page (page pixels) as a new document.
  int SaveArea(const RECT& area);
  void OpenDroppedFile(const std::string& path);

  // --- printing and plug-ins (print_commands.cpp, plugin_commands.h)
  int PrintPages(ZelIdxInfo* pages);
  // True while a plug-in runs in its worker thread: nothing may touch the
  // document until its completion has been handled.
  bool PluginRunning() const;

  // --- page input (page_input.h): 1 done or cancelled, 0 failed
  PageInput& Input() { return *input_; }
  int TwainPurpose() const;

  ZelImgHandle* Document() const { return m_hImg; }
  uint32_t CurrentPage() const { return m_nCurPage; }
  bool AutoPaging() const { return m_bAutoPaging != 0; }
  bool NeedSaveAs() const { return m_bNeedSaveAs != 0; }
  const PageInfoCache& PageInfo() const { return cache_; }
  int RunMode() const { return m_nRunMode; }
  int EditMode() const { return m_nEditMode; }
  // --- edit modes (annotation_commands.cpp): 1 drag, 2 area, 3 annotation, 4 bookmark
  int CurrentEditMode() const { return m_nEditMode; }
  void ChangeEditMode(int mode);
  // The annotation menu, or in the bookmark view the bookmark menu, in its place on the menu bar.
  void UpdateAnnotationMenu();
  // --- view (view_commands.cpp)
  // The zoom (mode 0 fixed, 1 width, 2 height, 3 page, 4 actual size; zoom
  // in 1/100 percent) to the page view and from it to the scale, the
  // thumbnails and the pan window.
  void SetZoom(int32_t mode, int32_t zoom);
  int GetRulerUnit() const;
  void SetRulerUnit(int unit);
  int IsContinuousView() const;
  void SetContinuousView(int on);
  bool IsHighResPage() const { return HighResPage(); }
  void SetPrintImageView(bool on);
  // The page view's visible rectangle in page pixels.
  RECT VisibleInPageView() const;
  bool AcceleratorsOn() const { return m_bAccelOn != 0; }
  CZelMainFrameWnd* Client() const { return client_; }
  CZelProgressPane* ProgressPane() const { return progress_; }
  plat::ui::ToolBar* Bar(BarIndex b) const { return bars_[b]; }
  QWidget* PageView() const;
  QWidget* Thumbnails() const;
  uint32_t PageCount() const;

  // --- for the frame's parts
  // The cfg file's error text of that key in a message box.
  void ErrorBox(const char* key);
  // The page shown is at most the page count (the pages went by an undo).
  void ClampCurrentPage();
  CZelCfgTexts& Texts() const { return texts_; }
  PageDialogHooks& Dialogs() const { return *dialogs_; }
  void RequireSaveAs() { m_bNeedSaveAs = 1; }
  // The title of a file dialog: its key's text in the file dialog texts
  // ("Open", "SaveAsAll", "SaveAsPage", "SaveAsArea").
  static std::string FileDialogTitle(std::string_view key);
  ZelIniInfo& Settings() const { return settings_; }
  // The page information is read again when next asked for; Forget also
  // clears what was cached.
  void MarkPageInfoStale() { m_bPageInfoStale = 1; }
  void ForgetPageInfo();
  // The page view and thumbnails keep what they show (0) or draw again (1).
  void EnableViewDrawing(int on);
  // The colour management dialog's Apply: the sender's record, as applied.
  void ApplyColourManagement(ZelCmmInfo& sent);
  // The frame's colour management record to the page view.
  void GiveCmmToPageView();
  // The thumbnails (with the flags given) and the pan window follow the
  // page view's visible rectangle.
  void ShowVisibleArea(uint32_t page, const RECT& visible, uint32_t thumbFlags);

 protected:
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void PlaceWindow();
  bool CreateClient();
  void SetUpMenus();
  void RemoveAbsentScanners();
  bool CreateBars();
  void ApplyBarPositions();
  void SetUpColourManagement();  // colour_management.cpp
  void RecordPlacement();
  void SetPaneWidths();
  bool OnClose();
  void StoreWindowState();
  void StoreBarStates();
  void SaveStampAtClose();
  void RegisterCommands();
  void RegisterMessages();
  void RegisterDocumentCommands();
  void ShowBar(BarIndex b, bool show);
  // Printing, plug-ins and page input, each in its own file.
  void RegisterPrintCommands();
  // The child windows' messages (frame_messages.cpp).
  void RegisterFrameMessages();
  void ShowThumbPage(uint32_t page, const int32_t* at);
  void OpenContextMenu(int64_t source);
  void ZoomChanged(uint64_t source, const int32_t* values);
  int64_t MoveSelectedPages(uint32_t drop);
  void VisibleAreaChanged(uint64_t source, uint32_t page);
  int64_t CreateBookmark(uint64_t insert, ZelAntItem* item);
  int64_t TakeUndoEntry(void* entry);
  int64_t JumpToBookmark(ZelBkItem* item);
  // The application's stamp image, loaded from the stamp folder on first
  // use ("LoadStamp" shown when it cannot be); null then.
  ZelImgHandle* EnsureStamp();
  // The annotation commands (annotation_commands.cpp).
  void RegisterAnnotationCommands();
  void SetAnnotationTarget(int target);
  void AnnotationTool(int32_t kind);
  // The view and navigation commands (view_commands.cpp).
  void RegisterViewCommands();
  // The display, edit-mode, bookmark and page-source commands (display_commands.cpp).
  void RegisterDisplayCommands();
  void DragModeCommand();
  void ColourMatchingCommand();
  void EnvironmentCommand();
  void RegisterStatus();
  void RegisterPageCommands();
  void SetUpMenuPreparation();
  void ShowDescription(int id);
  // Keeps the page view's place over a turned page (kind 1 right, 2 half,
  // 3 left) given the visible rectangle before the turn.
  void KeepViewAfterRotation(uint32_t page, int kind, const RECT& before);
  int CopyToClipboard(const RECT* area);
  // The page view shows the page from that point; the visible rectangle
  // it shows then.
  RECT ShowPageAt(uint32_t page, POINT at);
  void AfterPageListChange(uint32_t show);
  void ShowDeleteError(int r);

  ZelIniInfo& settings_;
  CZelCfgTexts& texts_;
  std::string appName_;
  CZelMainFrameWnd* client_ = nullptr;
  plat::ui::ToolBar* bars_[kBarCount] = {};

  int m_bAutoPaging = 0;
  uint32_t m_nCurPage = 0;
  int m_nRunMode = 4;
  int m_nEditMode = 1;
  int m_bAntBarHiddenByDrag = 0, m_bImgBarHiddenByDrag = 0;
  int m_bPageInfoStale = 1;
  int m_bShowPaper = 0, m_bShowFileSize = 0;
  ZelImgHandle* m_hImg = nullptr;
  int m_bTipText = 0;
  bool describing_ = false;  // pane 0 shows a menu item's description
  CZelProgressPane* progress_ = nullptr;
  std::unique_ptr<FrameProtocol> protocol_;
  std::unique_ptr<PageDialogHooks> dialogs_;  // the temporary document of the frame's messages
  ZelIdxInfo* imageList_ = nullptr;           // the one-image list the thumbnails show
  ZelImgHandle* m_hStampAtClose = nullptr;
  int m_bNeedSaveAs = 0;
  uint32_t m_nFileFormat = 0;
  int m_bAccelOn = 1;
  // Where the annotation menu stands on the menu bar (-1 not yet found).
  int m_nAntMenuPos = -1, m_nBkMenuPos = -1;
  // The drag mode's memory: the edit mode and annotation target it was entered from.
  int m_nDragFromMode = 0, m_nDragFromTarget = 1;
  std::unique_ptr<FrameCorrections> corrections_;
  PageInfoCache cache_;
  std::unique_ptr<ZelCmmInfo> m_pCmm;
  QTimer autoPager_;
  std::unique_ptr<FramePlugins> plugins_;
  std::unique_ptr<FrameUndo> undo_;
  std::unique_ptr<PageInput> input_;
  bool created_ = false;
  bool closing_ = false;
};

}  // namespace zelmain
