#pragma once
// CFdrDocCtrl: the document tile, the one object that owns a document's
// files: the file names, the DocumentInformation record with its counted
// access (a mapping of the file in Desktop folders, a private copy read
// from and written back to the file in shared folders, whose per-computer
// fields never reach the file), and the open records that tell other
// users who has the document or its attachment list open; the attachment
// list with the stored copies of the attached files; the document's life
// cycle (creation from an ImageInformation buffer, naming, re-reading,
// deletion), its page operations and page reads through the image file
// library, and the figures its record keeps; its window in the document
// area (painting, input, the in-place rename), selection and placement,
// current page and page order, and opening in the viewer program.
#include <paperdesk/attachment_list_access.h>
#include <paperdesk/document_record_access.h>
#include <paperdesk/document_page_reads.h>
#include <paperdesk/document_records.h>
#include <paperdesk/page_turn_controls.h>
#include <paperdesk/types.h>
#include <plat/file.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSize;
class QWidget;
namespace plat::gfx {
class DeviceContext;
}
namespace plat::process {
class Process;
}
struct II_ANNOINFO;
struct II_FILEINFO;
struct II_PGIMGINFO;
struct II_PGINFO;
struct II_TMBINFO;
struct ScribeInfoRequest;
struct ScribeOpenParam;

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
  int CreatePageControls();
  int MovePageControls();
  int RemovePageControls();
  CPageNoCtrl& pageNumberControl() { return pageNo_; }
  CPageDownCtrl& previousPageControl() { return pageDown_; }
  CPageUpCtrl& nextPageControl() { return pageUp_; }
  bool renameMessageShown() const { return renameMessage_; }
  // The document area, whose font measures the tile's texts; none for a
  // tile that was never created.
  QWidget* parentWindow = nullptr;
  // A temporary tile of a folder the area does not show: measured in the
  // area's font, never given a window.
  bool windowless = false;

  // --- selection, marks, capture and placement ---------------------------------------
  int Select(bool repaintMain, bool notify, bool makeCurrent, uint32_t number);
  int Unselect(bool count, bool repaint, bool notify);
  // 1 selected; `valid` (may be none) gets 0 for a record that cannot be read.
  int GetSelectStatus(bool reread, int* valid = nullptr);
  uint32_t GetSelectedNumber(bool reread);
  // The record as this tile last read it, for sums and orders over a
  // whole folder's tiles, which would otherwise check every record file
  // again (a Desktop folder's kept mapping, a shared folder's private
  // copy, both what the next lock without re-reading gives when the file
  // is unchanged); none before the first read.
  const DocumentInformation* recordAsLastRead() const;
  // The tile's rectangle as its record held it when the last access ended
  // (positions are this computer's own fields, changed only under an
  // access); false while an access is open, before the first, or without
  // a record.
  bool placedRect(TileRect& out) const;
  int SetSelectedNumber(uint32_t number, bool notify);
  // The selection number moves down by one when it is above `threshold`.
  int DecrementSelectedNumber(uint32_t threshold, bool notify);
  int TemporarySelection();
  int TemporarySelectionRelease();
  bool GetTemporarySelectionStatus() const { return temporarySelection_; }
  int Stacking();
  int Unstacking();
  bool GetStackingStatus() const { return stacking_; }
  // Both give the cut flag after the call.
  int Cuting();
  int Uncuting();
  bool GetCutStatus() const { return cut_; }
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
  int SpecificationCurrentPage();
  int PageRearrange();
  // Writes a new page order: `newNumbers[t - 1]` is the new number of page
  // t (a permutation of 1 to the page count; positions beyond the list
  // keep their numbers).  Only pages that move are read and rewritten;
  // attachments follow their pages.  A write that fails puts every page
  // already written back in its old place.
  int RearrangePages(const std::vector<uint32_t>& newNumbers);
  // The page dialogs (go-to-page: the current page and count in, the page
  // chosen out; rearrange: the new numbers out); false is Cancel.  None
  // (until the dialogs exist): cancelled.
  static std::function<bool(QWidget* owner, const std::vector<std::string>& texts, uint32_t current,
                            uint32_t pages, uint32_t& chosen)>
      pageSpecificationDialog;
  static std::function<bool(QWidget* owner, const std::vector<std::string>& texts, FolderNo folder,
                            DocumentNo document, std::vector<uint32_t>& newNumbers)>
      pageRearrangeDialog;

  // --- opening in the viewer ---------------------------------------------------------
  // Opens the document in the "Viewer" program and has the document area
  // wait for its end.
  int DocumentOpenByViewer();
  // The start itself; 1 only when the editable viewer was started
  // (`viewerProcess` then holds it).
  int ExecuteViewer();
  // The viewer ended: the open record removed and the document re-read.
  int DocumentCloseOfViewer();
  int ReflectDocumentViewerUpdated();
  // Brings the record in line with the image file (pages, figures, name).
  int UpdateControl(bool showProgress, bool onlyInView, bool reread);
  // The open state of a document handed to another program; the flag after.
  int SetOpenStatus(bool open, bool keepRecord);
  int IsDocumentInUse();
  int GetDocumentOpenUser(std::string& computer, std::string& user);
  int ShowOperationErrorMessage();
  // The Attach File dialog of a document of attached files only.
  int OpenAttachFileDialog();
  static std::function<int(QWidget* owner, FolderNo folder, DocumentNo document, bool readOnly)> attachFileDialog;
  // The modeless Document Properties dialog of the document, shown with the
  // tile's window as parent (made on demand and kept, hidden out of view,
  // while the dialog is open); 1 when shown.
  int PropetyOpen();
  QWidget* propertyDialog() const { return property_; }
  // Makes the dialog (none until it exists: nothing shown).
  static std::function<QWidget*(QWidget* parent, FolderNo folder, DocumentNo document)> documentPropertyDialog;
  bool openingStatus() const { return opening_; }
  // The last started viewer, until the document area takes it.
  plat::process::Process& viewerProcess();

  // --- life cycle ------------------------------------------------------------------
  // A new document from an ImageInformation buffer (a global-memory block)
  // of type 0 (image) or 1 (with the attachment list, a global-memory
  // block of the OriginalDataInformation layout naming the files to attach
  // in its entries' name fields).  A failed page leaves no file behind.
  int CreateNewDocument(uint8_t* info, uint32_t type, const OriginalDataInformation* list);
  // Deletes the image file, attachment list and record for good.
  int DeleteDocument(int flag = 0);
  // Re-reads the record after another program or user may have changed it.
  int CloseDocument();
  // Closes the tile (out of the selection counts first, when asked).
  int CloseDocument(bool removeFromSelection);
  // Opens the name editor on the tile window.
  int RenameDocument();
  // The document's name in the image file and the record (first 255 bytes).
  int SetDocumentName(const std::string& name, bool write);
  // The rename editor, while it is open.
  QWidget* renameEditor() const { return renameEdit_; }
  int GetDocumentStatus();
  int UpdateDocumentStatus();
  uint32_t GetDocumentType();
  int GetDocumentName(std::string& out);
  uint32_t GetDocumentNameBufferSize();
  uint32_t GetNumberOfPages();
  // The image data size, or for a document of attached files only the
  // bytes of its files.
  uint32_t GetDocumentSize();

  // --- page operations -------------------------------------------------------------
  // The page's number says where: above the pages it is appended (it must
  // be the next), at an existing page AddPage and UpdatePage rewrite it
  // and InsertPage moves it and the later pages back.  A failure leaves
  // the record agreeing with the image file.
  int AddPage(II_PGINFO* page, bool attachToFirstPage, bool write);
  int InsertPage(II_PGINFO* page, bool write);
  int UpdatePage(II_PGINFO* page, bool write);
  int DeletePage(uint32_t page, bool write);

  // --- names (always 1) --------------------------------------------------------
  int GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension,
                                     uint32_t naming = kCurrentNaming);
  int GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming = kCurrentNaming);
  int GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension);
  int GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension);
  // The Original format's extension as the image file library reports it
  // ("" without the library).
  static std::string originalExtension();

  // --- DocumentInformation -----------------------------------------------------------
  // The record (the mapped file, or the private copy), or none; each
  // record given is paired with one unlock.
  DocumentInformation* LockDocumentInformation(bool reread);
  // 0 with no access open; `write`: the caller changed the record.
  int UnlockDocumentInformation(DocumentInformation* record, bool write);
  // The first access to a new record, or none.
  DocumentInformation* CreateDocumentInformation();
  int UpdateDocumentInformation();
  int DeleteDocumentInformation();
  int OpenDocumentInformation(bool reread);
  int ReloadDocumentInformation();
  int CloseDocumentInformation(bool write);
  int accessCount() const { return record_.count(); }

  // --- open records ------------------------------------------------------------------
  int ExistDocumentOpenInformation();
  int ExistOriginalDataListOpenInformation();
  int GetDocumentOpenInformation(OpenInformation& out);
  int GetOriginalDataListOpenInformation(OpenInformation& out);
  int IsOwnDocumentOpenInformation();
  int IsOwnOriginalDataListOpenInformation();
  int CreateDocumentOpenInformation();
  int CreateOriginalDataListOpenInformation();
  int DeleteDocumentOpenInformation();
  int DeleteOriginalDataListOpenInformation();
  // Whether the document or its attachment list may be opened: another
  // user's record asks whether to open it read-only (`readOnly` gets 1 for
  // Yes; No fails); this user's left-over records are removed.
  int CheckOpenInformation(int* readOnly, const std::string& caption);

  // --- attached original data --------------------------------------------------------
  // Pages count from 1, page 0 is the document; `index` counts the page's
  // entries from 0 in list order.
  int AttachOriginalData(uint32_t page, const char* displayName, const std::string& source, bool write);
  // Removes every attachment of the page; 1 when it had some.
  int AttachOriginalData(uint32_t page, bool write);
  // Copies `source` in as the entry after the last of `list` (the tile's
  // locked list, which must have room).
  int ImportOriginalDataFile(const std::string& source, uint32_t page, OriginalDataInformation* list,
                             const char* displayName);
  int GetNumberOfOriginalData(uint32_t page, uint32_t* total = nullptr);
  int GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index);
  int GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  int GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index);
  int DeleteOriginalData(uint32_t page, uint32_t index);
  // The shell's icon of the stored file (16 or, with `large`, 32 pixels;
  // plat::ui::icons, the caller destroys it); 0 when there is none.
  uint32_t GetIconOfOriginalData(uint32_t page, uint32_t index, bool large);
  // The stored file of `entry` at list position `number` - 1.
  int GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t number);
  OriginalDataInformation* CreateOriginalDataInformation(uint32_t entries);
  OriginalDataInformation* LockOriginalDataInformation(bool reread);
  int UnlockOriginalDataInformation(OriginalDataInformation* list, bool write);
  int OpenOriginalDataInformation(bool reread);
  int CloseOriginalDataInformation(bool write);
  int DeleteOriginalDataInformation();
  int originalDataAccessCount() const { return attachments_.count(); }

  // --- bookkeeping: page figures, dates and sizes ---------------------------------
  // Image types 0 to 6 count; other values change nothing.
  int AddPageImageType(uint32_t imgType, bool write);
  int DeletePageImageType(uint32_t imgType, bool write);
  int SetCurrentPageImageType(uint32_t imgType, bool write);
  uint32_t GetCurrentPageImageType();
  uint32_t GetDocumentImageTypes();
  int AddDocumentSize(uint32_t bytes, bool write);
  // Never below 0.
  int SubtractDocumentSize(uint32_t bytes, bool write);
  int UpdateDate(bool write);
  int GetDocumentUpdateDate(DocumentDate& out);
  int SetDocumentUpdateDate(const DocumentDate& date, bool write);
  int GetThumbnailSize(uint32_t& width, uint32_t& height);
  // The largest width and height among the readable page thumbnails.
  int CalculateThumbnailSize(uint32_t& width, uint32_t& height);
  // The tile's size from the thumbnail size and its texts.
  int CalculateControlSize(int32_t& width, int32_t& height);
  int UpdateControlSize(bool recalculate, bool write);
  int GetMultiPageMarkSize(int32_t& width, int32_t& height);
  // The current page's thumbnail (annotations drawn in from MajorVer 2)
  // kept while the tile is in view; 0 when it cannot be read.
  int UpdateThumbnailCache();
  int FreeThumbnailCache();
  // The same for a tile coming into view: from the document area's shelf
  // when it holds the page as the document is now, else read.
  int thumbnailForView();
  const II_TMBINFO* thumbnailCache() const { return cache_; }
  // The bytes of a page's image: bytes per line, rounded up to 4, times lines.
  static uint32_t pageDataSize(const II_PGIMGINFO& page);
  // --- page reads ---------------------------------------------------------------------
  // Page n's thumbnail as the library stores it, its longer side the
  // document thumbnail size; the caller frees it with iiGlobalFree.
  int GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out);
  // The page-less image information (`info`, imageInformationBytes(0)
  // bytes, the caller's); for page >= 1 and a head, page n's image head.
  int GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head);
  // Page n's image with its pixels, read in bands of 200 lines; the
  // caller frees it with iiGlobalFree.
  int GetPageImage(II_PGIMGINFO** out, uint32_t page);
  // Page n's annotations (0: the document's); with `merge`, the document's
  // areas, scaled to the page's resolution, before the page's own.  None
  // when there are none; the caller frees the list with freeAnnotation.
  int GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge);
  // The path of the file the library keeps page n in ("" when none).
  int GetPageFileName(std::string& out, uint32_t page);
  // A new ImageInformation (the caller frees it with FreeOfImageInformation,
  // also after a failure): every page with pixels, annotations and
  // thumbnail, page 0 with the attached-file list when asked; or with
  // `informationOnly` the page heads alone.  With `allPages` a page that
  // cannot be read fails the whole.
  int GetImageInformation(uint8_t** out, bool allPages, bool informationOnly, bool withAttachments);
  // A new II_PGINFO of page n (FreeOfPageInformation): with `readImage` the
  // pixels and thumbnail, else a reference to the page's own page file;
  // with the document's annotations (scaled to the page) before its own.
  int GetPageInformation(II_PGINFO** out, uint32_t page, bool withDocumentAnnotations, bool readImage);
  // Page n's thumbnail; with `draw` its merged annotations drawn in.  1
  // only when drawn (or there are none to draw); a thumbnail read is
  // handed out whatever the result.
  int GetPageThumbnail(II_TMBINFO** out, uint32_t page, bool draw);
  // Rewrites the document's annotations and its pages' thumbnails with
  // their annotations drawn in (MajorVer 2 and above).
  int VersionUpDocument();

 private:
  friend class DocumentRecordAccess;
  friend class AttachmentListAccess;
  friend class DocumentPageReads;
  std::string pathOf(const std::string& name) const { return inFolder(folderPath_, name); }
  void trace(const char* method) const;
  void failure(const char* method, const std::string& what) const;
  // Create of a whole, sized tile out of view, from one read of its
  // record; false when the full Create must run.
  bool createOutOfView(QWidget* parent, bool countSelection, bool storedPlaceOnly = false);
  void countStoredSelection(const DocumentInformation& r);
  void createdLog() const;
  // The list position of the page's index-th entry, or -1.
  long findOriginalData(OriginalDataInformation* list, uint32_t page, uint32_t index) const;
  // The tile's list while the document is of type 1; released by `release`.
  OriginalDataInformation* lockAttachments(bool reread, DocumentInformation*& record);
  void releaseAttachments(OriginalDataInformation* list, DocumentInformation* record, bool write);
  std::string imageFile();
  // The library's open of page n of `pages` for writing, with the page's
  // image and thumbnail heads (none: empty).
  int8_t openPageForWriting(uint32_t page, uint32_t pages, const II_PGIMGINFO* image, const II_TMBINFO* thumbnail);
  // Writes one page (a page reference or a page with pixels) as page
  // `number` of `pages`, counting its figures; `thumbW`/`thumbH` get its
  // thumbnail's size.  With `removeOnFailure` a page with pixels whose
  // write fails is deleted again.
  bool writePage(II_PGINFO& page, const II_FILEINFO& info, uint32_t number, uint32_t pages, bool current,
                 uint32_t& thumbW, uint32_t& thumbH, bool removeOnFailure);
  // Deletes page n of `pages` from the image file (0: the file itself).
  bool deleteImagePage(uint32_t page, uint32_t pages);
  // Scales page 0's annotations when page 1's resolution goes from
  // `before` to `after` (0: unknown); false when page 0 could not be
  // rewritten.
  bool followFirstPage(uint32_t before, uint32_t after);
  // The record's page figures taken again from the image file after a
  // write that failed part-way.
  void recountFigures(DocumentInformation& r);
  bool refreshTile(DocumentInformation& r);
  // The largest page thumbnail into the record and the tile's size from
  // it, reading pages from `from` on (then from page 1) until the largest
  // reaches the ceiling no page can pass; a document whose pages give none
  // is marked unusable.
  bool measureThumbnails(DocumentInformation& r, uint32_t ceilingW, uint32_t ceilingH, uint32_t from = 1);
  // The record for a page operation: none while the document is open
  // elsewhere, for a page that does not check, or a record of status 0.
  DocumentInformation* lockForPage(II_PGINFO* page, bool write);
  // Appends the page instead, ending the caller's record access.
  int appendInstead(II_PGINFO* page, bool write);
  // Invalidates the window and paints it at once, when it exists.
  void repaint() const;
  friend class TileWindow;
  void makeSelected();
  bool ignoresInput();
  void endRename(bool renamed);
  bool makeWindow(const DocumentInformation& r);
  void placeWindow(const DocumentInformation& r, TileMoves* moves);
  // IsInView, with the area's pane when the caller took it already.
  bool inView(const QSize* knownPane);
  // The scroll origin the tile is placed by.
  std::pair<int32_t, int32_t> origin() const { return areaOrigin_ ? *areaOrigin_ : std::pair{originX_, originY_}; }
  void hideOrEndWindow();
  // The three pieces of the page-turn strip: (left, top, right, bottom) of
  // the previous, display and next controls.
  void pageControlRects(const DocumentInformation& r, TileRect out[3]) const;
  // The three page-turn controls that have windows enabled or disabled.
  void enablePageControls(bool enable);
  void paint(plat::gfx::DeviceContext& dc);
  // The top-level window that message boxes of this tile belong to.
  QWidget* owner() const;
  void showOpenFailure();
  bool readForViewer(const DocumentInformation& r, bool askMissing);
  bool startViewer(const std::vector<std::string>& arguments, const std::string& folder);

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

  bool movingPages_ = false;  // an insertion moves pages one place back
  std::unique_ptr<II_FILEINFO> movingInfo_;  // the file information they share
  QWidget* renameEdit_ = nullptr;  // the name editor, a child of the tile window
  QWidget* property_ = nullptr;    // the Document Properties dialog, a child of the tile window
  std::string className_;
  CPageNoCtrl pageNo_;
  CPageDownCtrl pageDown_;
  CPageUpCtrl pageUp_;
  bool renameMessage_ = false;
  bool opening_ = false, pagesCompared_ = false, capture_ = false, selectedByPress_ = false;
  bool temporarySelection_ = false, stacking_ = false, cut_ = false;
  int32_t pressX_ = 0, pressY_ = 0;
  int viewerResult_ = 0;
  std::unique_ptr<plat::process::Process> viewer_;
  std::string folderPath_;
  FolderKind kind_ = DesktopFolder;
  bool writable_ = true;
  DocumentNo document_ = 0;

  AttachmentListAccess attachments_{*this};
  DocumentPageReads pages_{*this};
};

// Gives the tiles the Page Specification, Page Rearrange and Document
// Properties dialogs.
void InstallPageDialogs();
void InstallDocumentPropertyDialog();
void InstallAttachFileDialog();

}  // namespace paperdesk
