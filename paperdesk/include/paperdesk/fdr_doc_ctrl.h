#pragma once
// CFdrDocCtrl: the document tile, the one object that owns a document's
// files.  It keeps its binding to a folder and document, its window in the
// document area (painting, input, the in-place rename), its place, and its
// current page; the rest is held by parts of its own, each with its header:
// the record access and the attachment list access, the open records, the
// attached original data, the file names, the page reads and page writes,
// the record's figures, the document's life cycle, the open in the viewer,
// the selection and marks, the thumbnail, the page-turn controls and the
// dialogs.  The tile keeps the names its callers use, each handing on.
#include <paperdesk/attached_original_data.h>
#include <paperdesk/attachment_list_access.h>
#include <paperdesk/document_record_access.h>
#include <paperdesk/document_figures.h>
#include <paperdesk/document_file_names.h>
#include <paperdesk/document_life.h>
#include <paperdesk/document_open_records.h>
#include <paperdesk/document_page_reads.h>
#include <paperdesk/document_page_writes.h>
#include <paperdesk/document_records.h>
#include <paperdesk/document_viewer_open.h>
#include <paperdesk/page_turn_controls.h>
#include <paperdesk/tile_dialogs.h>
#include <paperdesk/tile_marks.h>
#include <paperdesk/tile_page_controls.h>
#include <paperdesk/tile_thumbnail.h>
#include <paperdesk/types.h>
#include <plat/file.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QSize;
class QWidget;
namespace plat::gfx {
class DeviceContext;
}
struct II_ANNOINFO;
struct II_PGIMGINFO;
struct II_PGINFO;
struct II_TMBINFO;

namespace paperdesk {

// The attachment list "org<F>'s<D>.cfg" ("org<D>.cfg" in a shared folder):
// the document number, the count N and N entries in the order the files
// were attached.  The file may be longer than its entries; readers go by N.
struct OriginalDataEntry {
  uint8_t mark;  // set by the page rearrangement on entries it renumbered
  uint8_t padding[3];
  uint32_t page;   // 0: the document as a whole
  char name[300];  // the display name
};
static_assert(sizeof(OriginalDataEntry) == 308);
struct OriginalDataInformation {
  DocumentNo documentNo;
  uint32_t count;
  OriginalDataEntry* entries() { return reinterpret_cast<OriginalDataEntry*>(this + 1); }
};
static_assert(sizeof(OriginalDataInformation) == 8);
inline constexpr size_t originalDataBytes(uint32_t entries) { return 8 + size_t(entries) * 308; }

// The extension a stored attachment takes from a display name: the text
// after its last ".", when it is 1 to 16 letters, digits, "_" or "-";
// else none (and the stored name has no ".").
std::string storedExtension(const std::string& displayName);

// A tile's rectangle on the document area's plane.
struct TileRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

class TileMoves;
class TileWindow;

// Tile windows are children of identifier 30000 + the document number;
// their page-turn controls + 40000, + 50000 and + 60000; the rename edit 10050.
inline constexpr int kTileIdBase = 30000;
inline constexpr int kRenameEditId = 10050;
inline constexpr uint32_t UM_DOC_OPEN = plat::message::WM_USER + 303;

class CFdrDocCtrl {
 public:
  CFdrDocCtrl();
  ~CFdrDocCtrl();
  CFdrDocCtrl(const CFdrDocCtrl&) = delete;
  CFdrDocCtrl& operator=(const CFdrDocCtrl&) = delete;

