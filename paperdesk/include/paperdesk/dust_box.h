#pragma once
// The dust box, the document manager's recycle bin.  A deleted document is
// first copied into the dust box folder as a dust copy, which keeps what
// is needed to put it back: its pages in "dustdoc<N>.pdk", its name, type
// and date, its attached files ("org<N>.cfg" and "org<N>.<k>.<e>") and the
// number, directory and name path of its folder ("dustdoc<N>.cfg").  The
// list "dustbox.cfg" names the copies in the order they came in.
//
// CDustDocCtrl is one dust copy (its files, and its tile in the row);
// CDustBoxWnd is the whole dust box: the list, the row of tiles, and the
// operations the user starts (delete into the box with its undo, Undo,
// emptying, restoring and deleting the chosen copies).
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>
#include <plat/file.h>
#include <plat/message.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
namespace plat {
class DocumentMove;
}
struct II_ANNOINFO;
struct II_PGINFO;
struct II_TMBINFO;

namespace paperdesk {

using DustDocumentNo = uint32_t;

// dustdoc<N>.cfg: this head, then one 512-byte name per level of the
// original folder's name path from the root (depth + 1 of them).
struct DustDocumentInformation {
  uint32_t status;  // 1 written; 0 once its thumbnail or icon could not be had
  uint32_t reserved;
  uint32_t type;  // 0 image document, 1 with attached original data
  uint32_t currentPage;
  uint32_t pageCount;
  uint32_t tileWidth, tileHeight;  // 0 until the copy's first tile measures them
  uint32_t thumbnailWidth, thumbnailHeight;
  char name[256];
  DocumentDate updateDate;
  uint8_t padding1[2];
  FolderNo folder;
  char folderPath[261];
  uint8_t padding2[3];
  uint32_t depth;
  char* component(uint32_t i) { return reinterpret_cast<char*>(this + 1) + size_t(i) * 512; }
  const char* component(uint32_t i) const { return reinterpret_cast<const char*>(this + 1) + size_t(i) * 512; }
};
static_assert(sizeof(DustDocumentInformation) == 580);
static_assert(offsetof(DustDocumentInformation, name) == 36);
static_assert(offsetof(DustDocumentInformation, updateDate) == 292);
static_assert(offsetof(DustDocumentInformation, folder) == 308);
static_assert(offsetof(DustDocumentInformation, folderPath) == 312);
static_assert(offsetof(DustDocumentInformation, depth) == 576);
inline constexpr size_t dustRecordBytes(uint32_t depth) { return 580 + 512 * (size_t(depth) + 1); }
inline constexpr size_t kDustComponentBytes = 512;

// The most copies the dust box holds.
inline constexpr uint32_t kMaxDustDocuments = 100000;

// Window identifiers and messages of the dust box.
inline constexpr int kDustBoxWindowId = 10020;
inline constexpr int kDustTileIdBase = 20000;
inline constexpr uint32_t UM_DUSTDOC_SELECT = plat::message::WM_USER + 321;
inline constexpr uint32_t UM_DUSTDOC_UNSELECT = plat::message::WM_USER + 322;
inline constexpr uint32_t kAllSelectCommand = 32821, kAllUnselectCommand = 32861;

// --- the list and the record as bytes (pure, for the tests and the fuzz target) ---
// The numbers of a dustbox.cfg: as many as its count says and its length
// holds (a list longer than its count reads by the count; a count beyond
// the file's length reads what is there).
std::vector<DustDocumentNo> decodeDustBoxList(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> encodeDustBoxList(const std::vector<DustDocumentNo>& numbers);
// The lowest number from 1 up that the list does not hold.
DustDocumentNo lowestFreeDustNumber(const std::vector<DustDocumentNo>& numbers);
// Removes from the dust box folder what a copy of a number the list does
// not hold left behind (its record, image file, page files, attachment
// list and copies, and their writes' temporary files), unless a journal
// names the number: every copy is made, and every deletion done, under
// its journal, so that unlisted files without one were left by a process
// that ended in the middle (journals a crash left are ended before).
void removeUnlistedDustFiles(const std::string& folder, const std::vector<DustDocumentNo>& listed);
// The same in the dust box folder, against its list.
void removeUnlistedDustFiles();
// Ends what a crash left of a delete into the dust box: a copy whose own
// journal is still there goes with its number; a whole copy's document
// still in its folder is removed from there (plat::recoverDocumentJournals).
struct DustRecovered {
  uint32_t copiesTakenAway = 0;
};
DustRecovered recoverDustBox();
// recoverDustBox, told in the start's recovery box (tellRecoveredLater).
void tellDustBoxRecovered();
// The dust copy's number taken out of the list and the copy deleted for good,
// without a dust box window (what a restore that a crash ended left);
// false without a dust box folder.
bool removeDustCopyForGood(DustDocumentNo copy);
// A name path split into its components: up to the next backslash, a run
// of backslashes ends a component and is skipped, a double-byte character
// is never cut; exactly depth + 1 components (missing ones empty), each
// cut to 512 bytes.
std::vector<std::string> splitNamePath(const std::string& path, uint32_t depth);
// Components `from` to `to` joined with "\" (from above the depth becomes
// the depth; to 0 or above the depth becomes the depth).
std::string joinOriginalPlace(const std::vector<std::string>& components, uint32_t from, uint32_t to);
// Whether a record's bytes hold a whole record: its head and as many names
// as its depth asks (the depth itself bounded by the length).
bool dustRecordFits(const uint8_t* bytes, size_t size);

// --- the row of tiles (pure arithmetic) -------------------------------------------
struct DustRow {
  std::vector<int32_t> x;  // each tile's left edge
  int32_t y = 0;           // every tile's top
  int32_t extentRight = 0, extentBottom = 0;
};
// Tiles of `sizes` (width, height) in one row: the first at x = V, each next
// V after the previous, tops at H / 2; the extent's right edge V after the
// last, its bottom the tallest + 2 (H / 2), plus H when wider than `window`.
DustRow dustRowLayout(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t V, int32_t H, int32_t window);
// The scroll position after a scroll-bar code (SB_LINELEFT 0 ... SB_RIGHT 7),
// for thumbnail size T, a row of width `extent` in a client of width `client`.
int32_t dustScrollPosition(int code, int32_t position, int32_t track, int32_t T, int32_t extent, int32_t client);
// The tile size of a copy: thumbnail (tw, th), its page count, the name's
// measured size and the page text's ("" for one page).
std::pair<int32_t, int32_t> dustTileSize(uint32_t tw, uint32_t th, uint32_t pages, std::pair<int, int> name,
                                         std::pair<int, int> pageText);

class CDustBoxWnd;
class DustTileWindow;

// One dust copy: its record, attachment list and image file in the dust
// box folder, and its tile in the dust box window.
class CDustDocCtrl {
 public:
  CDustDocCtrl();
  ~CDustDocCtrl();
  CDustDocCtrl(const CDustDocCtrl&) = delete;
  CDustDocCtrl& operator=(const CDustDocCtrl&) = delete;

  // --- the store side ------------------------------------------------------------
  int SetDustDocumentNo(DustDocumentNo number);
  DustDocumentNo GetDustDocumentNo() const { return number_; }
  // Copies document D of folder F in; on failure nothing of the copy is left.
  int CreateDustDocument(FolderNo folder, DocumentNo document, bool progress, float start, float end);
  // Waits until every file of the copy is on the disk, before its
  // document may leave its folder; false when one could not be.  The files'
  // names become durable with the list's write into the same folder.
  bool MakeFilesDurable();
  // Deletes the copy's files for good; 0 only without its record.  The
  // caller takes the number out of the list before: a crash midway leaves
  // unlisted files, which the next open removes (removeUnlistedDustFiles).
  int DeleteDustDocument(bool progress, float start, float end);
  // Creates the document anew in its original folder (found again or
  // re-created); 1 also when the record cannot be had (nothing done).
  // The copy itself stays; the caller deletes it.
  // With `move`, the restore is the first half of a move out of the dust
  // box: the restored document gets the move's journal before its own
  // ends; the caller deletes the copy (removeDustCopyForGood), then resets it.
  int RestoreDustDocument(bool progress, float start, float end, std::optional<plat::DocumentMove>* move = nullptr);
  int GetOriginalPlace(std::string& out, uint32_t from, uint32_t to);
  int GetDocumentName(std::string& out);
  // The page-less ImageInformation (imageInformationBytes(0) bytes, the caller's).
  int GetDocumentInformation(uint8_t* info);
  // A new II_PGINFO of page n (FreeOfPageInformation): without `readImage`
  // a reference to the page's own file, its thumbnail and annotations.
  int GetPageInformation(II_PGINFO** out, uint32_t page, bool readImage);
  int GetPageAnnotation(uint32_t page, II_ANNOINFO** out);
  // The thumbnail of page n (annotations drawn in from MajorVer 2), iiGlobalFree.
  int GetPageThumbnail(uint32_t page, II_TMBINFO** out);
  int GetPageFileName(std::string& out, uint32_t page);
  int GetNumberOfOriginalData(uint32_t page, uint32_t* total = nullptr);
  int GetNameOfOriginalData(std::string& out, uint32_t position);
  // The stored file of the index-th entry of `page` ("" when none).
  int GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index);
  uint32_t GetIconOfOriginalData(uint32_t page, uint32_t index, bool large);
  int DeleteOriginalData(uint32_t page, uint32_t index);
  int GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t k);
  int ImportOriginalDataFile(const std::string& displayName, const std::string& source, uint32_t page,
                             OriginalDataInformation* list);

