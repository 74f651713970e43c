#pragma once
// CPaperdeskView, the document area: its store half.  It holds the open
// folder's tiles (the tile array the view half fills), their order and the
// plane they lie on, the pending document undo step and the version-up.
//
// The other concerns are parts of their own, each with its header, whose
// names the class keeps, each handing on: the folder document lists and the handling lock
// (folder_document_lists.h), the area's texts (store_texts.h), the waits for
// viewers (viewer_waits.h), the operations on documents of any folder
// (any_folder_documents.h).
#include <paperdesk/any_folder_documents.h>
#include <paperdesk/document_records.h>
#include <paperdesk/folder_document_lists.h>
#include <paperdesk/store_texts.h>
#include <paperdesk/types.h>
#include <paperdesk/viewer_waits.h>

#include <plat/message.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;
class QSize;
struct II_ANNOINFO;
struct II_PGINFO;
struct II_PGIMGINFO;
struct II_TMBINFO;
namespace plat::process {
class Process;
}

namespace paperdesk {

class CFdrDocCtrl;
struct TileRect;
class TilePlaces;

// The most documents a folder holds (the tile slots of the area).
inline constexpr uint32_t kMaxFolderDocuments = 100000;

class CPaperdeskView {
 public:
  CPaperdeskView();
  virtual ~CPaperdeskView();
  CPaperdeskView(const CPaperdeskView&) = delete;
  CPaperdeskView& operator=(const CPaperdeskView&) = delete;