  // The folder (number, directory, kind, writable) and the document; 0
  // names no document and makes every record operation fail.
  void SetFolder(FolderNo folder, const std::string& path, FolderKind kind, bool writable);
  // The folder with its kind and read-only flag from the folder tree; 0
  // (and the path emptied) when the tree cannot tell.
  int SetFolder(FolderNo folder, const std::string& path);
  // 0 for document 0 or before a folder path is set.
  int SetDocumentNo(DocumentNo document);
  // 0 for document 0; else SetFolder, and on its success the number and index.
  int SetDocument(FolderNo folder, const std::string& path, DocumentNo document, uint32_t index);
  FolderNo GetFolderNo() const { return folder_; }
  DocumentNo GetDocumentNo() const { return document_; }
  // The tile's slot in the document area.
  int SetControlIndex(uint32_t index) {
    index_ = index;
    return 1;
  }
  uint32_t GetControlIndex() const { return index_; }
  DocumentNo documentNo() const { return document_; }
  FolderKind folderKind() const { return kind_; }
  const std::string& folderPath() const { return folderPath_; }
  // Set while the document is open in the viewer or another program.
  bool openStatus = false;

  // --- the tile window ---------------------------------------------------------------
  // Binds the tile to the document area `parent` and makes its window (a
  // child of identifier 30000 + the document number) when the tile is in
  // view; with `countSelection` a stored selection is counted again.  0
  // without a usable record or when the window cannot be made.
  int Create(QWidget* parent, bool countSelection);
  // Create of a Desktop folder's tile whose record is whole, sized, of a
  // document with pages and placed (not at the corner) out of view at the
  // view origin (x, y), from one read of its record: the record is not
  // mapped until its first access, and the read stays its last read
  // (recordAsLastRead) until then.  False when the full Create must run.
  bool CreateOutOfViewAtStoredPlace(QWidget* parent, int32_t x, int32_t y);
  // Ends the window (the capture released, the thumbnail cache freed);
  // the object stays.
  int DestroyWindow();
  // The tile window, when it exists.
  QWidget* window() const;
  // The tile window above the other tiles, yet under the area's scroll
  // bars, which no tile covers.
  void RaiseWindow();
  // The window made again on demand (as Create makes it, in or out of
  // view) for an operation that needs an owner; none without a parent.
  QWidget* windowOnDemand();
  // The window of a tile out of view hidden (while it holds the focus,
  // the rename edit or the properties dialog) or ended.
  void releaseWindowOnDemand();
  // WM_COMMAND from the tile's children: the end of an in-place rename.
  int OnCommand(uint32_t wParam, intptr_t lParam);
  // The page-turn controls of a document of two or more pages, along the
  // bottom of the tile; 0 without a window, out of view or without a record.
  int CreatePageControls() { return pageControls_.CreatePageControls(); }
  int MovePageControls() { return pageControls_.MovePageControls(); }
  int RemovePageControls() { return pageControls_.RemovePageControls(); }
  CPageNoCtrl& pageNumberControl() { return pageControls_.pageNumber(); }
  CPageDownCtrl& previousPageControl() { return pageControls_.previousPage(); }
  CPageUpCtrl& nextPageControl() { return pageControls_.nextPage(); }
  bool renameMessageShown() const { return renameMessage_; }
  // The document area, whose font measures the tile's texts; none for a
  // tile that was never created.
  QWidget* parentWindow = nullptr;
  // A temporary tile of a folder the area does not show: measured in the
  // area's font, never given a window.
  bool windowless = false;

