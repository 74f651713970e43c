#pragma once
// CPaperdeskViewPane: the view half of the document area CPaperdeskView
// (the store half, `store`, holds the open folder's tiles in slot order).
// It opens, closes and refreshes the current folder, one tile and one list
// row per document; shows the tiles on a scrollable plane (the thumbnail
// form) or the rows in a report list with a preview beside it (the list
// form); keeps the list rows' selection and the tiles' in step; arranges,
// lines up and selects tiles; and takes the worker threads' messages.
//
// What it holds is in parts of their own, each with its state and its
// header: the list form (list_form.h), the selection (area_selection.h),
// the plane and the arrangement (area_plane.h), the window's own input
// (area_input.h), the corrections (document_corrections.h), grouping and
// splitting (document_grouping.h), the commands (document_commands.h),
// the clipboard and the drag out (clipboard_documents.h), printing,
// sending and export (document_output.h), the imports (document_imports.h)
// and the tile drag (tile_dragging.h).  The pane keeps its controls, the
// folder's open and close, and the names its callers use, each handing on.
#include <paperdesk/drop_files.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/panes.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/message.h>
#include <scribe/records.h>
#include <plat/ui/drag_drop.h>

#include <plat/ui/cursors.h>

#include <QPointer>
#include <QWidget>

class QTreeWidgetItem;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "area_input.h"
#include "area_plane.h"
#include "area_selection.h"
#include "area_store_answers.h"
#include "area_texts.h"
#include "arrangement.h"
#include "clipboard_documents.h"
#include "document_commands.h"
#include "document_corrections.h"
#include "document_grouping.h"
#include "document_imports.h"
#include "document_output.h"
#include "list_form.h"
#include "store_blocks.h"
#include "tile_dragging.h"

class QScrollBar;
class QMimeData;

namespace paperdesk {

class ListControl;
class CPaperdeskViewPane;
struct ImageFileFacts;

// The list control's child identifier.
inline constexpr int kListControlId = 10010;

// A document of attached files only: type 1 without pages.
inline bool attachOnlyDocument(CFdrDocCtrl& t) { return t.GetDocumentType() == 1 && t.GetNumberOfPages() == 0; }

// Keeps a tile's record open while several of its facts are read or
// written, so that the record is opened (and, in a Desktop folder,
// mapped) once rather than once a fact.
class HeldRecord {
 public:
  explicit HeldRecord(CFdrDocCtrl& t) : tile_(t), record_(t.LockDocumentInformation(false)) {}
  ~HeldRecord() {
    if (record_) tile_.UnlockDocumentInformation(record_, false);
  }
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;

 private:
  CFdrDocCtrl& tile_;
  DocumentInformation* record_;
};

// The tile's record as the list's sort reads it, in `slot`.
ArrangeRecord arrangeRecordOf(CFdrDocCtrl& tile, uint32_t slot);

// The area's window: the tiles' parent, the list control's and the scroll
// bars'.
class AreaWindow : public QWidget {
 public:
  AreaWindow(CPaperdeskViewPane& pane, QWidget* parent);
  ~AreaWindow() override;  // the area's end while its children still live

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  CPaperdeskViewPane& pane_;
};

// The frames drawn over the area and its tiles: the dragged tiles'
// outlines and the rubber band, two pixels wide each, in client pixels.
class AreaFrames : public QWidget {
 public:
  explicit AreaFrames(QWidget* area);
  void show(std::vector<QRect> frames);
  const std::vector<QRect>& frames() const { return frames_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::vector<QRect> frames_;
};

// The scroll codes of the area's bars (SB_LINELEFT/SB_LINEUP 0 ... SB_ENDSCROLL 8).
enum ScrollCode { LineBack = 0, LineOn, PageBack, PageOn, ThumbPosition, ThumbTrack, ToStart, ToEnd, EndScroll };
// The position after a scroll code: lines of 10, pages of 50, within 0 .. `largest`.
int32_t areaScrollPosition(int code, int32_t position, int32_t track, int32_t largest);

class CPaperdeskViewPane : public AreaStoreAnswers {
 public:
  explicit CPaperdeskViewPane(QWidget* parent);
  ~CPaperdeskViewPane() override;
  CPaperdeskViewPane(const CPaperdeskViewPane&) = delete;
  CPaperdeskViewPane& operator=(const CPaperdeskViewPane&) = delete;
  QWidget* widget() override { return window_; }

  const AreaTexts texts;