  // --- the folder document list and the handling lock (folder_document_lists.h) -------
  FolderDocumentLists& documentLists() { return lists_; }
  DocumentNo GetNewDocumentNo(FolderNo folder, const std::function<bool(DocumentNo)>& beforeListed = {},
                              plat::file::DurableSet* syncLater = nullptr) {
    return lists_.GetNewDocumentNo(folder, beforeListed, syncLater);
  }
  FolderDocumentLists::Recovered RecoverDocuments(FolderNo folder) {
    return lists_.RecoverDocuments(folder, [this](const std::string& words) { return ops_.RemoveMovedSource(words); });
  }
  int DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document) {
    return lists_.DeleteFolderDocumentToFolderDocumentInformation(folder, document);
  }
  int GetFolderDocumentInformationFileName(FolderNo folder, std::string& out) {
    return lists_.GetFolderDocumentInformationFileName(folder, out);
  }
  int GetTempFolderDocumentInformationFileName(std::string& out) {
    return lists_.GetTempFolderDocumentInformationFileName(out);
  }
  bool ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out) {
    return lists_.ReadFolderDocumentList(folder, out);
  }
  int SetDocumentHandlingInformation(FolderNo folder, int* createdByMe = nullptr) {
    return lists_.SetDocumentHandlingInformation(folder, createdByMe);
  }
  int ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe = nullptr) {
    return lists_.ResetDocumentHandlingInformation(folder, createdByMe);
  }
  int GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out) {
    return lists_.GetDocumentHandlingInformation(folder, out);
  }
  int CheckDocumentHandlingInformation(FolderNo folder, int otherOnly) {
    return lists_.CheckDocumentHandlingInformation(folder, otherOnly);
  }
  int WaitForDocumentHandling(FolderNo folder, int otherOnly) {
    return lists_.WaitForDocumentHandling(folder, otherOnly);
  }
  int LogOtherUserHandling(FolderNo folder) { return lists_.LogOtherUserHandling(folder); }

  // --- the area's texts (store_texts.h) ---------------------------------------------
  const StoreTexts& areaTexts() const { return texts_; }
  uint32_t GetDocumentThumbnailSize() const { return texts_.GetDocumentThumbnailSize(); }
  int GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const {
    return texts_.GetReadOnlyExecuteMessageTexts(out);
  }
  int GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const {
    return texts_.GetAttachFileReadOnlyMessageTexts(out);
  }
  int GetPageRearrangeDialogTexts(std::vector<std::string>& out) const {
    return texts_.GetPageRearrangeDialogTexts(out);
  }
  int GetPageSpecificationDialogTexts(std::vector<std::string>& out) const {
    return texts_.GetPageSpecificationDialogTexts(out);
  }
  int GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const {
    return texts_.GetSpecifiedNameExistMessageTexts(out);
  }
  int GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const {
    return texts_.GetViewerPageErrorMessageTexts(out);
  }
  int GetOperationErrorMessageTexts(std::vector<std::string>& out) const {
    return texts_.GetOperationErrorMessageTexts(out);
  }
  int GetDefaultDocumentName(std::string& out) const { return texts_.GetDefaultDocumentName(out); }
  int GetErrorDocumentMessage(std::string& out) const { return texts_.GetErrorDocumentMessage(out); }
  // The operation error box, owned by `areaWindow`.
  int ShowOperationErrorMessage(CFdrDocCtrl* tile) { return texts_.ShowOperationErrorMessage(areaWindow, tile); }
  std::string GetOperationErrorMessage(CFdrDocCtrl* tile) const { return texts_.GetOperationErrorMessage(tile); }
  QWidget* areaWindow = nullptr;

  // --- the open folder -----------------------------------------------------------------
  // The folder the area shows and its tiles, one slot each (none: a gap
  // that PackFolderDocumentControls closes), in the order of the area's
  // list; the area owns them.
  bool folderOpen = false;
  FolderNo openFolder = 0;
  std::vector<std::unique_ptr<CFdrDocCtrl>> tiles;
  // The slot of the document's tile, or -1.  Slots found are remembered
  // by document (`tileSlots`) and checked against the array at each use.
  int FindListItemOfDocumentNo(DocumentNo document) const;
  mutable std::unordered_map<DocumentNo, size_t> tileSlots;
  CFdrDocCtrl* FindTile(DocumentNo document) const;
  bool isOpenFolder(FolderNo folder) const { return folderOpen && folder == openFolder; }
  // Keeps the tile and the area's list in step with the tile's selection.
  int NotifySelectedDocument(DocumentNo document);
  int NotifyUnselectedDocument(DocumentNo document);
  // Every tile but `except` unselected.
  int AllUnselectionOfFolderDocument(DocumentNo except);
  // The selection numbers closed up.
  int ReoderSelectNumberOfSelectedFolderDocument();
  // The pages and bytes the status bar counts of `chosen` (tiles of the
  // open folder), added to `pages` and `bytes`: a document of attached
  // files only counts its stored files.
  void addTotalsOf(const std::vector<CFdrDocCtrl*>& chosen, uint64_t& pages, uint64_t& bytes);
  // For each viewer still waited for in the open folder, its tile is marked
  // open again (after the folder was opened anew).
  int SetFolderDocumentOpenStatus(DocumentNo document);
  int MarkOpenViewerDocuments();

  // --- the pending document undo step (kind 1) ------------------------------------------
  // Replays the inverse of the recorded operation; 1 when a document step
  // was pending (it is consumed, whatever its steps achieved).
  int Undo();
  // Frees a pending document record with every block it holds; 1 when one was.
  int CancelUndo();

  // --- documents of any folder (any_folder_documents.h) ---------------------------------
  AnyFolderDocuments& operations() { return ops_; }
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok = nullptr) {
    return ops_.GetNumberOfFolderDocument(folder, ok);
  }
  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index) { return ops_.GetFolderDocumentNo(folder, index); }
  uint32_t GetFolderDocumentNumberOfPages(FolderNo folder, DocumentNo document) {
    return ops_.GetFolderDocumentNumberOfPages(folder, document);
  }
  uint32_t GetFolderDocumentSize(FolderNo folder, DocumentNo document) {
    return ops_.GetFolderDocumentSize(folder, document);
  }
  int GetFolderDocumentStatus(FolderNo folder, DocumentNo document) {
    return ops_.GetFolderDocumentStatus(folder, document);
  }
  int GetFolderDocumentType(FolderNo folder, DocumentNo document, uint32_t* type) {
    return ops_.GetFolderDocumentType(folder, document, type);
  }
  int GetFolderDocumentName(FolderNo folder, DocumentNo document, std::string* name) {
    return ops_.GetFolderDocumentName(folder, document, name);
  }
  int SetFolderDocumentName(FolderNo folder, DocumentNo document, const std::string& name) {
    return ops_.SetFolderDocumentName(folder, document, name);
  }
  int GetFolderDocumentImageTypes(FolderNo folder, DocumentNo document, uint32_t* types) {
    return ops_.GetFolderDocumentImageTypes(folder, document, types);
  }
  int GetFolderDocumentUpdateDate(FolderNo folder, DocumentNo document, DocumentDate* date) {
    return ops_.GetFolderDocumentUpdateDate(folder, document, date);
  }
  int GetFolderDocumentThumbnailSize(FolderNo folder, DocumentNo document, int* cx, int* cy) {
    return ops_.GetFolderDocumentThumbnailSize(folder, document, cx, cy);
  }
  int GetFolderDocumentInformation(FolderNo folder, DocumentNo document, uint8_t* information, uint32_t page,
                                   II_PGIMGINFO* head) {
    return ops_.GetFolderDocumentInformation(folder, document, information, page, head);
  }
  int GetFolderDocumentImageInformation(FolderNo folder, DocumentNo document, uint8_t** out) {
    return ops_.GetFolderDocumentImageInformation(folder, document, out);
  }
  int GetFolderDocumentPageInformation(FolderNo folder, DocumentNo document, uint32_t page, II_PGINFO** out,
                                       bool readImage) {
    return ops_.GetFolderDocumentPageInformation(folder, document, page, out, readImage);
  }
  int GetFolderDocumentPageImageInformation(FolderNo folder, DocumentNo document, uint32_t page, II_PGIMGINFO** out) {
    return ops_.GetFolderDocumentPageImageInformation(folder, document, page, out);
  }
  int GetFolderDocumentAnnotation(FolderNo folder, DocumentNo document, uint32_t page, II_ANNOINFO** out, bool merge) {
    return ops_.GetFolderDocumentAnnotation(folder, document, page, out, merge);
  }
  int GetFolderDocumentThumbnail(FolderNo folder, DocumentNo document, uint32_t page, II_TMBINFO** out, bool draw) {
    return ops_.GetFolderDocumentThumbnail(folder, document, page, out, draw);
  }
  int GetFolderDocumentNumberOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t* count,
                                                  uint32_t* total = nullptr) {
    return ops_.GetFolderDocumentNumberOfAttachOriginalData(folder, document, page, count, total);
  }
  int GetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                std::string* name) {
    return ops_.GetFolderDocumentNameOfAttachOriginalData(folder, document, page, index, name);
  }
  int SetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                const std::string& name) {
    return ops_.SetFolderDocumentNameOfAttachOriginalData(folder, document, page, index, name);
  }
  int GetFolderDocumentFileNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                    std::string* path) {
    return ops_.GetFolderDocumentFileNameOfAttachOriginalData(folder, document, page, index, path);
  }
  int GetFolderDocumentTypeNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                    std::string* typeName, bool common) {
    return ops_.GetFolderDocumentTypeNameOfAttachOriginalData(folder, document, page, index, typeName, common);
  }
  int GetFolderDocumentIconOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                uint32_t* icon, bool large) {
    return ops_.GetFolderDocumentIconOfAttachOriginalData(folder, document, page, index, icon, large);
  }
  int AttachFolderDocumentOriginalData(FolderNo folder, DocumentNo document, uint32_t page, const std::string& name,
                                       const std::string& path) {
    return ops_.AttachFolderDocumentOriginalData(folder, document, page, name, path);
  }
  int DeleteFolderDocumentAttachOroginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index) {
    return ops_.DeleteFolderDocumentAttachOroginalData(folder, document, page, index);
  }
  int GetNewFolderDocumentName(FolderNo folder, const std::string& base, std::string* name, bool copyPrefix) {
    return ops_.GetNewFolderDocumentName(folder, base, name, copyPrefix);
  }
  int CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except) {
    return ops_.CheckFolderDocumentName(name, folder, except);
  }
  int GetAllFolderDocumentName(FolderNo folder, std::string* names) {
    return ops_.GetAllFolderDocumentName(folder, names);
  }
  int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory, const std::string& name,
                           bool withAttachments, uint32_t fromPercent, uint32_t toPercent, bool pagesRequired) {
    return ops_.ExportDocumentToFile(folder, document, directory, name, withAttachments, fromPercent, toPercent,
                                     pagesRequired);
  }
  int ChangeCurrentPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, uint32_t page) {
    return ops_.ChangeCurrentPageFolderDocumentInSpecificFolder(folder, document, page);
  }
  int DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document) {
    return ops_.DeletefolderDocumentInSpecificFolder(folder, document);
  }
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, bool toDustBox, uint32_t fromPercent,
                                              uint32_t toPercent) {
    return ops_.DeleteAllFolderDocumentInSpecificFolder(folder, toDustBox, fromPercent, toPercent);
  }
  int AddPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page) {
    return ops_.AddPageFolderDocumentInSpecificFolder(folder, document, page);
  }
  int InsertPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page) {
    return ops_.InsertPageFolderDocumentInSpecificFolder(folder, document, page);
  }
  int MoveFolderDocumentInSpecificFolder(FolderNo folder, uint32_t count, const DocumentNo* documents, int32_t dx,
                                         int32_t dy) {
    return ops_.MoveFolderDocumentInSpecificFolder(folder, count, documents, dx, dy);
  }
  int DuplicatingFolderDocumentToSpecificFolder(FolderNo source, DocumentNo document, FolderNo destination,
                                                uint32_t fromPercent, uint32_t toPercent, DocumentNo* made = nullptr,
                                                std::optional<plat::DocumentMove>* move = nullptr) {
    return ops_.DuplicatingFolderDocumentToSpecificFolder(source, document, destination, fromPercent, toPercent, made,
                                                          move);
  }
  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t fromPercent,
                                                   uint32_t toPercent) {
    return ops_.DuplicatingAllFolderDocumentToSpecificFolder(source, destination, fromPercent, toPercent);
  }
  DocumentNo ImportDocumentFromImageInformationOfSpecificFolder(FolderNo folder, uint8_t* information) {
    return ops_.ImportDocumentFromImageInformationOfSpecificFolder(folder, information);
  }
  DocumentNo createDocument(FolderNo folder, const FolderFacts& facts, uint8_t* information, uint32_t type,
                            std::unique_ptr<CFdrDocCtrl>& made, std::optional<DocumentJournal>* journal = nullptr) {
    return ops_.createDocument(folder, facts, information, type, made, journal);
  }

  // Every page of an image file of any format the image file library
  // reads, with its annotations and thumbnails, as a new ImageInformation
  // in a document's shape (the caller frees it with FreeOfImageInformation).
  // 0 when the file cannot be read whole (nothing returned); 1 with nothing
  // returned for a file without pages.
  int GetImageInformationFromSpecificationFile(const std::string& path, uint8_t** out, uint32_t fromPercent,
                                               uint32_t toPercent);

  // --- version-up of a Desktop folder at start-up ---------------------------------------
  // The documents' files renamed from the old naming, respectively every
  // document brought to the current document version; 0 when the lock is
  // refused or a document was left unconverted (logged).
  int VersionUpDocumentManagementFiles(FolderNo folder);
  int VersionUpAllFolderDocument(FolderNo folder);

  // The document area's page operations that the undo of groupings and
  // splits replays, on the open folder (set by the view half; none: those
  // steps are passed over): a document joined into another, pages first to
  // last split off as a new document (its number or 0), a document
  // deleted for good with its tile, and attached files split off.
  std::function<int(DocumentNo base, DocumentNo other, int withAnnotations)> groupDocuments;
  std::function<DocumentNo(DocumentNo document, uint32_t first, uint32_t last)> splitPages;
  std::function<int(DocumentNo document)> removeDocument;
  // Entries first to first + count - 1 of a page's attachments (0 from
  // the first) moved into a new document of attached files only; its
  // number or 0.
  std::function<DocumentNo(DocumentNo document, uint32_t page, uint32_t first, uint32_t count)> splitAttachments;
  // The open folder's list rows, kept by the view half: a tile the store
  // adds to the area gets its row, and a tile it takes away loses its row
  // first (the row refers to the tile).
  std::function<void(CFdrDocCtrl& tile)> tileAdded;
  std::function<void(CFdrDocCtrl& tile)> tileRemoving;

  // The dust box's part of the delete-all, when there is a dust box: the
  // copy of a document into it (false: refused; the move's journal kept
  // until the document is removed), and the question asked when it
  // refuses one (0 Yes, 1 All delete, 2 No, 3 Cancel).  None: no dust box,
  // and every document is asked about.
  std::function<bool(FolderNo, DocumentNo, float from, float to, std::optional<plat::DocumentMove>* move)>
      addToDustBox;
  std::function<int(FolderNo, DocumentNo, bool several)> confirmDeleteOnAddError;

  // --- order, plane and scrolling of the open folder -----------------------------------
  // -1, 0 or 1; 0 also for a missing tile or an order not 1 to 5 (name,
  // pages, size, type, date).
  int CompareDocument(CFdrDocCtrl* a, CFdrDocCtrl* b, int order);
  // The list's comparison by sort code (descending codes reversed).
  int ListItemCompare(CFdrDocCtrl* a, CFdrDocCtrl* b, int code);
  // Closes the gaps of the tile array, the tiles keeping their order.
  int PackFolderDocumentControls();
  // The plane's extent over the tiles becomes the open folder's (and is
  // stored with the folder), and the bars and tiles follow it.
  int UpdateViewAreaOfCurrentFolder();
  // The same over rectangles the caller knows already (every tile's, in
  // any order); the tiles, just placed, move only if the origin changes.
  int UpdateViewAreaOfCurrentFolder(const std::vector<TileRect>& placed);
  std::vector<TileRect> tileRects();  // of the tiles with a readable record
  // The tiles' places kept from one use of tileRects to the next.
  std::shared_ptr<TilePlaces> places_;
  // The origin kept within the plane (and stored with the folder), the
  // bars shown or hidden; the tiles follow the origin, with `placeAll`
  // false only when it changed.
  int UpdateScrollBar(bool placeAll = true);
  // In: a rectangle of the new tile's size; out: at its place.
  int GetNewDocumentPositionOfCurrentFolder(TileRect& rect);
  // Scrolls so that the document's tile is centred; 0 without its tile.
  int ThumbnailViewFolderDocument(DocumentNo document);
  static int IsSlantCorrectableImageType(uint32_t types);
  static int IsEdgeEnhanceableImageType(uint32_t types);
  static int IsNoizeEliminatableImageType(uint32_t types);
  static int IsInvertibleImageType(uint32_t types);
  // The open folder's plane: the scroll origin and extent, whether each
  // scroll bar shows, and the bars themselves (horizontal, shown, range,
  // page, position), set by the area's view half.
  std::pair<int32_t, int32_t> viewOrigin{0, 0}, viewExtent{0, 0};
  // The origin that shows the first tiles, when none showed, and where the
  // plane's end held it back (`wantedOriginHeld`): until the user scrolls,
  // a client area laid out to another size comes as near to it as it can,
  // so that the folder's last row is not left cut off by a size the area
  // had before its layout.
  std::optional<std::pair<int32_t, int32_t>> wantedOrigin;
  std::pair<int32_t, int32_t> wantedOriginHeld{0, 0};
  bool viewExtentKnown = false, horizontalBar = false, verticalBar = false;
  std::function<void(bool horizontal, bool show, int32_t range, int32_t page, int32_t position)> scrollBar;

  // --- viewers waited for (viewer_waits.h) -------------------------------------------
  int StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder, DocumentNo document) {
    return waits_.StartingWaitForViewerEndThread(process, folder, document);
  }
  // The end of a document's viewer applied to its tile (a temporary one
  // for a folder that is not open); 0 without a tile.
  int CloseOfFolderDocumentViewer(FolderNo folder, DocumentNo document);
  int CloseOfFolderDocumentViewer() const { return waits_.CloseOfFolderDocumentViewer(); }
  int OnViewerEnd(uint32_t slot) { return waits_.OnViewerEnd(slot); }
  void StopViewerWaits() { waits_.StopViewerWaits(); }
  plat::message::HWND windowHandle() { return waits_.windowHandle(); }

  // The folder's facts; by default the folder tree's, through the
  // application object.  False for a folder the tree does not know.
  std::function<bool(FolderNo, FolderFacts&)> folderFacts;
  // Asked every 100 ms while WaitForDocumentHandling waits: true cancels.
  // By default a progress window with a Cancel button, shown from the
  // first wait on.
  std::function<bool(FolderNo)> waitCancelled;

 private:
  CFdrDocCtrl* notifiedTile(DocumentNo document);
  QSize clientSize() const;
  void setViewExtent(const std::vector<TileRect>& placed);
  // Moves the origin to the first tile when none shows; true when it moved.
  bool showTilesWhenNoneShows(const std::vector<TileRect>& placed);
  void hideBars();
  void placeTiles();

  // The origin the tiles were last placed by, which they follow, and the
  // pane's size then (-1: not known).
  std::pair<int32_t, int32_t> placedOrigin_{0, 0}, placedPane_{-1, -1};
  // The tiles that held a window after the last placement, by slot.
  std::vector<std::pair<size_t, const CFdrDocCtrl*>> windowed_;
  FolderDocumentLists lists_{folderFacts, waitCancelled};
  ViewerWaits waits_{areaWindow, texts_,
                     [this](FolderNo folder, DocumentNo document) { CloseOfFolderDocumentViewer(folder, document); }};
  StoreTexts texts_;
  AnyFolderDocuments ops_{*this};
};

}  // namespace paperdesk
