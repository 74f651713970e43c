#pragma once
// The viewer's main frame: the menus of the cfg file, four dockable
// toolbars (standard, page, annotation, image correction) and the status
// bar around the client window; the open document with its page; the
// window state read from the settings record at creation and written back
// at close.
#include <plat/ui/frame.h>
#include <zelcmn/colour.h>
#include <zelcmn/win32.h>

#include "child_messages.h"
#include "edit_modes.h"
#include "frame_bars.h"
#include "frame_document.h"
#include "frame_pages.h"
#include "frame_status.h"
#include "frame_view.h"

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

class CMainFrame : public plat::ui::Frame {
 public:
  CMainFrame(ZelIniInfo& settings, CZelCfgTexts& texts, int runMode, std::string appName);
  ~CMainFrame() override;

  // Placement and title, then every child, library and bar; false when the
  // frame is not to be shown (its message was shown).
  bool Create();
  // The tooltips of the toolbar buttons from the cfg file.
  void AttachTooltips() { bars_->AttachTooltips(); }
  // --- status (frame_status.h)
  void UpdateTitle() { status_->UpdateTitle(); }
  void RefreshStatus() { status_->RefreshStatus(); }
  void ShowProgress(uint32_t done, uint32_t total) { status_->ShowProgress(done, total); }
  void SetPaneWidths() { status_->SetPaneWidths(); }
  void ShowDescription(int id) { status_->ShowDescription(id); }
  // The one way update handlers set a command's state (menu item or
  // toolbar button).
  void SetCommandState(plat::ui::CommandUi& ui, bool enable, bool menuCheck, bool check) {
    bars_->SetCommandState(ui, enable, menuCheck, check);
  }
  void RefreshThumbnails(int reload = 0);
  void RefreshPan();
  // The kind of a window inside the frame: 9 page view, 6 thumbnails, 12
  // bookmark tree, 13 pan window, 7 and 8 the rulers, 5 the zoom scale,
  // 99 any other.
  int GetChildWindowKind(QWidget* window) const;
  // Grays a pop-up item whose menu has no enabled command; true when the
  // menu has one.  With updates the commands' handlers run first.
  bool PrepareMenu(QMenu* menu, bool withUpdates) { return bars_->PrepareMenu(menu, withUpdates); }

  // --- frame states
  bool DocumentOpen() const { return Document() != nullptr; }
  bool PageShown() const { return Document() && CurrentPage() > 0; }
  bool IsModified() const;
  bool AreaSelected() const;
  // The area selected in the page view in page pixels; false when none.
  bool SelectedArea(RECT& pixels) const;
  bool BookmarkView() const { return editModes_->BookmarkView(); }
  int AnnotationTarget() const { return editModes_->AnnotationTarget(); }
  uint32_t SelectedItems() const { return editModes_->SelectedItems(); }
  int32_t SelectedItemKind() const { return editModes_->SelectedItemKind(); }
  int32_t CreatingKind() const { return editModes_->CreatingKind(); }
  uint32_t ItemCount() const { return editModes_->ItemCount(); }
  ZelBkItem* CurrentBookmark() const { return editModes_->CurrentBookmark(); }
  bool HighResPage() const;
  bool TrashHasPages() const;
  bool UndoAvailable() const;
  bool BarVisible(BarIndex b) const { return bars_->BarVisible(b); }
  bool StatusBarVisible() const { return bars_->StatusBarVisible(); }

  // --- undo (frame_undo.h)
  FrameUndo& Undo() { return *undo_; }
  uint32_t GetUndoCount() const;
  void PushUndo(ZelIdxInfo* list);
  void ClearUndo();
  void UndoLast();

  // --- page commands (frame_pages.h): 1 done or cancelled, 0 failed
  FramePages& Pages() { return *pages_; }
  int DeletePages(int dialog) { return pages_->DeletePages(dialog); }
  int DuplicatePages(uint32_t position) { return pages_->DuplicatePages(position); }
  int RotatePages(bool selected, int kind) { return pages_->RotatePages(selected, kind); }
  // The dialogs the page commands run (tests answer them).
  void SetPageDialogs(const PageDialogHooks& hooks) { pages_->SetPageDialogs(hooks); }
  // The page numbers selected in the thumbnails, ascending.
  std::vector<uint32_t> SelectedPageNumbers() const { return pages_->SelectedPageNumbers(); }