  // --- the open folder and the two forms --------------------------------------------
  int OpenSelectFolder(int showProgress) override;
  int CloseSelectFolder() override;
  int UpdateSelectFolder(int addNew, int showProgress) override;
  // Shows a document that another store object wrote into the open folder
  // (the dust box's restore): a tile at the next free place, in view.
  int AddTileOfFolderDocument(DocumentNo document) override;
  int SetViewMode(int listForm) override;
  uint32_t GetNumberOfFolderDocumentControls() override { return uint32_t(store.tiles.size()); }
  DocumentNo GetFirstSelectedDocumentNo() override;
  int SetFocusFolderDocument(DocumentNo document);
  int ReoderSelectNumberOfSelectedFolderDocument() override;
  int SetFolderDocumentOpenStatus(DocumentNo document) { return store.SetFolderDocumentOpenStatus(document); }
  void OnSize();
  void OnSetFocus();
  // The list form's keys before the frame's.
  bool PreTranslateMessage(QObject* target, QEvent* event) override {
    return listForm_.PreTranslateMessage(target, event);
  }
  // The window's end: the folder closed, the workers stopped, the column
  // widths handed to the application.
  void OnDestroy();
  int viewMode() const { return viewMode_; }
  bool folderOpen() const { return store.folderOpen; }
  // Waits for the open folder's handling lock; false when it stays taken.
  bool wait();
  // The percent progress in the status bar, when `shown`.
  void progress(bool shown, float percent);
  // The area and its children painted again.
  void redraw();

  // --- worker messages -----------------------------------------------------------------
  int OnViewerEnd(uint32_t slot) { return store.OnViewerEnd(slot); }
  plat::message::HWND windowHandle() { return store.windowHandle(); }

  // --- the list form (list_form.h) ----------------------------------------------------
  ListControl* list() const { return list_; }
  int rowCount() const { return listForm_.rowCount(); }
  CFdrDocCtrl* tileOfRow(int row) const { return listForm_.tileOfRow(row); }
  int rowOfDocument(DocumentNo document) const { return listForm_.rowOfDocument(document); }
  bool rowSelected(int row) const { return listForm_.rowSelected(row); }
  void markRow(int row, bool selected) { listForm_.markRow(row, selected); }
  std::vector<int> selectedRows() const { return listForm_.selectedRows(); }
  bool anyRowSelected() const { return listForm_.anyRowSelected(); }
  void sortRows(int sortCode, const std::vector<const ArrangeRecord*>* known = nullptr) {
    listForm_.sortRows(sortCode, known);
  }
  bool sortRowsBefore(int sortCode, std::vector<std::pair<QTreeWidgetItem*, bool>>& rows,
                      std::vector<ArrangeRecord>& bySlot) {
    return listForm_.sortRowsBefore(sortCode, rows, bySlot);
  }
  void OnRowSelectionChanged(int row, bool selected) { listForm_.OnRowSelectionChanged(row, selected); }
  void OnColumnClick(int column) { listForm_.OnColumnClick(column); }
  void OnRowDoubleClick(int row) { listForm_.OnRowDoubleClick(row); }
  bool OnBeginLabelEdit(int row) { return listForm_.OnBeginLabelEdit(row); }
  void OnEndLabelEdit(int row, const std::string* name) { listForm_.OnEndLabelEdit(row, name); }
  bool labelEdit() const { return listForm_.labelEdit(); }
  void OnColumnResized() { listForm_.OnColumnResized(); }
  int CalculateListColumnWidth(int column) { return listForm_.CalculateListColumnWidth(column); }
  int32_t columnWidth(int column) const { return listForm_.columnWidth(column); }
  void fitListColumns() { listForm_.fitListColumns(); }
  void listRowsChanged() { listForm_.listRowsChanged(); }
  void listRowsAdded(int first, int last) { listForm_.listRowsAdded(first, last); }
  void paintPreview(QWidget& on) { listForm_.paintPreview(on); }
  DocumentNo previewDocument() const { return previewDocument_; }
  int orderKey() const { return orderKey_; }
  bool ascending() const { return ascending_; }