  // --- selection and marks (tile_marks.h), capture and placement -----------------------
  int Select(bool repaintMain, bool notify, bool makeCurrent, uint32_t number) {
    return marks_.Select(repaintMain, notify, makeCurrent, number);
  }
  int Unselect(bool count, bool repaint, bool notify) { return marks_.Unselect(count, repaint, notify); }
  int GetSelectStatus(bool reread, int* valid = nullptr) { return marks_.GetSelectStatus(reread, valid); }
  uint32_t GetSelectedNumber(bool reread) { return marks_.GetSelectedNumber(reread); }
  // The record as this tile last read it, for sums and orders over a
  // whole folder's tiles, which would otherwise check every record file
  // again (a Desktop folder's kept mapping, a shared folder's private
  // copy, both what the next lock without re-reading gives when the file
  // is unchanged); none before the first read.
  const DocumentInformation* recordAsLastRead() const { return record_.asLastRead(); }
  // The tile's rectangle as its record held it when the last access ended
  // (positions are this computer's own fields, changed only under an
  // access); false while an access is open, before the first, or without
  // a record.
  bool placedRect(TileRect& out) const;
  int SetSelectedNumber(uint32_t number, bool notify) { return marks_.SetSelectedNumber(number, notify); }
  int DecrementSelectedNumber(uint32_t threshold, bool notify) {
    return marks_.DecrementSelectedNumber(threshold, notify);
  }
  int TemporarySelection() { return marks_.TemporarySelection(); }
  int TemporarySelectionRelease() { return marks_.TemporarySelectionRelease(); }
  bool GetTemporarySelectionStatus() const { return marks_.temporarySelection(); }
  int Stacking() { return marks_.Stacking(); }
  int Unstacking() { return marks_.Unstacking(); }
  bool GetStackingStatus() const { return marks_.stacking(); }
  int Cuting() { return marks_.Cuting(); }
  int Uncuting() { return marks_.Uncuting(); }
  bool GetCutStatus() const { return marks_.cut(); }
  bool GetCaptureStatus() const { return capture_; }
  int ResetCaptureStatus();
  int SetInputFocus();
  // Whether the tile lies in or near the visible part of the document
  // area (half a tile around it, never left of or above the plane's 0).
  int IsInView();
  // The area's scroll origin: the window made, moved and shown in view,
  // hidden or ended out of view.  Moves go into `moves` when given.
  TileMoves* SetFolderViewPosition(int32_t x, int32_t y, TileMoves* moves = nullptr);
  // The same, and the tile reads the origin from `areaOrigin` from now on
  // (the area's, which outlives its tiles), until it is given another.
  TileMoves* SetFolderViewPosition(const std::pair<int32_t, int32_t>& areaOrigin, TileMoves* moves);
  bool followsOrigin(const std::pair<int32_t, int32_t>& areaOrigin) const { return areaOrigin_ == &areaOrigin; }
  // A new place on the area's plane (stored in the record).
  TileMoves* MoveControl(int32_t left, int32_t top, TileMoves* moves = nullptr);
  int GetControlRect(TileRect& out);
  int32_t viewOriginX() const { return origin().first; }
  int32_t viewOriginY() const { return origin().second; }

  // --- current page and page order ---------------------------------------------------
  // Out of range: a warning beep and 0.  `notify` makes the tile the only
  // selected document first.
  int SetCurrentPage(uint32_t page, bool notify);
  uint32_t GetCurrentPage();
  int CurrentPageUp(bool notify);
  int CurrentPageDown(bool notify);
  // The go-to-page and rearrange commands: the dialogs below choose.
  int SpecificationCurrentPage() { return dialogs_.SpecificationCurrentPage(); }
  int PageRearrange() { return dialogs_.PageRearrange(); }
  int RearrangePages(const std::vector<uint32_t>& newNumbers) { return pageWrites_.RearrangePages(newNumbers); }
  // The page dialogs (go-to-page: the current page and count in, the page
  // chosen out; rearrange: the new numbers out); false is Cancel.  None
  // (until the dialogs exist): cancelled.
  static std::function<bool(QWidget* owner, const std::vector<std::string>& texts, uint32_t current, uint32_t pages,
                            uint32_t& chosen)>
      pageSpecificationDialog;
  static std::function<bool(QWidget* owner, const std::vector<std::string>& texts, FolderNo folder, DocumentNo document,
                            std::vector<uint32_t>& newNumbers)>
      pageRearrangeDialog;