  // --- the command protocol (frame_protocol.h)
  // The configured thumbnail size.
  ThumbSize ThumbnailSize() const;

  // --- documents (frame_document.h)
  FrameDocument& Doc() { return *doc_; }
  void SwitchDocument(ZelImgHandle* image, uint32_t page) { doc_->SwitchDocument(image, page); }
  int OpenDocumentFile(const std::string& path, uint32_t page) { return doc_->OpenDocumentFile(path, page); }
  int CloseDocument() { return doc_->CloseDocument(); }
  int GoToPage(uint32_t page, int follow) { return doc_->GoToPage(page, follow); }
  void NextPage() { doc_->NextPage(); }
  void PreviousPage() { doc_->PreviousPage(); }
  void FirstPage() { doc_->FirstPage(); }
  void LastPage() { doc_->LastPage(); }
  int RefreshPageInfo() { return doc_->RefreshPageInfo(); }
  void StartAutoPaging() { doc_->StartAutoPaging(); }
  void StopAutoPaging() { doc_->StopAutoPaging(); }
  // The save question; false when the user cancelled.
  bool AskToSave(bool onlyWithPages) { return doc_->AskToSave(onlyWithPages); }
  // An area of the page shown, unzoomed and relative to the page's corner,
  // in page pixels of a page at those resolutions and size (the axis of
  // the higher resolution rescaled to the lower, clamped to the page).
  static RECT AreaInPagePixels(RECT area, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height) {
    return FrameDocument::AreaInPagePixels(area, xDpi, yDpi, width, height);
  }
  // Saves an area of the current page (page pixels) as a new document.
  int SaveArea(const RECT& area) { return doc_->SaveArea(area); }

  // --- printing and plug-ins (print_commands.cpp, plugin_commands.h)
  int PrintPages(ZelIdxInfo* pages);
  // True while a plug-in runs in its worker thread: nothing may touch the
  // document until its completion has been handled.
  bool PluginRunning() const;

  // --- page input (page_input.h): 1 done or cancelled, 0 failed
  int TwainPurpose() const;

  ZelImgHandle* Document() const { return doc_->Image(); }
  uint32_t CurrentPage() const { return doc_->Page(); }
  bool AutoPaging() const { return doc_->AutoPaging(); }
  bool NeedSaveAs() const { return doc_->NeedSaveAs(); }
  const PageInfoCache& PageInfo() const { return doc_->Info(); }
  int RunMode() const { return m_nRunMode; }
  // --- edit modes (edit_modes.h): 1 drag, 2 area, 3 annotation, 4 bookmark
  int EditMode() const { return editModes_->Mode(); }
  int CurrentEditMode() const { return editModes_->Mode(); }
  void ChangeEditMode(int mode) { editModes_->ChangeEditMode(mode); }
  // The annotation menu, or in the bookmark view the bookmark menu, in its place on the menu bar.
  void UpdateAnnotationMenu() { editModes_->UpdateAnnotationMenu(); }
  // --- view (frame_view.h, view_commands.cpp)
  // The zoom (mode 0 fixed, 1 width, 2 height, 3 page, 4 actual size; zoom
  // in 1/100 percent) to the page view and from it to the scale, the
  // thumbnails and the pan window.
  void SetZoom(int32_t mode, int32_t zoom) { view_->SetZoom(mode, zoom); }
  int GetRulerUnit() const { return view_->GetRulerUnit(); }
  // The page view's visible rectangle in page pixels.
  RECT VisibleInPageView() const { return view_->VisibleInPageView(); }
  // Off while a text is edited in the page view.
  void SetAcceleratorsOn(bool on) { m_bAccelOn = on ? 1 : 0; }
  CZelMainFrameWnd* Client() const { return client_; }
  CZelProgressPane* ProgressPane() const { return status_->ProgressPane(); }
  FrameBars& Bars() { return *bars_; }
  plat::ui::ToolBar* Bar(BarIndex b) const { return bars_->Bar(b); }
  QWidget* PageView() const;
  QWidget* Thumbnails() const;
  uint32_t PageCount() const { return doc_->PageCount(); }
  const std::string& AppName() const { return appName_; }