  // --- arrangement and selection -----------------------------------------------------
  // Arranging and lining up (area_plane.h).
  int ArrangeOfFolderDocument(int key, int showProgress) override {
    return plane_.ArrangeOfFolderDocument(key, showProgress);
  }
  int LineupOfFolderDocument(int showProgress) override { return plane_.LineupOfFolderDocument(showProgress); }
  int KeepTilesApart() override { return plane_.KeepTilesApart(); }
  // The selection (area_selection.h).
  int SelectFolderDocument(DocumentNo document) override { return selection_.SelectFolderDocument(document); }
  int UnselectFolderDocument(DocumentNo document) { return selection_.UnselectFolderDocument(document); }
  int CutFolderDocument(DocumentNo document) override { return selection_.CutFolderDocument(document); }
  int UncutFolderDocument(DocumentNo document) override { return selection_.UncutFolderDocument(document); }
  int AllSelectionOfFolderDocument() override { return selection_.AllSelectionOfFolderDocument(); }
  int AllUnselectionOfFolderDocument(int keep) override { return selection_.AllUnselectionOfFolderDocument(keep); }
  int TemporarySelectionOfFolderDocumentInTheArea(const TileRect& band) {
    return selection_.TemporarySelectionOfFolderDocumentInTheArea(band);
  }
  int TemporarySelectionReleaseOfFolderDocument() { return selection_.TemporarySelectionReleaseOfFolderDocument(); }
  int SelectionOfFolderDocumentInTheArea(const TileRect& band) {
    return selection_.SelectionOfFolderDocumentInTheArea(band);
  }
  uint32_t GetSelectedPageCount() override { return selection_.GetSelectedPageCount(); }
  uint64_t GetSelectedDataSize() override { return selection_.GetSelectedDataSize(); }
  void GetSelectedTotals(uint32_t& pages, uint64_t& bytes) override { selection_.GetSelectedTotals(pages, bytes); }
  int DeleteSelectNumberOfSelectedFolderDocument(uint32_t removed) {
    return selection_.DeleteSelectNumberOfSelectedFolderDocument(removed);
  }
  int PageUpOfSelectedFolderDocument() override { return selection_.PageUpOfSelectedFolderDocument(); }
  int PageDownOfSelectedFolderDocument() override { return selection_.PageDownOfSelectedFolderDocument(); }
  int ChangeFirstPageOfSelectedFolderDocument() override {
    return selection_.ChangeFirstPageOfSelectedFolderDocument();
  }
  int ChangeEndPageOfSelectedFolderDocument() override { return selection_.ChangeEndPageOfSelectedFolderDocument(); }
  int ChangeCurrentPageOfSelectedFolderDocument(uint32_t page) {
    return selection_.ChangeCurrentPageOfSelectedFolderDocument(page);
  }
  int SpecificationCurrentPageOfSelectedFolderDocument() override {
    return selection_.SpecificationCurrentPageOfSelectedFolderDocument();
  }
  int PageRearrangeOfSelectedFolderDocument() override { return selection_.PageRearrangeOfSelectedFolderDocument(); }

  // --- page image corrections (document_corrections.h) -------------------------------
  int RotationSelectedFolderDocument(int code) override { return corrections_.RotationSelectedFolderDocument(code); }
  int CurrentPageRotationSelectedFolderDocument(int code) override {
    return corrections_.CurrentPageRotationSelectedFolderDocument(code);
  }
  int SlantCorrectingSelectedFolderDocument() override { return corrections_.SlantCorrectingSelectedFolderDocument(); }
  int CurrentPageSlantCorrectingSelectedFolderDocument() override {
    return corrections_.CurrentPageSlantCorrectingSelectedFolderDocument();
  }
  int EdgeEnhancementSelectedFolderDocument() override { return corrections_.EdgeEnhancementSelectedFolderDocument(); }
  int CurrentPageEdgeEnhancementSelectedFolderDocument() override {
    return corrections_.CurrentPageEdgeEnhancementSelectedFolderDocument();
  }
  int NoizeEliminateSelectedFolderDocument() override { return corrections_.NoizeEliminateSelectedFolderDocument(); }
  int CurrentPageNoizeEliminateSelectedFolderDocument() override {
    return corrections_.CurrentPageNoizeEliminateSelectedFolderDocument();
  }
  int InvertSelectedFolderDocument() override { return corrections_.InvertSelectedFolderDocument(); }
  int CurrentPageInvertSelectedFolderDocument() override {
    return corrections_.CurrentPageInvertSelectedFolderDocument();
  }
  int RotationFolderDocument(DocumentNo document, int code) override {
    return corrections_.RotationFolderDocument(document, code);
  }
  int PageRotationFolderDocument(DocumentNo document, uint32_t page, int code) override {
    return corrections_.PageRotationFolderDocument(document, page, code);
  }