  // --- opening in the viewer (document_viewer_open.h) and the dialogs (tile_dialogs.h) ---
  int DocumentOpenByViewer() { return viewerOpen_.DocumentOpenByViewer(); }
  int DocumentCloseOfViewer() { return viewerOpen_.DocumentCloseOfViewer(); }
  int ReflectDocumentViewerUpdated() { return viewerOpen_.ReflectDocumentViewerUpdated(); }
  int UpdateControl(bool showProgress, bool onlyInView, bool reread) {
    return viewerOpen_.UpdateControl(showProgress, onlyInView, reread);
  }
  int SetOpenStatus(bool open, bool keepRecord) { return viewerOpen_.SetOpenStatus(open, keepRecord); }
  int IsDocumentInUse() { return viewerOpen_.IsDocumentInUse(); }
  int GetDocumentOpenUser(std::string& computer, std::string& user) {
    return viewerOpen_.GetDocumentOpenUser(computer, user);
  }
  int ShowOperationErrorMessage() { return dialogs_.ShowOperationErrorMessage(); }
  int OpenAttachFileDialog() { return dialogs_.OpenAttachFileDialog(); }
  static std::function<int(QWidget* owner, FolderNo folder, DocumentNo document, bool readOnly)> attachFileDialog;
  // The modeless Document Properties dialog of the document, shown with the
  // tile's window as parent (made on demand and kept, hidden out of view,
  // while the dialog is open); 1 when shown.
  int PropetyOpen() { return dialogs_.PropetyOpen(); }
  QWidget* propertyDialog() const { return property_; }
  // Makes the dialog (none until it exists: nothing shown).
  static std::function<QWidget*(QWidget* parent, FolderNo folder, DocumentNo document)> documentPropertyDialog;
  bool openingStatus() const { return opening_; }

  // --- life cycle (document_life.h; the binding, re-read, close and rename: the tile) ---
  int CreateNewDocument(uint8_t* info, uint32_t type, const OriginalDataInformation* list) {
    return life_.CreateNewDocument(info, type, list);
  }
  int DeleteDocument(int flag = 0) { return life_.DeleteDocument(flag); }
  // Re-reads the record after another program or user may have changed it.
  int CloseDocument();
  // Closes the tile (out of the selection counts first, when asked).
  int CloseDocument(bool removeFromSelection);
  // Opens the name editor on the tile window.
  int RenameDocument();
  int SetDocumentName(const std::string& name, bool write) { return life_.SetDocumentName(name, write); }
  // The rename editor, while it is open.
  QWidget* renameEditor() const { return renameEdit_; }
  int GetDocumentStatus() { return life_.GetDocumentStatus(); }
  int UpdateDocumentStatus() { return life_.UpdateDocumentStatus(); }
  uint32_t GetDocumentType() { return life_.GetDocumentType(); }
  int GetDocumentName(std::string& out) { return life_.GetDocumentName(out); }
  uint32_t GetDocumentNameBufferSize() { return life_.GetDocumentNameBufferSize(); }
  uint32_t GetNumberOfPages() { return life_.GetNumberOfPages(); }
  uint32_t GetDocumentSize() { return life_.GetDocumentSize(); }

  // --- page writes (document_page_writes.h) ---------------------------------------------
  int AddPage(II_PGINFO* page, bool attachToFirstPage, bool write) {
    return pageWrites_.AddPage(page, attachToFirstPage, write);
  }
  int InsertPage(II_PGINFO* page, bool write) { return pageWrites_.InsertPage(page, write); }
  int UpdatePage(II_PGINFO* page, bool write) { return pageWrites_.UpdatePage(page, write); }
  int DeletePage(uint32_t page, bool write) { return pageWrites_.DeletePage(page, write); }

