#pragma once
// CPaperdeskView, the document area: its store half.  The operations on
// any folder's document list and on the handling lock of a shared folder;
// the open folder's tiles (the tile array the view half fills); the wait
// for the viewers that tiles start, one thread per viewer, and the end of
// each applied to its document's tile.
//
// The folder document list ("dfdocs<F>.cfg" in a Desktop folder, "sfdocs.cfg"
// in a shared one) is a count and that many document numbers, in the order
// they were handed out.  A shared folder's lock "dochnd.cfg" is one
// OpenInformation record naming the computer and user changing the folder;
// it is made exclusively, so two computers never both hold it.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>

#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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

// The most documents a folder holds, the tile slots of the area, and the
// most viewers waited for at once.
inline constexpr uint32_t kMaxFolderDocuments = 100000;
inline constexpr uint32_t kViewerWaitSlots = 100000;
// A viewer wait thread to the document area: wParam the slot number.
inline constexpr uint32_t UM_VIEWER_END = plat::message::WM_USER + 308;

// One viewer waited for: its slot number (index + 1, 0 free), the
// document, and what the wait thread and the area share.
struct ViewerWaitSlot {
  uint32_t slot = 0;
  std::atomic<uint32_t> running{0}, stopRequest{0};
  FolderNo folder = 0;
  DocumentNo document = 0;
  plat::message::HWND target = 0;
  uint32_t message = UM_VIEWER_END;
  std::atomic<uint32_t> exitCode{0};
  std::unique_ptr<plat::process::Process> process;
  std::thread thread;
};

// What the store needs to know of a folder (the folder tree's answers).
struct FolderFacts {
  std::string path;  // its directory
  FolderKind kind = DesktopFolder;
  bool readOnly = false;
  bool usable = true;
};

// The smallest positive number that `numbers` lacks (linear time).
DocumentNo smallestUnused(const std::vector<DocumentNo>& numbers);

class CPaperdeskView {
 public:
  CPaperdeskView();
  virtual ~CPaperdeskView();
  CPaperdeskView(const CPaperdeskView&) = delete;
  CPaperdeskView& operator=(const CPaperdeskView&) = delete;

