// CPageStripWnd: the row of page tiles of the Page Rearrange dialog.  The
// tile of slot i always stands for page i + 1 and lies at TW x (its number
// - 1) less the scroll position.  A drag holds the pointer in the strip
// (its moves clamped to the client area, so the edges scroll), marks the
// gap under the pointer on both tiles beside it and, on the release, moves
// the dragged tile into it; only the tiles between the old and the new
// place move.
#include <paperdesk/app.h>
#include <plat/ui/cursors.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include "page_strip.h"
#include "store_app.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
namespace sb = plat::ui::sb;

// --- the arithmetic ---------------------------------------------------------------------

int32_t pageStripScroll(int code, int32_t p, int32_t track, int32_t TW, int32_t maximum) {
  // The inner min runs first, so a negative maximum (the row narrower than the window) still gives
  // 0. With TW 200 a line is 10 and a page 50; a line left from 5 stops at 0.
  const auto clamp = [maximum](int32_t v) { return std::max<int32_t>(0, std::min(v, maximum)); };
  switch (code) {
    case sb::LineLeft: return clamp(p - TW / 20);
    case sb::LineRight: return clamp(p + TW / 20);
    case sb::PageLeft: return clamp(p - TW / 4);
    case sb::PageRight: return clamp(p + TW / 4);
    case sb::Left: return 0;
    case sb::Right: return std::max(0, maximum);
    case sb::ThumbPosition:
    case sb::ThumbTrack: return clamp(track);
    default: return p;
  }
}

bool dropsAfter(uint32_t a, uint32_t d, int x, int left, int width) {
  // Both neighbours ignore x because the gap between them and the dragged tile is its own place.
  // For d = 3, tile 2 answers before and tile 4 answers after, so a drop there always changes the
  // order.
  if (a + 1 == d) return false;
  if (a == d + 1) return true;
  // For a tile at 100 that is 50 wide, x = 124 lands before it and x = 125 after it.
  return x >= left + width / 2;
}

uint32_t renumberOnDrop(std::vector<uint32_t>& numbers, uint32_t d, size_t marked, bool right) {
  // 0 parks the dragged tile, which works because page numbers start at 1. With 1 2 3 4, d = 2 and
  // slot 3 marked on the right, this loop gives 1 0 2 3, t becomes 4 and the result is 1 4 2 3.
  for (uint32_t& n : numbers)
    if (n == d) n = 0;
    else if (n > d) --n;
  // Read only after the gap left by d is closed. The marked slot must not be the dragged tile,
  // whose number is 0 here; OnMouseMove never marks that one.
  const uint32_t t = numbers[marked] + (right ? 1 : 0);
  for (uint32_t& n : numbers)
    if (n >= t) ++n;
  for (uint32_t& n : numbers)
    if (n == 0) n = t;
  return t;
}

void reverseNumbers(std::vector<uint32_t>& numbers) {
  const uint32_t count = uint32_t(numbers.size());
  // Needs the numbers to be 1 to count, each once, and keeps them so; 2 1 3 becomes 2 3 1, and a
  // second call restores the order.
  for (uint32_t& n : numbers) n = count - n + 1;
}

// --- the window -------------------------------------------------------------------------