  // --- documents from images in memory (twain_import.cpp) ----------------------------
  // A new document of the open folder from the buffer (its name field gets
  // the name chosen), with its tile and row, selected; its number or 0.
  DocumentNo importImageInformation(uint8_t* information, uint32_t type, const OriginalDataInformation* originalData) {
    return imports_.importImageInformation(information, type, originalData);
  }
  int ImportDocumentFromImageInformation(plat::memory::Global information, int type, DocumentNo* made) override {
    return imports_.ImportDocumentFromImageInformation(information, type, made);
  }
  int ImportDocumentFromTwain(TwainAcquisition* scan) override { return imports_.ImportDocumentFromTwain(scan); }
  // Deletes a document of the open folder for good: its row, tile, files
  // and number go.  The caller holds the folder's lock.
  bool deleteDocument(DocumentNo document);
  void appendRow(CFdrDocCtrl& tile) { listForm_.appendRow(tile); }
  void removeRow(const CFdrDocCtrl& tile) { listForm_.removeRow(tile); }
  // --- grouping and splitting (document_grouping.h) ----------------------------------
  int GroupingSelectedFolderDocument(int fromMenu) override {
    return grouping_.GroupingSelectedFolderDocument(fromMenu);
  }
  int GroupingFolderDocument(DocumentNo base, DocumentNo other, int withAnnotations) {
    return grouping_.GroupingFolderDocument(base, other, withAnnotations);
  }
  int TrumpGroupingSelectedFolderDocument(int fromMenu, int reverse) override {
    return grouping_.TrumpGroupingSelectedFolderDocument(fromMenu, reverse);
  }
  int UngroupingSelectedFolderDocument() override { return grouping_.UngroupingSelectedFolderDocument(); }
  int CurrentPageUngroupingSelectedFolderDocument() override {
    return grouping_.CurrentPageUngroupingSelectedFolderDocument();
  }
  // Pages first to last as a new document; its number or 0.
  DocumentNo MultiPageUngroupingFolderDocument(DocumentNo document, uint32_t first, uint32_t last) {
    return grouping_.MultiPageUngroupingFolderDocument(document, first, last);
  }

  // --- commands on the documents (document_commands.h) --------------------------------
  int RenameSelectedFolderDocument() override { return commands_.RenameSelectedFolderDocument(); }
  int OpenSelectedFolderDocument() override { return commands_.OpenSelectedFolderDocument(); }
  // Scrolls the thumbnail form so the document's tile is centred.
  int ThumbnailViewFolderDocument(DocumentNo document) override {
    return store.ThumbnailViewFolderDocument(document);
  }
  int DeleteSelectedFolderDocument() override { return commands_.DeleteSelectedFolderDocument(); }
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, int start, int end) override {
    return commands_.DeleteAllFolderDocumentInSpecificFolder(folder, toDustBox, start, end);
  }
  int DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document) override {
    return commands_.DeletefolderDocumentInSpecificFolder(folder, document);
  }
  int MovingFolderDocumentToSpecificFolder(FolderNo folder, DocumentNo document, FolderNo to, uint32_t fromPercent,
                                           uint32_t toPercent) override {
    return commands_.MovingFolderDocumentToSpecificFolder(folder, document, to, fromPercent, toPercent);
  }
  int DuplicatingSelectedFolderDocument() override { return commands_.DuplicatingSelectedFolderDocument(); }
  int CurrentPageDuplicatingSelectedFolderDocument() override {
    return commands_.CurrentPageDuplicatingSelectedFolderDocument();
  }
  int MoveToFolderSelectedFolderDocument(FolderNo target, int copy) {
    return commands_.MoveToFolderSelectedFolderDocument(target, copy);
  }
  int CreateImageFolderDocumentOnlyAttachFile(DocumentNo document) override {
    return commands_.CreateImageFolderDocumentOnlyAttachFile(document);
  }
  int AttachFileOpenFolderDocument(DocumentNo document) override {
    return commands_.AttachFileOpenFolderDocument(document);
  }
  int PropetyOpenFolderDocument(DocumentNo document) override { return commands_.PropetyOpenFolderDocument(document); }
  // --- the clipboard and the drag out (clipboard_documents.h) ------------------------
  plat::memory::Global SetClipboardCopySelectedFolderDocument() override {
    return clipboard_.SetClipboardCopySelectedFolderDocument();
  }
  plat::memory::Global SetCutSelectedFolderDocument() override { return clipboard_.SetCutSelectedFolderDocument(); }
  QMimeData* CreateClipboardDataSource(plat::memory::Global information) override {
    return clipboard_.CreateClipboardDataSource(information);
  }
  int CompleteClipboardCut() { return clipboard_.CompleteClipboardCut(); }
  using DragRunner = DocumentClipboard::DragRunner;
  int DragOutSelectedFolderDocument(const DragRunner& run = {}) {
    return clipboard_.DragOutSelectedFolderDocument(run);
  }
  // --- printing and sending to the plug-in bar's places (document_output.h) ---------
  int PrintSelectedFolderDocument() override { return output_.PrintSelectedFolderDocument(); }
  int SendingToPluginApplicationSelectedFolderDocument(uint32_t index) override {
    return output_.SendingToPluginApplicationSelectedFolderDocument(index);
  }
  // --- the plane (area_plane.h) -------------------------------------------------------
  int UpdateViewArea() override { return plane_.UpdateViewArea(); }
  void UpdateScrollBar(bool placeTiles = true) { plane_.UpdateScrollBar(placeTiles); }
  TileRect GetNewDocumentPositionOfCurrentFolder(const TileRect& size) {
    return plane_.GetNewDocumentPositionOfCurrentFolder(size);
  }
  QScrollBar* horizontalBar() const { return hBar_; }
  QScrollBar* verticalBar() const { return vBar_; }