  DustDocumentInformation* LockDustDocumentInformation();
  int UnlockDustDocumentInformation(DustDocumentInformation* record);
  DustDocumentInformation* CreateDustDocumentInformation();
  int OpenDustDocumentInformation();
  int CloseDustDocumentInformation();
  int DeleteDustDocumentInformation();
  OriginalDataInformation* LockOriginalDataInformation();
  int UnlockOriginalDataInformation(OriginalDataInformation* list);
  OriginalDataInformation* CreateOriginalDataInformation(uint32_t entries);
  int OpenOriginalDataInformation();
  int CloseOriginalDataInformation();
  int DeleteOriginalDataInformation();
  int recordAccessCount() const { return count_; }

  // The copy's files: dustdoc<N>.cfg, dustdoc<N>.pdk, org<N>.cfg.
  std::string recordPath() const;
  std::string imagePath() const;
  std::string attachmentListPath() const;

  // --- the tile -------------------------------------------------------------------
  // Binds the tile to the dust box and sizes it from its record; its
  // window is made when it first comes into view.
  int Create(CDustBoxWnd& box);
  int DestroyWindow();
  QWidget* window() const;
  // The visible part of the row, in row coordinates.
  int SetFolderViewPosition(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int MoveControl(int32_t x, int32_t y);
  int GetControlRect(TileRect& out) const;
  int IsInView() const;
  int Select();
  int Unselect();
  int GetSelectStatus() const { return selected_ ? 1 : 0; }
  int UpdateThumbnailCache();
  int FreeThumbnailCache();
  const II_TMBINFO* thumbnailCache() const { return cache_; }
  // Page turning from the tile's page-turn buttons.
  int OnPageUp();
  int OnPageDown();
  // A click released on the tile with the modifiers (1 Shift, 2 Ctrl, 0 none).
  void OnLButtonUp(int modifier);
  // Sized and placed in the row (its window exists only while in view).
  bool placed() const { return placed_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  friend class DustTileWindow;
  bool fillFromFolder(FolderNo folder, DocumentNo document, DustDocumentInformation& r, bool progress, float start,
                      float end);
  bool copyPage(class CFdrDocCtrl& from, uint32_t k, uint32_t pages, const II_FILEINFO& info);
  // The copy as a new document of `target`; its number, 0 when it failed.
  DocumentNo restorePages(DustDocumentInformation& r, FolderNo target, bool progress, float& position, float step,
                          std::optional<plat::DocumentMove>* move);
  void selectTargetFolder(DustDocumentInformation& r);
  void placeWindow();
  bool makeWindow();
  void makePageControls(const DustDocumentInformation& r);

  DustDocumentNo number_ = 0;
  uint32_t depth_ = 0;
  int count_ = 0;
  plat::file::File file_;
  plat::file::Mapping view_;
  int orgCount_ = 0;
  plat::file::File orgFile_;
  plat::file::Mapping orgView_;
  std::vector<uint8_t> orgCopy_;  // a new list before its file is mapped
  bool selected_ = false;
  II_TMBINFO* cache_ = nullptr;
  int32_t viewLeft_ = 0, viewTop_ = 0, viewRight_ = 0, viewBottom_ = 0;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  CDustBoxWnd* box_ = nullptr;
  bool placed_ = false;  // sized and in the row: its window follows the view
  QWidget* window_ = nullptr;
  CPageNoCtrl pageNo_;
  CPageDownCtrl pageDown_;
  CPageUpCtrl pageUp_;
};

// The dust box: the list, the row of tiles, and the operations on it.  A
// window that is constructed but never created answers the list's
// questions; creating it loads every copy as a tile, destroying it writes
// the list back from the tiles.
class CDustBoxWnd {
 public:
  CDustBoxWnd();
  ~CDustBoxWnd();
  CDustBoxWnd(const CDustBoxWnd&) = delete;
  CDustBoxWnd& operator=(const CDustBoxWnd&) = delete;

  // --- the list ---------------------------------------------------------------
  uint32_t GetNumberOfDustDocument() const;
  DustDocumentNo GetDustDocumentNoByIndex(uint32_t index) const;
  DustDocumentNo GetNewDustDocumentNo() const;
  int UpdateDustBoxInformation();
  int AddDustBoxInformation(DustDocumentNo number);
  // Writes the list without the copies that `goes` names, before they are
  // deleted for good.
  void UnlistDustCopies(const std::function<bool(const CDustDocCtrl&)>& goes);

  // --- the window ---------------------------------------------------------------
  // The window over `rect` (parent coordinates) as a hidden child of
  // `parent`; every copy becomes a tile.
  int Create(int32_t left, int32_t top, int32_t right, int32_t bottom, QWidget* parent);
  int DestroyWindow();
  QWidget* window() const;
  int AllSelectionOfDustDocument();
  int AllUnselectionOfDustDocument();
  int ExistSelectedDustDocument() const;
  uint32_t GetNumberOfSelectedDustDocument() const { return selected_; }
  int GetOriginalPlaceOfSelectedDustDocument(std::string& out);
  int GetDustBoxExtent(TileRect& out) const;
  // The tiles in list order, for the dialog and the tests.
  uint32_t tileCount() const { return uint32_t(tiles_.size()); }
  CDustDocCtrl* tile(uint32_t slot) const { return slot < tiles_.size() ? tiles_[slot].get() : nullptr; }
  DustDocumentNo anchor() const { return anchor_; }
  bool scrollBarShown() const { return scrollBar_; }
  int32_t scrollPosition() const;
  // Scroll-bar codes (SB_LINELEFT 0 ... SB_RIGHT 7, SB_THUMBPOSITION 4, SB_THUMBTRACK 5).
  void OnHScroll(int code, int32_t track = 0);
  void OnSize(int32_t width, int32_t height);
  // From the tiles.
  void OnDustDocSelect(DustDocumentNo number, int modifier);
  void OnDustDocUnselect(DustDocumentNo number);
  // The parent hears each change of the selection (message, number).
  std::function<void(uint32_t message, DustDocumentNo number)> notifyParent;

  // --- the operations -------------------------------------------------------------
  // With `move`, the copy is the first half of a move into the dust box:
  // it is made under its own journal, which ends once it is listed and the
  // move's journal is kept; the caller removes the document from its
  // folder, then resets the move.  A crash before that end takes the copy
  // away again, one after it removes the document (the next open of the
  // dust box or of the folder ends the move).
  int AddDustDocument(FolderNo folder, DocumentNo document, bool progress, float start, float end,
                      std::optional<plat::DocumentMove>* move = nullptr);
  // 0 Yes (delete for good), 1 All delete, 2 No (keep), 3 Cancel.
  int ConfirmDeleteOnAddError(bool several);
  int Undo();
  int CancelUndo();
  int EmptyDustBox();
  int RestoreSelectedDustDocument();
  int DeleteSelectedDustDocument();
  uint8_t lastAddStatus() const { return addStatus_; }

  // The question boxes of emptying and deleting (text, caption): true for
  // Yes.  By default a warning message box over the window.
  std::function<bool(const std::string& text, const std::string& caption)> askYesNo;
  // The delete confirmation after a failed add; by default the dialog.
  std::function<int(uint8_t kind, FolderNo folder, DocumentNo document, bool several)> confirmDialog;
  // The texts of the two confirmations: caption, empty, delete, delete1,
  // delete2, multiple1, multiple2.
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  friend class DustBoxWidget;
  void layOutRow();
  void updateScrollBar(int32_t width);
  void removeSlots(const std::vector<bool>& gone);
  void removeTile(size_t slot);
  // Hands each selected copy to `takeOut` with its share of the progress;
  // the copies it took out (true) leave the row, the rest are unselected.
  void takeOutSelected(const std::function<bool(CDustDocCtrl& copy, float from, float to)>& takeOut);
  std::vector<DustDocumentNo> listNumbers() const;
  bool majorVer2() const;

  QWidget* window_ = nullptr;  // a DustBoxWidget
  bool scrollBar_ = false;
  TileRect extent_;
  std::vector<std::unique_ptr<CDustDocCtrl>> tiles_;
  uint32_t selected_ = 0;
  DustDocumentNo anchor_ = 0;
  std::vector<std::string> texts_;
  uint8_t addStatus_ = 0;
  FolderNo addFolder_ = 0;
  DocumentNo addDocument_ = 0;
  bool accelerators_ = false;
  bool hidden_ = false;  // made over an empty rectangle: tiles without windows
};

// The dust box's undo record (UndoInformation kind 2): a count, then the
// numbers of the copies added since the step began.
struct DustUndoRecord {
  uint32_t count;
  DustDocumentNo* numbers() { return reinterpret_cast<DustDocumentNo*>(this + 1); }
};

// Hands the application object the dust box's answers (whether it holds
// copies, discarding and carrying out its undo step, emptying it, the Dust
// box dialog).
void InstallDustBox();

}  // namespace paperdesk