  // --- the folder document list ----------------------------------------------------
  // A new number, the smallest unused from 1, appended to the list; 0 on
  // failure, the list unchanged.  The caller holds the folder's lock.
  // `beforeListed`, when given, sees the number before the list holds it
  // (a journal of the new document begins there); false keeps it out.
  DocumentNo GetNewDocumentNo(FolderNo folder, const std::function<bool(DocumentNo)>& beforeListed = {});
  // Puts back the folder's documents that a crash left in the middle of a
  // change (the journals of `document_journal.h`), under its handling lock.
  void RecoverDocuments(FolderNo folder);
  int DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document);
  int GetFolderDocumentInformationFileName(FolderNo folder, std::string& out);
  // A new, empty working file "pdw<hex>.tmp" in the Temp Path.
  int GetTempFolderDocumentInformationFileName(std::string& out);
  // The numbers of the list; false when it cannot be read (a missing list
  // is empty and true).
  bool ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out);

  // --- the handling lock ---------------------------------------------------------------
  // True when the caller may change the folder; `createdByMe` gets 1 when
  // this call made the lock (nested calls share the outer one's).
  int SetDocumentHandlingInformation(FolderNo folder, int* createdByMe = nullptr);
  // Deletes the lock when `createdByMe` is absent or 1.
  int ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe = nullptr);
  int GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out);
  int CheckDocumentHandlingInformation(FolderNo folder, int otherOnly);
  // Waits while another holds the folder's lock (with `otherOnly`, this
  // user's own lock does not count); false when the wait was cancelled.
  int WaitForDocumentHandling(FolderNo folder, int otherOnly);
  int LogOtherUserHandling(FolderNo folder);

  // --- the area's texts, read from Paperdesk.cfg once, at the first use ---------------
  uint32_t GetDocumentThumbnailSize() const;
  // Each fills `out` with its texts in order; 1.
  int GetReadOnlyExecuteMessageTexts(std::vector<std::string>& out) const;     // six
  int GetAttachFileReadOnlyMessageTexts(std::vector<std::string>& out) const;  // six
  int GetPageRearrangeDialogTexts(std::vector<std::string>& out) const;        // seven
  int GetPageSpecificationDialogTexts(std::vector<std::string>& out) const;    // five
  int GetSpecifiedNameExistMessageTexts(std::vector<std::string>& out) const;  // two
  int GetViewerPageErrorMessageTexts(std::vector<std::string>& out) const;     // three
  int GetOperationErrorMessageTexts(std::vector<std::string>& out) const;      // seven
  // The name of a new document; 0 (and `out` left alone) when it is empty.
  int GetDefaultDocumentName(std::string& out) const;
  // 0 (and `out` left alone) when the text is empty.
  int GetErrorDocumentMessage(std::string& out) const;
  // The box that names a document an operation had to leave alone (none:
  // no tile), owned by `areaWindow`; 1.
  int ShowOperationErrorMessage(CFdrDocCtrl* tile);
  std::string GetOperationErrorMessage(CFdrDocCtrl* tile) const;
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

  // --- documents of any folder -------------------------------------------------------
  // Each works on document d of folder f through the open folder's live
  // tile or, for any other folder, a temporary tile built, created on the
  // area and deleted again.  Changes take the folder's handling lock
  // (refused: 0, nothing changed); a document another computer or user has
  // open is left alone with the operation error box.
  uint32_t GetNumberOfFolderDocument(FolderNo folder, int* ok = nullptr);
  DocumentNo GetFolderDocumentNo(FolderNo folder, uint32_t index);
  uint32_t GetFolderDocumentNumberOfPages(FolderNo folder, DocumentNo document);
  uint32_t GetFolderDocumentSize(FolderNo folder, DocumentNo document);
  int GetFolderDocumentStatus(FolderNo folder, DocumentNo document);
  int GetFolderDocumentType(FolderNo folder, DocumentNo document, uint32_t* type);
  int GetFolderDocumentName(FolderNo folder, DocumentNo document, std::string* name);
  int SetFolderDocumentName(FolderNo folder, DocumentNo document, const std::string& name);
  int GetFolderDocumentImageTypes(FolderNo folder, DocumentNo document, uint32_t* types);
  int GetFolderDocumentUpdateDate(FolderNo folder, DocumentNo document, DocumentDate* date);
  int GetFolderDocumentThumbnailSize(FolderNo folder, DocumentNo document, int* cx, int* cy);
  // `information` holds imageInformationBytes(0) bytes; with page >= 1 and
  // `head`, that page's image head too.
  int GetFolderDocumentInformation(FolderNo folder, DocumentNo document, uint8_t* information, uint32_t page,
                                   II_PGIMGINFO* head);
  int GetFolderDocumentImageInformation(FolderNo folder, DocumentNo document, uint8_t** out);
  int GetFolderDocumentPageInformation(FolderNo folder, DocumentNo document, uint32_t page, II_PGINFO** out,
                                       bool readImage);
  int GetFolderDocumentPageImageInformation(FolderNo folder, DocumentNo document, uint32_t page,
                                            II_PGIMGINFO** out);
  int GetFolderDocumentAnnotation(FolderNo folder, DocumentNo document, uint32_t page, II_ANNOINFO** out, bool merge);
  int GetFolderDocumentThumbnail(FolderNo folder, DocumentNo document, uint32_t page, II_TMBINFO** out, bool draw);
  int GetFolderDocumentNumberOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page,
                                                  uint32_t* count, uint32_t* total = nullptr);
  int GetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                std::string* name);
  int SetFolderDocumentNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                const std::string& name);
  int GetFolderDocumentFileNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page,
                                                    uint32_t index, std::string* path);
  // The shell's type name of the index-th attached file of the page; with
  // `common`, of the page's first one, and only when all of them share it.
  int GetFolderDocumentTypeNameOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page,
                                                    uint32_t index, std::string* typeName, bool common);
  // The shell's icon of the index-th attached file of the page (16 or,
  // with `large`, 32 pixels; plat::ui::icons, the caller destroys it); 1
  // when there is one.
  int GetFolderDocumentIconOfAttachOriginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index,
                                                uint32_t* icon, bool large);
  int AttachFolderDocumentOriginalData(FolderNo folder, DocumentNo document, uint32_t page, const std::string& name,
                                       const std::string& path);
  int DeleteFolderDocumentAttachOroginalData(FolderNo folder, DocumentNo document, uint32_t page, uint32_t index);
  // A name for a new document of the folder from `base` ("Copy of" before
  // it with `copyPrefix`), numbered while "DocumentNameCheck" is 1 and the
  // folder has it; 0 when every numbered name is taken.
  int GetNewFolderDocumentName(FolderNo folder, const std::string& base, std::string* name, bool copyPrefix);
  // 1 when no document of the folder but `except` has the name.
  int CheckFolderDocumentName(const std::string& name, FolderNo folder, DocumentNo except);
  // Every name of the folder followed by ";", in list order.
  int GetAllFolderDocumentName(FolderNo folder, std::string* names);
  // The document as one Original-format file in `directory`, named `name`
  // or after the document (made one plain file name) with ".pdk".  Written
  // beside the target and put in its place, so a failed export leaves an
  // existing file as it was.
  int ExportDocumentToFile(FolderNo folder, DocumentNo document, const std::string& directory,
                           const std::string& name, bool withAttachments, uint32_t fromPercent, uint32_t toPercent,
                           bool pagesRequired);

  int ChangeCurrentPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, uint32_t page);
  // Deletes for good; 0 only for a refused lock or an unknown folder.
  int DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document);
  // Into the dust box when asked (the dust box asks before a document it
  // cannot take is deleted for good); 0 for a refused lock, an unknown
  // folder or Cancel.
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, bool toDustBox, uint32_t fromPercent,
                                              uint32_t toPercent);
  int AddPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page);
  int InsertPageFolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document, II_PGINFO* page);
  int MoveFolderDocumentInSpecificFolder(FolderNo folder, uint32_t count, const DocumentNo* documents, int32_t dx,
                                         int32_t dy);
  // A copy of the document as a new document of `destination` (`made`
  // gets its number).
  int DuplicatingFolderDocumentToSpecificFolder(FolderNo source, DocumentNo document, FolderNo destination,
                                                uint32_t fromPercent, uint32_t toPercent, DocumentNo* made = nullptr);
  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination, uint32_t fromPercent,
                                                   uint32_t toPercent);
  // A new document of the folder from an ImageInformation (its name field
  // gets the name chosen); the new number or 0.
  DocumentNo ImportDocumentFromImageInformationOfSpecificFolder(FolderNo folder, uint8_t* information);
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
  // A new document of the folder from an ImageInformation of type 0
  // (image) or 1 (attachments), its tile bound and created on the area
  // (window-less for a folder that is not open); the number or 0, nothing
  // left behind.
  DocumentNo createDocument(FolderNo folder, const FolderFacts& facts, uint8_t* information, uint32_t type,
                            std::unique_ptr<CFdrDocCtrl>& made);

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
  // copy of a document into it (false: refused), and the question asked
  // when it refuses one (0 Yes, 1 All delete, 2 No, 3 Cancel).  None: no
  // dust box, and every document is asked about.
  std::function<bool(FolderNo, DocumentNo, float from, float to)> addToDustBox;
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
  bool viewExtentKnown = false, horizontalBar = false, verticalBar = false;
  std::function<void(bool horizontal, bool show, int32_t range, int32_t page, int32_t position)> scrollBar;

  // --- viewers waited for ------------------------------------------------------------
  // Takes over the viewer of a document and starts its wait thread; 0 when
  // every slot is taken or the thread cannot start (the slot is freed).
  int StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder, DocumentNo document);
  // The end of a document's viewer applied to its tile (a temporary one
  // for a folder that is not open); 0 without a tile.
  int CloseOfFolderDocumentViewer(FolderNo folder, DocumentNo document);
  // The viewers still waited for.
  int CloseOfFolderDocumentViewer() const { return int(viewerWaits_); }
  // UM_VIEWER_END: the slot's end applied and the slot freed.
  int OnViewerEnd(uint32_t slot);
  // Every wait asked to stop and waited for (the area's close); no end
  // message follows.
  void StopViewerWaits();
  // The window the wait threads post to: the area window's handle.
  plat::message::HWND windowHandle();
  // What a slot's wait thread does (public for the document area's threads).
  static void ViewerEndThreadProc(ViewerWaitSlot* slot);

  // The folder's facts; by default the folder tree's, through the
  // application object.  False for a folder the tree does not know.
  std::function<bool(FolderNo, FolderFacts&)> folderFacts;
  // Asked every 100 ms while WaitForDocumentHandling waits: true cancels.
  // By default a progress window with a Cancel button, shown from the
  // first wait on.
  std::function<bool(FolderNo)> waitCancelled;

 private:
  void trace(const char* method) const;
  void failure(const char* method, const char* what) const;
  bool sharedLockPath(FolderNo folder, std::string& lockPath, bool* shared);
  const std::vector<std::string>& texts(int group) const;
  // "DocumentNameCheck", "DuplicateDocumentName1" and "...2".
  const std::vector<std::string>& namingTexts() const;
  CFdrDocCtrl* notifiedTile(DocumentNo document);
  QSize clientSize() const;
  void setViewExtent(const std::vector<TileRect>& placed);
  void hideBars();
  void placeTiles();
  // Runs `fn` on the document's tile (live or temporary); `lock` takes the
  // folder's handling lock around it, `inUse` refuses a document another
  // user has open.  `failed` is the result without a tile.
  enum class Guard { None, Wait, Lock };
  int withDocument(const char* method, FolderNo folder, DocumentNo document, Guard guard, bool inUse, int failed,
                   const std::function<int(CFdrDocCtrl&)>& fn);
  // A temporary tile of a folder that is not open, created on the area;
  // none when the folder is unknown or the document cannot be loaded.
  std::unique_ptr<CFdrDocCtrl> temporaryTile(FolderNo folder, DocumentNo document);
  static void endTemporaryTile(std::unique_ptr<CFdrDocCtrl>& tile);
  bool refusesInUse(CFdrDocCtrl& tile);
  void resetStoredView(FolderNo folder);
  // The live tile of the open folder's document, or a temporary one.
  struct Reached {
    CFdrDocCtrl* tile = nullptr;
    std::unique_ptr<CFdrDocCtrl> temporary;
  };
  bool reach(FolderNo folder, DocumentNo document, Reached& out);
  void adoptTile(std::unique_ptr<CFdrDocCtrl> tile);

  std::deque<ViewerWaitSlot> slots_;
  uint32_t viewerWaits_ = 0;
  mutable uint32_t thumbnailSize_ = 120;
  mutable std::vector<std::vector<std::string>> texts_;
};

}  // namespace paperdesk