  // --- the store half's operations reached through the pane -------------------------
  int NotifySelectedDocument(DocumentNo document) override;
  int NotifyUnselectedDocument(DocumentNo document) override;
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok) override;
  int CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except) override;
  int CancelUndo() override;
  uint32_t GetImageTypesOfADocument(DocumentNo document) override;
  uint32_t GetImageTypeOfCurrentPageADocument(DocumentNo document) override;
  uint32_t GetCurrentPageNumberOfADocument(DocumentNo document) override;
  uint32_t GetNumberOfPagesOfADocument(DocumentNo document) override;
  // --- import (document_imports.h) and export (document_output.h)
  int ImportDocumentFromSpecificationFile(const std::string& path, int showProgress, DocumentNo* made,
                                          int convertApplicationFile, int pageFileFlag, int attachOnly) override {
    return imports_.ImportDocumentFromSpecificationFile(path, showProgress, made, convertApplicationFile, pageFileFlag,
                                                        attachOnly);
  }
  int ImportDocumentFromFile() override { return imports_.ImportDocumentFromFile(); }
  // A new document of the open folder from a file that is no image: the
  // file attached to it, with pages printed through the capture printer
  // when `convert` is set.  `from`..`to` is its share of the progress.
  int ImportDocumentFromApplicationFile(const std::string& path, int convert, float from, float to, int showResult) {
    return imports_.ImportDocumentFromApplicationFile(path, convert, from, to, showResult);
  }
  using DocumentAreaPane::ExportDocumentToFile;
  int ExportDocumentToFile() override { return output_.ExportDocumentToFile(); }
  // --- the tile drag (tile_dragging.h; points are screen points) ----------------------
  int BeginMovingOfSelectedFolderDocument(int x, int y) override { return dragging_.Begin(x, y); }
  int MovingOfSelectedFolderDocument(int x, int y) override { return dragging_.Move(x, y); }
  int EndMovingOfSelectedFolderDocument(int x, int y) override { return dragging_.End(x, y); }
  int ResumeMovingOfSelectedFolderDocument() override { return dragging_.Resume(); }
  // The drag of the selected documents' copies out of the main window,
  // made by the drag-out's own part: called with the point where the drag
  // left the window, it answers the drop effect (above 0 when the copies
  // were dropped; 0 when cancelled or the pointer came back, with the
  // clipboard information already given up; -1 when it could not start).
  // None: the drag stays inside the window with the no-drop cursor.
  std::function<int(int x, int y)> dragOutOfWindow;
  bool moving() const { return dragging_.moving(); }
  // 0 arrow, 1 move, 2 copy, 3 no-drop.
  int dragCursorState() const { return dragging_.cursorState(); }
  bool dragCopy() const { return dragging_.copy(); }
  // The frames over the area (the drag's outlines, the rubber band).
  AreaFrames* areaFrames() const { return frames_; }
  const std::vector<QRect>& shownFrames() const { return input_.shownFrames(); }
  // The list form's drag: the area takes the mouse and goes on with it.
  void OnListBeginDrag() { dragging_.BeginListDrag(); }

  // --- the area's own input (area_input.h) ------------------------------------------
  void OnHScroll(int code) { input_.OnHScroll(code); }
  void OnVScroll(int code) { input_.OnVScroll(code); }
  bool OnMouseWheel(int delta) { return input_.OnMouseWheel(delta); }
  void OnKeyDown(QKeyEvent* e) { input_.OnKeyDown(e); }
  void OnKeyUp(QKeyEvent* e) { input_.OnKeyUp(e); }
  void OnLButtonDown(QPoint at) { input_.OnLButtonDown(at); }
  void OnMouseMove(QPoint at, bool leftDown, bool ctrl) { input_.OnMouseMove(at, leftDown, ctrl); }
  void OnLButtonUp(QPoint at) { input_.OnLButtonUp(at); }
  void OnRButtonDown() { input_.OnRButtonDown(); }
  bool bandActive() const { return input_.bandActive(); }
  Qt::DropAction OnDragEnter(const QMimeData* data) { return input_.OnDragEnter(data); }
  Qt::DropAction OnDragOver(const QMimeData* data) { return input_.OnDragOver(data); }
  bool OnDrop(const QMimeData* data) { return input_.OnDrop(data); }
  void eraseBackground(QWidget& on) { input_.eraseBackground(on); }
  // The file list another program offers (Paste).  Names are read only
  // from the list the area made last, whose size it knows.
  int IsDropFilesAvailable(const QMimeData* data) override { return paperdesk::IsDropFilesAvailable(data) ? 1 : 0; }
  int GetDropFilesfromOLEGDataObject(const QMimeData* data, plat::memory::Global* list) override {
    if (!list || !paperdesk::GetDropFilesfromOLEGDataObject(data, *list)) return 0;
    dropList_ = *list;
    return 1;
  }
  int GetFileNameInDropFiles(const uint8_t* list, uint32_t index, std::string* name) override {
    if (!list || !name || list != plat::memory::globalLock(dropList_)) return 0;
    return paperdesk::GetFileNameInDropFiles(dropList_, index, *name) ? 1 : 0;
  }

 private:
  friend class AreaWindow;
  friend class DocumentImports;
  friend class AreaSelection;  // the open folder's facts
  friend class AreaInput;      // the drag under way
  friend class AreaPlane;      // the order key, the rows marked by the area
  friend class ListForm;       // the rows marked by the area, the order, the preview
  // A new tile in the next slot, bound and created; its row appended when
  // its window could be made.  None when the tile has no usable record.
  // With `sorted`, the row's record for the list's sort, read while the
  // tile's record is open.
  CFdrDocCtrl* addTile(DocumentNo document, const FolderFacts& facts, bool fromStoredPlace, bool shared,
                       bool keepSelection, uint32_t& selected, uint32_t& attachOnly, DocumentNo& lastSelected,
                       ArrangeRecord* sorted = nullptr);
  // addTile's end for a tile bound out of view from its record's snapshot.
  CFdrDocCtrl* addTileOutOfView(std::unique_ptr<CFdrDocCtrl> t, uint32_t& selected, uint32_t& attachOnly,
                                DocumentNo& lastSelected, ArrangeRecord* sorted);
  // A tile's row appended (marked when selected); while a folder opens the
  // rows are gathered in openingRows_ and go into the list at once.
  void addRow(QTreeWidgetItem* item, bool selected);
  void addRows(const std::vector<std::pair<QTreeWidgetItem*, bool>>& rows);
  std::vector<std::pair<QTreeWidgetItem*, bool>>* openingRows_ = nullptr;
  void removeAllTiles();
  void showTiles(bool shown);
  // The folders opened since the program started: the first open of each
  // starts at the folder's first tiles, later ones where the user left it.
  std::set<FolderNo> openedThisRun_;
  void updatePlane(bool placeTiles) { plane_.updatePlane(placeTiles); }
  void attachHandle();

  TileDragging dragging_{*this};
  DocumentImports imports_{*this};
  DocumentCorrections corrections_{*this};
  DocumentGrouping grouping_{*this};
  DocumentCommands commands_{*this};
  DocumentClipboard clipboard_{*this};
  DocumentOutput output_{*this};
  AreaSelection selection_{*this};
  ListForm listForm_{*this};
  AreaInput input_{*this};
  AreaPlane plane_{*this};
  AreaFrames* frames_ = nullptr;
  QPointer<AreaWindow> window_;
  ListControl* list_ = nullptr;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  int viewMode_ = 0;
  int orderKey_ = 0;
  bool ascending_ = true;
  bool syncing_ = false;  // rows marked by the area itself
  DocumentNo previewDocument_ = 0;
  plat::memory::Global dropList_ = 0;
  FolderFacts facts_;
};

}  // namespace paperdesk