  // --- for the frame's parts
  // The application's stamp image, loaded from the stamp folder on first
  // use ("LoadStamp" shown when it cannot be); null then.
  ZelImgHandle* EnsureStamp();
  // The cfg file's error text of that key in a message box.
  void ErrorBox(const char* key);
  // A failed save's error text, with the system's words for why when the
  // file layer left a reason (a full disk) since the save began.
  void SaveErrorBox(const char* key);
  // The open failure's text, with why on a line of its own: a picture
  // refused as too large since the open began (the open clears the kit's
  // last refusal), or a file (`path`) that is not there, is a folder, is no
  // file but a pipe or device, is empty, cannot be read or is a PDF; else
  // one the imaging kit finds damaged or cut short.
  void OpenErrorBox(const char* key, const std::string& path = {});
  // The page shown is at most the page count (the pages went by an undo).
  void ClampCurrentPage() { doc_->ClampCurrentPage(); }
  CZelCfgTexts& Texts() const { return texts_; }
  PageDialogHooks& Dialogs() const { return pages_->Dialogs(); }
  void RequireSaveAs() { doc_->RequireSaveAs(); }
  // The title of a file dialog: its key's text in the file dialog texts
  // ("Open", "SaveAsAll", "SaveAsPage", "SaveAsArea").
  static std::string FileDialogTitle(std::string_view key);
  ZelIniInfo& Settings() const { return settings_; }
  // The page information is read again when next asked for; Forget also
  // clears what was cached.
  void MarkPageInfoStale() { doc_->MarkPageInfoStale(); }
  void ForgetPageInfo() { doc_->ForgetPageInfo(); }
  // The page view and thumbnails keep what they show (0) or draw again (1).
  void EnableViewDrawing(int on);
  // The colour management dialog's Apply: the sender's record, as applied.
  void ApplyColourManagement(ZelCmmInfo& sent);
  // The frame's colour management record to the page view.
  void GiveCmmToPageView();
  // The thumbnails (with the flags given) and the pan window follow the
  // page view's visible rectangle.
  void ShowVisibleArea(uint32_t page, const RECT& visible, uint32_t thumbFlags) {
    doc_->ShowVisibleArea(page, visible, thumbFlags);
  }

 protected:
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void PlaceWindow();
  bool CreateClient();
  void SetUpColourManagement();  // colour_management.cpp
  void RecordPlacement();
  bool OnClose();
  void CloseOnceTheWorkEnds();
  void StoreWindowState();
  void SaveStampAtClose();
  void RegisterCommands();
  // Printing, plug-ins and page input, each in its own file.
  void RegisterPrintCommands();
  // The child windows' messages (frame_messages.cpp).
  // The display, edit-mode, bookmark and page-source commands (display_commands.cpp).
  void RegisterDisplayCommands();
  void ColourMatchingCommand();
  void EnvironmentCommand();

  ZelIniInfo& settings_;
  CZelCfgTexts& texts_;
  std::string appName_;
  CZelMainFrameWnd* client_ = nullptr;
  std::unique_ptr<FrameBars> bars_;
  std::unique_ptr<FrameStatus> status_;
  std::unique_ptr<ChildMessages> messages_;
  std::unique_ptr<FrameEditModes> editModes_;
  std::unique_ptr<FrameView> view_;

  int m_nRunMode = 4;
  std::unique_ptr<FrameProtocol> protocol_;
  ZelImgHandle* m_hStampAtClose = nullptr;
  int m_bAccelOn = 1;
  std::unique_ptr<FrameCorrections> corrections_;
  std::unique_ptr<ZelCmmInfo> m_pCmm;
  std::unique_ptr<FramePlugins> plugins_;
  std::unique_ptr<FrameDocument> doc_;
  std::unique_ptr<FramePages> pages_;
  std::unique_ptr<FrameUndo> undo_;
  std::unique_ptr<PageInput> input_;
  bool created_ = false;
  bool closing_ = false;
  // Set while a close at a forced end waits for a plug-in's run or a print
  // job to end.
  bool closeWaits_ = false;
};

}  // namespace zelmain
