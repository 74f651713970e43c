#pragma once
// The page strip of the Page Rearrange dialog and its page tiles.
//
// CPageTileWnd stands for one page of a document (its shown page, fixed at
// the first numbering) while its page number, the place in the order being
// built, changes: every new number redraws the page's annotations onto a
// copy of the base thumbnail, so page-number annotations show the new
// place.  CPageStripWnd (id 10030) holds one tile per page side by side,
// TW apart, in a horizontally scrolling row; a tile pressed is dragged to
// a gap between two others, marked on both tiles of the gap, and dropped
// there; Reverse Order numbers every tile from the end.  The arithmetic is
// pure functions below.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/types.h>

#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;
struct II_TMBINFO;

namespace plat::ui {
class CursorOverride;
}

namespace paperdesk {

inline constexpr uint32_t UM_PAGE_DRAG = 0x400 + 307;
inline constexpr int kPageStripId = 10030;
inline constexpr int kPageTileIdBase = 70000;
inline constexpr uint32_t kMaxStripPages = 100000;

// --- the arithmetic ---------------------------------------------------------------------

// The strip's scroll position after a request (sb:: codes): lines TW/20,
// pages TW/4, clamped to 0 ... maximum.
int32_t pageStripScroll(int code, int32_t position, int32_t track, int32_t TW, int32_t maximum);
// Where a tile dragged from page d lands over the tile numbered a whose
// range is [left, left + width): true after it, false before.  A
// neighbour always swaps with the dragged tile.
bool dropsAfter(uint32_t a, uint32_t d, int x, int left, int width);
// The numbers after a drop: the tile numbered d taken out, then put in
// before the tile of slot `marked` (after it with `right`); the number it
// got.
uint32_t renumberOnDrop(std::vector<uint32_t>& numbers, uint32_t d, size_t marked, bool right);
// Every number p becomes count - p + 1.
void reverseNumbers(std::vector<uint32_t>& numbers);

// --- the page tile ----------------------------------------------------------------------

class CPageStripWnd;

class CPageTileWnd {
 public:
  CPageTileWnd();
  ~CPageTileWnd();
  CPageTileWnd(const CPageTileWnd&) = delete;
  CPageTileWnd& operator=(const CPageTileWnd&) = delete;

  int SetFolderNo(FolderNo f) {
    folder_ = f;
    return 1;
  }
  int SetDocumentNo(DocumentNo d) {
    document_ = d;
    return 1;
  }
  int SetMessageText(const std::string& s) {
    message_ = s;
    return 1;
  }
  // The document's pages are read through `reader` (the strip's).
  void SetReader(CFdrDocCtrl* reader) { reader_ = reader; }
  // Numbers the tile (the first numbering fixes the shown page) and
  // rebuilds the shown thumbnail; with `redraw`, repaints at once.
  int SetPageNo(uint32_t n, bool redraw);
  uint32_t GetPageNo() const { return page_; }
  uint32_t shownPage() const { return shown_; }
  int SetSelect(bool on);
  bool GetSelect() const { return selected_; }
  // Setting one mark clears the other.
  int SetInsertMarkLeft(bool on);
  int SetInsertMarkRight(bool on);
  bool GetInsertMarkLeft() const { return left_; }
  bool GetInsertMarkRight() const { return right_; }
  // Refused while the tile has no shown thumbnail.
  int Create(const QRect& r, QWidget* parent, CPageStripWnd* strip);
  int DestroyWindow();
  QWidget* window() const { return window_; }
  const II_TMBINFO* shownThumbnail() const { return shownThumbnail_; }

 private:
  friend class PageTileWidget;
  void freeThumbnails();
  void rebuildShown();
  void repaintMarks();

  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  uint32_t page_ = 0, shown_ = 0;
  std::string message_;
  CFdrDocCtrl* reader_ = nullptr;
  II_TMBINFO* baseThumbnail_ = nullptr;
  II_TMBINFO* shownThumbnail_ = nullptr;
  bool selected_ = false, left_ = false, right_ = false;
  QWidget* window_ = nullptr;
  CPageStripWnd* strip_ = nullptr;
};

// --- the page strip ---------------------------------------------------------------------

class CPageStripWnd {
 public:
  CPageStripWnd();
  ~CPageStripWnd();
  CPageStripWnd(const CPageStripWnd&) = delete;
  CPageStripWnd& operator=(const CPageStripWnd&) = delete;

  int SetFolderNo(FolderNo f) {
    folder_ = f;
    return 1;
  }
  int SetDocumentNo(DocumentNo d) {
    document_ = d;
    return 1;
  }
  int SetTileSize(int32_t w, int32_t h) {
    TW_ = w;
    TH_ = h;
    return 1;
  }
  int SetMessageText(const std::string& s) {
    message_ = s;
    return 1;
  }
  // Makes the window and a tile per page; 0 for document 0, an unknown
  // folder or a window that cannot be made.
  int Create(const QRect& r, QWidget* parent);
  int DestroyWindow();
  QWidget* window() const { return window_; }
  uint32_t GetPageNoOfTile(uint32_t slot) const;
  int ReverseOrder();
  uint32_t pageCount() const { return pages_; }
  CPageTileWnd* tile(uint32_t slot) const { return slot < tiles_.size() ? tiles_[slot].get() : nullptr; }
  int32_t scrollPosition() const;
  bool scrollBarShown() const { return scrollBar_; }
  bool dragging() const { return dragging_; }
  int32_t tileWidth() const { return TW_; }

  // The window's input (strip coordinates).
  void OnPageDrag(uint32_t page);
  void OnMouseMove(int x, int y);
  void OnLButtonUp();
  void OnHScroll(int code, int32_t track = 0);
  bool OnMouseWheel(int delta);

 private:
  friend class PageStripWidget;
  void scrollTo(int32_t next);
  int32_t maximum() const;
  void clearMarks();
  CPageTileWnd* numbered(uint32_t n) const;
  void endDrag();

  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  uint32_t pages_ = 0;
  int32_t TW_ = 0, TH_ = 0;
  std::string message_;
  std::unique_ptr<CFdrDocCtrl> reader_;
  std::vector<std::unique_ptr<CPageTileWnd>> tiles_;
  QRect extent_;
  bool scrollBar_ = false, dragging_ = false;
  uint32_t dragged_ = 0;
  std::unique_ptr<plat::ui::CursorOverride> cursor_;
  QWidget* window_ = nullptr;
};

}  // namespace paperdesk