  // --- names (document_file_names.h) -----------------------------------------------------
  int GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension,
                                     uint32_t naming = kCurrentNaming) {
    return names_.GetDocumentInformationFileName(out, withPath, withExtension, naming);
  }
  int GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming = kCurrentNaming) {
    return names_.GetDocumentFileName(out, withPath, withExtension, naming);
  }
  int GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
    return names_.GetDocumentOpenInformationFileName(out, withPath, withExtension);
  }
  int GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension) {
    return names_.GetOriginalDataInformationFileName(out, withPath, withExtension);
  }
  int GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
    return names_.GetOriginalDataListOpenInformationFileName(out, withPath, withExtension);
  }
  // The Original format's extension as the image file library reports it
  // ("" without the library).
  static std::string originalExtension();

  // --- DocumentInformation -----------------------------------------------------------
  // The record (the mapped file, or the private copy), or none; each
  // record given is paired with one unlock.
  DocumentInformation* LockDocumentInformation(bool reread) { return record_.noted().Lock(reread); }
  // 0 with no access open; `write`: the caller changed the record.
  int UnlockDocumentInformation(DocumentInformation* record, bool write);
  // The first access to a new record, or none.
  DocumentInformation* CreateDocumentInformation() { return record_.noted().Create(); }
  int DeleteDocumentInformation() { return record_.noted().Delete(); }
  int CloseDocumentInformation(bool write) { return record_.noted().Close(write); }
  int accessCount() const { return record_.count(); }

  // --- open records (document_open_records.h) -----------------------------------------
  int ExistDocumentOpenInformation() { return openRecords_.ExistDocumentOpenInformation(); }
  int ExistOriginalDataListOpenInformation() { return openRecords_.ExistOriginalDataListOpenInformation(); }
  int GetDocumentOpenInformation(OpenInformation& out) { return openRecords_.GetDocumentOpenInformation(out); }
  int IsOwnDocumentOpenInformation() { return openRecords_.IsOwnDocumentOpenInformation(); }
  int IsOwnOriginalDataListOpenInformation() { return openRecords_.IsOwnOriginalDataListOpenInformation(); }
  int CreateDocumentOpenInformation() { return openRecords_.CreateDocumentOpenInformation(); }
  int CreateOriginalDataListOpenInformation() { return openRecords_.CreateOriginalDataListOpenInformation(); }
  int DeleteDocumentOpenInformation() { return openRecords_.DeleteDocumentOpenInformation(); }
  int DeleteOriginalDataListOpenInformation() { return openRecords_.DeleteOriginalDataListOpenInformation(); }
  int CheckOpenInformation(int* readOnly, const std::string& caption) {
    return openRecords_.CheckOpenInformation(readOnly, caption);
  }

  // --- attached original data (attached_original_data.h) ---------------------------------
  int AttachOriginalData(uint32_t page, const char* displayName, const std::string& source, bool write) {
    return originals_.AttachOriginalData(page, displayName, source, write);
  }
  int AttachOriginalData(uint32_t page, bool write) { return originals_.AttachOriginalData(page, write); }
  // Copies `source` in as the entry after the last of `list` (the tile's
  // locked list, which must have room).
  int ImportOriginalDataFile(const std::string& source, uint32_t page, OriginalDataInformation* list,
                             const char* displayName) {
    return originals_.ImportOriginalDataFile(source, page, list, displayName);
  }
  int GetNumberOfOriginalData(uint32_t page, uint32_t* total = nullptr) {
    return originals_.GetNumberOfOriginalData(page, total);
  }
  int GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
    return originals_.GetNameOfOriginalData(out, page, index);
  }
  int SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index) {
    return originals_.SetNameOfOriginalData(name, page, index);
  }
  int GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
    return originals_.GetFileNameOfOriginalData(out, page, index);
  }
  int GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index) {
    return originals_.GetTypeNameOfOriginalData(out, page, common, index);
  }
  int DeleteOriginalData(uint32_t page, uint32_t index) { return originals_.DeleteOriginalData(page, index); }
  uint32_t GetIconOfOriginalData(uint32_t page, uint32_t index, bool large) {
    return originals_.GetIconOfOriginalData(page, index, large);
  }
  int GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t number) {
    return originals_.GetStoredFileNameOfOriginalData(out, entry, number);
  }
  // The list itself (attachment_list_access.h).
  OriginalDataInformation* CreateOriginalDataInformation(uint32_t entries) { return attachments_.Create(entries); }
  OriginalDataInformation* LockOriginalDataInformation(bool reread) { return attachments_.Lock(reread); }
  int UnlockOriginalDataInformation(OriginalDataInformation*, bool write) { return attachments_.Unlock(write); }
  int OpenOriginalDataInformation(bool reread) { return attachments_.Open(reread); }
  int CloseOriginalDataInformation(bool write) { return attachments_.Close(write); }
  int DeleteOriginalDataInformation() { return attachments_.Delete(); }
  int originalDataAccessCount() const { return attachments_.count(); }

  // --- figures (document_figures.h) and the thumbnail (tile_thumbnail.h) -----------------
  int AddPageImageType(uint32_t imgType, bool write) { return figures_.AddPageImageType(imgType, write); }
  int DeletePageImageType(uint32_t imgType, bool write) { return figures_.DeletePageImageType(imgType, write); }
  int SetCurrentPageImageType(uint32_t imgType, bool write) { return figures_.SetCurrentPageImageType(imgType, write); }
  uint32_t GetCurrentPageImageType() { return figures_.GetCurrentPageImageType(); }
  uint32_t GetDocumentImageTypes() { return figures_.GetDocumentImageTypes(); }
  int AddDocumentSize(uint32_t bytes, bool write) { return figures_.AddDocumentSize(bytes, write); }
  int SubtractDocumentSize(uint32_t bytes, bool write) { return figures_.SubtractDocumentSize(bytes, write); }
  int UpdateDate(bool write) { return figures_.UpdateDate(write); }
  int GetDocumentUpdateDate(DocumentDate& out) { return figures_.GetDocumentUpdateDate(out); }
  int SetDocumentUpdateDate(const DocumentDate& date, bool write) {
    return figures_.SetDocumentUpdateDate(date, write);
  }
  int GetThumbnailSize(uint32_t& width, uint32_t& height) { return figures_.GetThumbnailSize(width, height); }
  int CalculateThumbnailSize(uint32_t& width, uint32_t& height) {
    return thumbnail_.CalculateThumbnailSize(width, height);
  }
  int CalculateControlSize(int32_t& width, int32_t& height) { return thumbnail_.CalculateControlSize(width, height); }
  int UpdateControlSize(bool recalculate, bool write) { return thumbnail_.UpdateControlSize(recalculate, write); }
  int GetMultiPageMarkSize(int32_t& width, int32_t& height) { return thumbnail_.GetMultiPageMarkSize(width, height); }
  int UpdateThumbnailCache() { return thumbnail_.UpdateThumbnailCache(); }
  int FreeThumbnailCache() { return thumbnail_.FreeThumbnailCache(); }
  int thumbnailForView() { return thumbnail_.thumbnailForView(); }
  const II_TMBINFO* thumbnailCache() const { return cache_; }

  // --- page reads (document_page_reads.h) -------------------------------------------------
  int GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out) {
    return pages_.GetThumbnailInformationOfSpecificationPage(page, out);
  }
  int GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head) {
    return pages_.GetDocumentInformation(info, page, head);
  }
  int GetPageImage(II_PGIMGINFO** out, uint32_t page) { return pages_.GetPageImage(out, page); }
  int GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge) {
    return pages_.GetPageAnnotation(out, page, merge);
  }
  int GetPageFileName(std::string& out, uint32_t page) { return pages_.GetPageFileName(out, page); }
  int GetImageInformation(uint8_t** out, bool allPages, bool informationOnly, bool withAttachments) {
    return pages_.GetImageInformation(out, allPages, informationOnly, withAttachments);
  }
  int GetPageInformation(II_PGINFO** out, uint32_t page, bool withDocumentAnnotations, bool readImage) {
    return pages_.GetPageInformation(out, page, withDocumentAnnotations, readImage);
  }
  int GetPageThumbnail(II_TMBINFO** out, uint32_t page, bool draw) { return pages_.GetPageThumbnail(out, page, draw); }
  int VersionUpDocument() { return pages_.VersionUpDocument(); }

 private:
  friend class DocumentRecordAccess;
  friend class AttachmentListAccess;
  friend class DocumentPageReads;
  friend class DocumentOpenRecords;
  friend class AttachedOriginalData;
  friend class DocumentFigures;
  friend class TileThumbnail;
  friend class DocumentPageWrites;
  friend class TileDialogs;
  friend class DocumentViewerOpen;
  friend class TileMarks;
  friend class DocumentLife;
  friend class DocumentFileNames;
  friend class TilePageControls;
  void trace(const char* method) const;
  void failure(const char* method, const std::string& what) const;
  // Create of a whole, sized tile out of view, from one read of its
  // record; false when the full Create must run.
  bool createOutOfView(QWidget* parent, bool countSelection, bool storedPlaceOnly = false);
  void countStoredSelection(const DocumentInformation& r);
  void createdLog() const;
  std::string imageFile() { return names_.imageFile(); }
  // Invalidates the window and paints it at once, when it exists.
  void repaint() const;
  friend class TileWindow;
  bool ignoresInput();
  void endRename(bool renamed);
  bool makeWindow(const DocumentInformation& r);
  void placeWindow(const DocumentInformation& r, TileMoves* moves);
  // IsInView, with the area's pane when the caller took it already.
  bool inView(const QSize* knownPane);
  // The scroll origin the tile is placed by.
  std::pair<int32_t, int32_t> origin() const { return areaOrigin_ ? *areaOrigin_ : std::pair{originX_, originY_}; }
  void hideOrEndWindow();
  // The three page-turn controls that have windows enabled or disabled.
  void enablePageControls(bool enable) { pageControls_.enablePageControls(enable); }
  void paint(plat::gfx::DeviceContext& dc);
  // The top-level window that message boxes of this tile belong to.
  QWidget* owner() const;

  FolderNo folder_ = 0;
  uint32_t index_ = 0;
  // What the placement of every tile of the area reads, kept together: a
  // scroll over a folder of thousands visits each tile.
  II_TMBINFO* cache_ = nullptr;
  QWidget* window_ = nullptr;  // a TileWindow; the page controls live only in it
  int32_t originX_ = 0, originY_ = 0;
  // The area's origin the tile follows (none: its own above).
  const std::pair<int32_t, int32_t>* areaOrigin_ = nullptr;
  // The tile's rectangle as the record held it when its last access
  // ended, so that the in-view test of a tile not being worked on takes no
  // record access (the positions are this computer's own fields).
  TileRect placed_;
  bool placedKnown_ = false;
  DocumentRecordAccess record_{*this};

  QWidget* renameEdit_ = nullptr;  // the name editor, a child of the tile window
  QWidget* property_ = nullptr;    // the Document Properties dialog, a child of the tile window
  std::string className_;
  bool renameMessage_ = false;
  bool opening_ = false, pagesCompared_ = false, capture_ = false, selectedByPress_ = false;
  int32_t pressX_ = 0, pressY_ = 0;
  std::string folderPath_;
  FolderKind kind_ = DesktopFolder;
  bool writable_ = true;
  DocumentNo document_ = 0;

  AttachmentListAccess attachments_{*this};
  DocumentPageReads pages_{*this};
  DocumentOpenRecords openRecords_{*this};
  AttachedOriginalData originals_{*this};
  DocumentFigures figures_{*this};
  TileThumbnail thumbnail_{*this};
  DocumentPageWrites pageWrites_{*this};
  TileDialogs dialogs_{*this};
  DocumentViewerOpen viewerOpen_{*this};
  TileMarks marks_{*this};
  DocumentLife life_{*this};
  DocumentFileNames names_{*this};
  TilePageControls pageControls_{*this};
};

// Gives the tiles the Page Specification, Page Rearrange and Document
// Properties dialogs.
void InstallPageDialogs();
void InstallDocumentPropertyDialog();
void InstallAttachFileDialog();

}  // namespace paperdesk