class PageStripWidget : public QWidget {
 public:
  PageStripWidget(CPageStripWnd& owner, QWidget* parent) : QWidget(parent), owner_(owner), bar_(Qt::Horizontal, this) {
    setObjectName(QString::number(kPageStripId));
    setMouseTracking(true);
    bar_.hide();
    bar_.onScroll([this](int code, int32_t position) { owner_.OnHScroll(code, position); });
  }
  ~PageStripWidget() override {
    // The Qt parent may delete the widget before the owner goes; the owner then has to forget the
    // pointer or DestroyWindow would delete it twice.
    if (owner_.window_ == this) owner_.window_ = nullptr;
  }
  plat::ui::ScrollBar& bar() { return bar_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const unsigned c = m::systemColour(m::COLOR_APPWORKSPACE);
    // The system colour keeps red in the lowest byte and blue in the third, the reverse of
    // QColor's argument order.
    p.fillRect(rect(), QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  }
  void resizeEvent(QResizeEvent*) override {
    const int H = m::systemMetric(m::SM_CYHSCROLL);
    bar_.setGeometry(0, height() - H, width(), H);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    owner_.OnMouseMove(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_.OnLButtonUp();
  }
  void wheelEvent(QWheelEvent* e) override {
    if (owner_.OnMouseWheel(e->angleDelta().y())) e->accept();
    else QWidget::wheelEvent(e);
  }

 private:
  CPageStripWnd& owner_;
  plat::ui::ScrollBar bar_;
};

CPageStripWnd::CPageStripWnd() = default;

// Defined here and not in the header, where CursorOverride is only declared: destroying cursor_
// needs the complete type.
CPageStripWnd::~CPageStripWnd() { DestroyWindow(); }

// Folder, document, tile size and message text must be set before this call, since they are read
// or copied to the tiles here.
int CPageStripWnd::Create(const QRect& r, QWidget* parent) {
  std::string path;
  if (document_ == 0 || !parent || !theApp().GetFolderPath(folder_, &path) || path.empty()) return 0;
  reader_ = std::make_unique<CFdrDocCtrl>();
  reader_->windowless = true;
  if (!reader_->SetFolder(folder_, path) || !reader_->SetDocumentNo(document_)) return 0;
  auto* w = new PageStripWidget(*this, parent);
  w->setGeometry(r);
  window_ = w;
  pages_ = std::min(reader_->GetNumberOfPages(), kMaxStripPages);
  extent_ = QRect(0, 0, TW_ * int32_t(pages_), TH_);
  scrollBar_ = r.width() < extent_.width();
  plat::ui::ScrollInfo info;
  info.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
  info.min = 0;
  info.max = extent_.width();
  info.page = uint32_t(std::max(0, r.width()));
  info.pos = 0;
  w->bar().setScrollInfo(info);
  w->bar().setVisible(scrollBar_);
  const int barHeight = scrollBar_ ? m::systemMetric(m::SM_CYHSCROLL) : 0;
  // Centres the tiles in the height left above the scroll bar: 200 high with a bar of 17 and tiles
  // of 150 gives y = 16.
  const int y = (r.height() - barHeight - TH_) / 2;
  tiles_.clear();
  tiles_.reserve(pages_);
  for (uint32_t i = 0; i < pages_; ++i) {
    auto t = std::make_unique<CPageTileWnd>();
    t->SetMessageText(message_);
    t->SetFolderNo(folder_);
    t->SetDocumentNo(document_);
    // The reader must come before SetPageNo, which loads the thumbnail through it, and SetPageNo
    // before Create, which refuses a tile without a thumbnail and names the widget after its
    // number.
    t->SetReader(reader_.get());
    t->SetPageNo(i + 1, true);
    if (t->Create(QRect(TW_ * int32_t(i), y, TW_, TH_), w, this)) t->window()->show();
    // A tile whose Create failed is kept without a window, so that slot i still means page i + 1;
    // code that moves tiles must therefore check window().
    tiles_.push_back(std::move(t));
  }
  return 1;
}

// The drag ends first, while the tiles whose marks it clears still exist. The reader goes last
// because the tiles hold a plain pointer to it.
int CPageStripWnd::DestroyWindow() {
  endDrag();
  tiles_.clear();
  if (window_) {
    QWidget* w = window_;
    window_ = nullptr;
    delete w;
  }
  reader_.reset();
  return 1;
}

// tiles_ is never reordered, only renumbered, so the result is the new place of page slot + 1. It
// is 0 for a slot out of range.
uint32_t CPageStripWnd::GetPageNoOfTile(uint32_t slot) const {
  const CPageTileWnd* t = tile(slot);
  return t ? t->GetPageNo() : 0;
}

int32_t CPageStripWnd::scrollPosition() const {
  return window_ ? static_cast<PageStripWidget*>(window_)->bar().scrollPos() : 0;
}

// Ten tiles of 200 in a window 600 wide give 1400; the value is negative when the row is narrower
// than the window.
int32_t CPageStripWnd::maximum() const { return window_ ? extent_.width() - window_->width() : 0; }

void CPageStripWnd::scrollTo(int32_t next) {
  auto* w = static_cast<PageStripWidget*>(window_);
  if (!w) return;
  const int32_t p = w->bar().scrollPos();
  w->bar().setScrollPos(next);
  // The position is read back because the bar has the last word on it. The tiles shift by the
  // difference actually made: from 100 to 150 they move 50 to the left.
  const int32_t moved = w->bar().scrollPos();
  if (moved == p) return;
  for (auto& t : tiles_)
    if (t && t->window()) t->window()->move(t->window()->x() + p - moved, t->window()->y());
}

void CPageStripWnd::OnHScroll(int code, int32_t track) {
  scrollTo(pageStripScroll(code, scrollPosition(), track, TW_, maximum()));
}

// One event scrolls a quarter tile whatever the size of delta. False lets the widget hand the
// event to QWidget.
bool CPageStripWnd::OnMouseWheel(int delta) {
  if (theApp().settings().majorVer < 2 || !scrollBar_) return false;
  OnHScroll(delta >= 0 ? sb::PageLeft : sb::PageRight);
  return true;
}

CPageTileWnd* CPageStripWnd::numbered(uint32_t n) const {
  for (const auto& t : tiles_)
    if (t && t->GetPageNo() == n) return t.get();
  return nullptr;
}

void CPageStripWnd::clearMarks() {
  for (auto& t : tiles_) {
    t->SetInsertMarkLeft(false);
    t->SetInsertMarkRight(false);
  }
}

void CPageStripWnd::OnPageDrag(uint32_t page) {
  if (dragging_ || !window_) return;
  dragged_ = page;
  // Page numbers are unique, so this selects the pressed tile and deselects the others.
  for (auto& t : tiles_) t->SetSelect(t->GetPageNo() == page);
  cursor_ = std::make_unique<plat::ui::CursorOverride>(plat::ui::mousePointerCursor(5));
  dragging_ = true;
  plat::ui::confinePointer(window_);
}

void CPageStripWnd::OnMouseMove(int x, int) {
  if (!dragging_ || !window_) return;
  // The pointer is held in the client area.
  x = std::clamp(x, 0, window_->width() - 1);
  // Scrolling precedes the hit test, so the test sees the tiles at their new places. Each move
  // event at an edge scrolls TW / 40, 5 for a TW of 200; a pointer at rest scrolls nothing.
  if (scrollBar_) {
    const int32_t p = scrollPosition(), max = maximum();
    if (x == 0 && p > 0) {
      OnHScroll(sb::ThumbPosition, std::max(0, p - TW_ / 40));
      window_->repaint();
    } else if (x + 1 == window_->width() && p < max) {
      OnHScroll(sb::ThumbPosition, std::min(max, p + TW_ / 40));
      window_->repaint();
    }
  }
  CPageTileWnd* hit = nullptr;
  for (auto& t : tiles_) {
    QWidget* w = t->window();
    // Only x counts. The dragged tile is left out, so over it nothing is hit, the marks go and a
    // release there changes nothing.
    if (w && t->GetPageNo() != dragged_ && x >= w->x() && x <= w->x() + w->width()) {
      hit = t.get();
      break;
    }
  }
  if (!hit) {
    clearMarks();
    return;
  }
  const uint32_t a = hit->GetPageNo();
  const bool after = dropsAfter(a, dragged_, x, hit->window()->x(), hit->window()->width());
  // Null at either end of the row, as no tile is numbered 0 or one past the last; then only the
  // hit tile carries a mark.
  CPageTileWnd* other = numbered(after ? a + 1 : a - 1);
  for (auto& t : tiles_) {
    // The two tiles of the gap are passed over so that marks already right are not cleared and
    // repainted on each move.
    if (t.get() == hit || t.get() == other || t->GetPageNo() == dragged_) continue;
    t->SetInsertMarkLeft(false);
    t->SetInsertMarkRight(false);
  }
  if (after) {
    hit->SetInsertMarkRight(true);
    if (other) other->SetInsertMarkLeft(true);
  } else {
    hit->SetInsertMarkLeft(true);
    if (other) other->SetInsertMarkRight(true);
  }
}

void CPageStripWnd::OnLButtonUp() {
  if (!dragging_) return;
  size_t marked = tiles_.size();
  // Either marked tile will do: right of number a and left of a + 1 give the same new number.
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i]->GetInsertMarkLeft() || tiles_[i]->GetInsertMarkRight()) {
      marked = i;
      break;
    }
  if (marked < tiles_.size()) {
    std::vector<uint32_t> numbers;
    for (const auto& t : tiles_) numbers.push_back(t->GetPageNo());
    const uint32_t t = renumberOnDrop(numbers, dragged_, marked, tiles_[marked]->GetInsertMarkRight());
    const uint32_t low = std::min(dragged_, t), high = std::max(dragged_, t);
    const int32_t p = scrollPosition();
    for (size_t i = 0; i < tiles_.size(); ++i) {
      CPageTileWnd& tile = *tiles_[i];
      // Tiles outside the moved range keep their number and skip SetPageNo, which would rebuild
      // their thumbnail.
      if (tile.GetPageNo() == numbers[i]) continue;
      tile.SetPageNo(numbers[i], false);
      if (QWidget* w = tile.window(); w && numbers[i] >= low && numbers[i] <= high) {
        // Number 3 with a TW of 200 and a scroll position of 150 goes to x = 250.
        w->move(TW_ * int32_t(numbers[i] - 1) - p, w->y());
        w->show();
      }
    }
  }
  // Comes last because it clears the marks that the drop is read from.
  endDrag();
}

void CPageStripWnd::endDrag() {
  // Tests only the flag and not window_, so a drag also ends properly when the widget is already
  // gone.
  if (!dragging_) return;
  clearMarks();
  for (auto& t : tiles_) t->SetSelect(false);
  cursor_.reset();
  plat::ui::setPointerClip(QRect());
  dragging_ = false;
}

// Reverses the order as it now stands, earlier drops included. Returns 0 with fewer than two pages
// or no window.
int CPageStripWnd::ReverseOrder() {
  if (pages_ < 2 || !window_) return 0;
  std::vector<uint32_t> numbers;
  for (const auto& t : tiles_) numbers.push_back(t->GetPageNo());
  reverseNumbers(numbers);
  const int32_t p = scrollPosition();
  for (size_t i = 0; i < tiles_.size(); ++i) {
    tiles_[i]->SetPageNo(numbers[i], false);
    if (QWidget* w = tiles_[i]->window()) w->move(TW_ * int32_t(numbers[i] - 1) - p, w->y());
  }
  window_->repaint();
  return 1;
}

}  // namespace paperdesk
