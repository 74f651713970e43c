// CDustBoxWnd: the dust box window, one row of dust tiles with a
// horizontal scroll bar when the row is wider than the window, and the
// selection of tiles by click, Shift, Ctrl, Ctrl+A and Esc.  Creating the
// window loads every copy of the list as a tile (a hidden window made over
// an empty rectangle reads no thumbnail); destroying it writes the list
// back from the tiles.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/store_texts.h>
#include <plat/ui/cursors.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include "store_app.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
namespace sb = plat::ui::sb;

// Works out the row from tile sizes alone. With V = H = 16, tiles of 100x120 and 80x90 and a
// window of 200, the tiles start at x 16 and 132 and y 8. The extent is 228 wide and 136 high, and
// 16 more in height for the scroll bar because 200 < 228.
DustRow dustRowLayout(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t V, int32_t H, int32_t window) {
  DustRow row;
  row.y = H / 2;
  int32_t x = V, tallest = 0;
  for (const auto& [w, h] : sizes) {
    row.x.push_back(x);
    x += w + V;
    tallest = std::max(tallest, h);
  }
  // After the loop x already holds the gap behind the last tile, so the extent includes a right
  // margin.
  row.extentRight = sizes.empty() ? 0 : x;
  row.extentBottom = sizes.empty() ? 0 : tallest + 2 * (H / 2);
  if (window < row.extentRight) row.extentBottom += H;
  return row;
}

// Gives the new position for a scroll code, kept between 0 and extent - client. With extent 500,
// client 200 and T 120 the limit is 300, so a line right from 280 would reach 340 and stops at
// 300.
int32_t dustScrollPosition(int code, int32_t p, int32_t track, int32_t T, int32_t extent, int32_t client) {
  // Negative when the row is narrower than the window; the tests against it then keep the
  // right-hand codes from moving a row that stands at 0.
  const int32_t limit = extent - client;
  switch (code) {
    case sb::LineLeft: return p > 0 ? std::max(0, p - T / 2) : p;
    case sb::LineRight: return p < limit ? std::min(p + T / 2, limit) : p;
    case sb::PageLeft: return p > 0 ? std::max(0, p - T) : p;
    case sb::PageRight: return p < limit ? std::min(p + T, limit) : p;
    case sb::ThumbPosition:
    case sb::ThumbTrack: {
      // The upper bound is applied first and zero last, so a negative limit still ends at 0.
      const int32_t t = std::min(track, limit);
      return t > 0 ? t : 0;
    }
    case sb::Left: return p > 0 ? 0 : p;
    case sb::Right: return p < limit ? limit : p;
    default: return p;
  }
}

// The dust box's widget: the tiles are its children, the scroll bar along
// its bottom.
class DustBoxWidget : public QWidget {
 public:
  DustBoxWidget(CDustBoxWnd& owner, QWidget* parent) : QWidget(parent), owner_(owner), bar_(Qt::Horizontal, this) {
    setObjectName(QString::number(kDustBoxWindowId));
    setFocusPolicy(Qt::StrongFocus);
    bar_.hide();
    bar_.onScroll([this](int code, int32_t position) { owner_.OnHScroll(code, position); });
  }
  // The Qt parent may delete this widget before the owner goes; clearing the owner's pointer keeps
  // DestroyWindow from deleting it again. The owner must outlive the widget.
  ~DustBoxWidget() override {
    if (owner_.window_ == this) owner_.window_ = nullptr;
  }
  plat::ui::ScrollBar& bar() { return bar_; }
  int32_t clientWidth() const { return width(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const unsigned c = m::systemColour(m::COLOR_APPWORKSPACE);
    // The system colour holds red in its lowest byte, then green, then blue.
    p.fillRect(rect(), QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  }
  void resizeEvent(QResizeEvent*) override {
    const int H = m::systemMetric(m::SM_CYHSCROLL);
    bar_.setGeometry(0, height() - H, width(), H);
    owner_.OnSize(width(), height());
  }
  // A left press on the bare background drops the selection and takes the focus, so that the keys
  // below reach this widget.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    owner_.AllUnselectionOfDustDocument();
    setFocus();
  }
  void wheelEvent(QWheelEvent* e) override {
    // Each wheel event scrolls a whole page, however large its delta; a row that fits is left to
    // the base class.
    if (owner_.majorVer2() && width() < owner_.extent_.right) {
      owner_.OnHScroll(e->angleDelta().y() >= 0 ? sb::PageLeft : sb::PageRight);
      e->accept();
      return;
    }
    QWidget::wheelEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    // The window's accelerators (from version 2): Ctrl+A selects all, Esc unselects.
    if (owner_.accelerators_ && e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier) {
      owner_.AllSelectionOfDustDocument();
      return;
    }
    if (owner_.accelerators_ && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      owner_.AllUnselectionOfDustDocument();
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  CDustBoxWnd& owner_;
  plat::ui::ScrollBar bar_;
};

CDustBoxWnd::CDustBoxWnd() {
  // The order of these rows matters: the constructor picks the texts by index, so a row inserted
  // in the middle would shift those after it. The second string of each pair is the default handed
  // to the lookup.
  static const char* const keys[][2] = {
      {"Caption", "Dust box"},
      {"EmptyMessageBoxCheckMessage1", "It becomes impossible to return to origin, if a dust box is emptied."},
      {"EmptyMessageBoxCheckMessage2", "May I empty a dust box?"},
      {"DeleteMessageBoxCheckMessage", "It becomes impossible to return to origin, if it deletes from dust box."},
      {"DeleteMessageBoxCheckMessage1", "Are you sure you want to delete the document"},
      {"DeleteMessageBoxCheckMessage2", "?"},
      {"DeleteMessageBoxMultipleCheckMessage1", "Are you sure you want to delete these"},
      {"DeleteMessageBoxMultipleCheckMessage2", "?"},
  };
  std::vector<std::string> read;
  for (const auto& k : keys) {
    std::string value;
    CPaperdeskApp::GetConfigString("DustBox Dialog", k[0], k[1], value, theApp().GetConfigFilePath());
    read.push_back(value);
  }
  // Eight strings make seven texts, since the two warnings about emptying are joined into one of
  // two lines.
  texts_ = {read[0], read[1] + "\n" + read[2], read[3], read[4], read[5], read[6], read[7]};
  // Taken once here, while majorVer2() reads the setting anew at each call.
  accelerators_ = majorVer2();
}

CDustBoxWnd::~CDustBoxWnd() {
  if (window_) DestroyWindow();
}

bool CDustBoxWnd::majorVer2() const { return theApp().settings().majorVer >= 2; }

QWidget* CDustBoxWnd::window() const { return window_; }

int32_t CDustBoxWnd::scrollPosition() const {
  return window_ ? static_cast<DustBoxWidget*>(window_)->bar().scrollPos() : 0;
}

// Refuses a second window or a missing parent with 0. The widget is left hidden, for the caller to
// show.
int CDustBoxWnd::Create(int32_t left, int32_t top, int32_t right, int32_t bottom, QWidget* parent) {
  if (window_ || !parent) return 0;
  auto* w = new DustBoxWidget(*this, parent);
  w->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
  w->hide();
  window_ = w;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  selected_ = 0;
  anchor_ = 0;
  extent_ = {};
  tiles_.clear();
  const int32_t V = m::systemMetric(m::SM_CXVSCROLL), H = m::systemMetric(m::SM_CYHSCROLL);
  const int32_t width = right - left, height = bottom - top;
  // A window over an empty rectangle is the dust box's list for one
  // operation: its tiles are the copies' numbers, their records read only
  // when the operation needs them, and no tile needs a window of its own.
  const bool seen = width > 0 && height > 0;
  // Told in the start's box: copies a crash left half made were taken away
  // (their documents stayed in their folders).
  tellDustBoxRecovered();
  const std::vector<DustDocumentNo> listed = listNumbers();
  // What a crash left of a copy of an unlisted number goes before a new
  // copy may take the number.
  removeUnlistedDustFiles(theApp().dustboxPath(), listed);
  for (DustDocumentNo n : listed) {
    auto t = std::make_unique<CDustDocCtrl>();
    t->SetDustDocumentNo(n);
    t->SetFolderViewPosition(0, 0, width, height);
    // For an unseen window the test stops before Create, so no tile gets a window. A tile whose
    // Create fails is still kept in tiles_, because the list is written back from there and its
    // number must not drop out.
    if (seen && t->Create(*this)) {
      // The left margin is added once, before the first tile that got a window. Widths of 100 and
      // 80 with V 16 give x 16 and 132 and an extent of 228, as in dustRowLayout.
      if (extent_.right == 0) extent_.right = V;
      t->MoveControl(extent_.right, H / 2);
      extent_.right += t->width() + V;
      extent_.bottom = std::max(extent_.bottom, t->height() + 2 * (H / 2));
    }
    tiles_.push_back(std::move(t));
  }
  if (width < extent_.right) extent_.bottom += H;
  updateScrollBar(width);
  hidden_ = !seen;
  return 1;
}

// Sets range, page and position together and returns the position to 0. The bar shows only while
// the row is wider than the given width.
void CDustBoxWnd::updateScrollBar(int32_t width) {
  auto* w = static_cast<DustBoxWidget*>(window_);
  if (!w) return;
  scrollBar_ = width < extent_.right;
  plat::ui::ScrollInfo info;
  info.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
  info.min = 0;
  info.max = extent_.right;
  // A negative width would turn into a huge unsigned page, hence the floor of 0.
  info.page = uint32_t(std::max(0, width));
  info.pos = 0;
  w->bar().setScrollInfo(info);
  w->bar().setVisible(scrollBar_);
}

// The list must be written first, while the tiles it is built from still exist. The tiles then
// close their windows before the widget that holds them is deleted.
int CDustBoxWnd::DestroyWindow() {
  UpdateDustBoxInformation();
  for (auto& t : tiles_)
    if (t) t->DestroyWindow();
  tiles_.clear();
  if (window_) {
    QWidget* w = window_;
    // Cleared before the delete, so the widget's destructor finds nothing to reset and no call can
    // reach a half-destroyed window.
    window_ = nullptr;
    delete w;
  }
  return 1;
}

void CDustBoxWnd::OnSize(int32_t width, int32_t height) {
  if (!window_) return;
  updateScrollBar(width);
  for (auto& t : tiles_)
    if (t) t->SetFolderViewPosition(0, 0, width, height);
}

// Turns a scroll code into a position and shifts the placed tiles by the difference: going from 0
// to 60 moves a tile at x 16 to -44.
void CDustBoxWnd::OnHScroll(int code, int32_t track) {
  auto* w = static_cast<DustBoxWidget*>(window_);
  if (!w) return;
  const int32_t T = int32_t(documentThumbnailSize());
  const int32_t p = w->bar().scrollPos();
  const int32_t next = dustScrollPosition(code, p, track, T, extent_.right, w->clientWidth());
  // Set even when nothing changes, so that a track value beyond the limits does not stay in the
  // bar.
  w->bar().setScrollPos(next);
  if (next == p) return;
  for (auto& t : tiles_)
    if (t && t->placed()) t->MoveControl(t->x() + p - next, t->y());
}

// --- selection -----------------------------------------------------------------------

int CDustBoxWnd::AllSelectionOfDustDocument() {
  // Also true for an empty box (0 >= 0), which therefore sends no notification.
  if (selected_ >= tiles_.size()) return 0;
  for (auto& t : tiles_)
    if (t) t->Select();
  selected_ = uint32_t(tiles_.size());
  if (notifyParent) notifyParent(UM_DUSTDOC_SELECT, anchor_);
  return 1;
}

int CDustBoxWnd::AllUnselectionOfDustDocument() {
  if (selected_ == 0) return 0;
  for (auto& t : tiles_)
    if (t) t->Unselect();
  selected_ = 0;
  // Without an anchor the next range selection has no start, and OnDustDocSelect then merely adds
  // the clicked tile.
  anchor_ = 0;
  if (notifyParent) notifyParent(UM_DUSTDOC_UNSELECT, 0);
  return 1;
}

int CDustBoxWnd::ExistSelectedDustDocument() const { return window_ && selected_ > 0 ? 1 : 0; }

int CDustBoxWnd::GetOriginalPlaceOfSelectedDustDocument(std::string& out) {
  if (!window_) return 0;
  out.clear();
  // The original place is given for exactly one selected copy; with none or several the text is
  // empty and the result 0.
  if (selected_ != 1) return 0;
  for (auto& t : tiles_)
    if (t && t->GetSelectStatus()) return t->GetOriginalPlace(out, 0, 0);
  return 0;
}

int CDustBoxWnd::GetDustBoxExtent(TileRect& out) const {
  if (!window_) return 0;
  out = extent_;
  return 1;
}

// Brings the other tiles, the count and the anchor in line with a selection of k. Modifier 1
// selects the range from the anchor, 2 adds k to the selection, and other values leave k alone
// selected.
void CDustBoxWnd::OnDustDocSelect(DustDocumentNo k, int modifier) {
  const auto positionOf = [&](DustDocumentNo n) {
    for (size_t i = 0; i < tiles_.size(); ++i)
      if (tiles_[i] && tiles_[i]->GetDustDocumentNo() == n) return long(i);
    return -1L;
  };
  // Unselects all the others but does not select k itself, so k's tile must already be selected
  // when this handler is called.
  const auto onlyThis = [&] {
    for (auto& t : tiles_)
      if (t && t->GetDustDocumentNo() != k) t->Unselect();
    selected_ = 1;
  };
  if (!majorVer2()) {
    onlyThis();
  } else if (modifier == 1) {
    // An anchor of 0 means none. The position is also -1 when the anchor's copy has left the row,
    // and both cases fall to the branch that just adds k.
    const long a = anchor_ ? positionOf(anchor_) : -1, b = positionOf(k);
    if (a >= 0 && b >= 0) {
      // The click may lie on either side of the anchor: anchor in slot 4 and click in slot 1
      // select slots 1 to 4, a count of 4. The anchor stays put, so the next range starts from the
      // same tile.
      const long lo = std::min(a, b), hi = std::max(a, b);
      for (long i = 0; i < long(tiles_.size()); ++i) {
        if (!tiles_[size_t(i)]) continue;
        if (i >= lo && i <= hi) tiles_[size_t(i)]->Select();
        else tiles_[size_t(i)]->Unselect();
      }
      selected_ = uint32_t(hi - lo + 1);
    } else {
      ++selected_;
      anchor_ = k;
    }
  } else if (modifier == 2) {
    ++selected_;
    anchor_ = k;
  } else {
    onlyThis();
    anchor_ = k;
  }
  if (notifyParent) notifyParent(UM_DUSTDOC_SELECT, k);
}

void CDustBoxWnd::OnDustDocUnselect(DustDocumentNo k) {
  // The count is unsigned, and lowering it from 0 would wrap to a huge number.
  if (selected_ == 0) return;
  --selected_;
  // The tile just unselected becomes the start of the next range.
  anchor_ = k;
  if (notifyParent) notifyParent(UM_DUSTDOC_UNSELECT, k);
}

// --- the row after copies left it -----------------------------------------------------

void CDustBoxWnd::removeTile(size_t slot) {
  // Empties the slot without closing the gap, so the other slots keep their indices; this is why
  // loops over tiles_ test for null. removeSlots closes the gaps.
  if (slot >= tiles_.size() || !tiles_[slot]) return;
  tiles_[slot]->DestroyWindow();
  tiles_[slot].reset();
}

// Keeps the remaining tiles in order and drops slots that are flagged or already empty. The flags
// may be shorter than the row: with four tiles and {false, true} only slot 1 goes.
void CDustBoxWnd::removeSlots(const std::vector<bool>& gone) {
  std::vector<std::unique_ptr<CDustDocCtrl>> kept;
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i] && !(i < gone.size() && gone[i])) kept.push_back(std::move(tiles_[i]));
  tiles_ = std::move(kept);
}

// Packs the placed tiles from the left margin again at their old heights. That is the layout for
// scroll position 0, which updateScrollBar then sets.
void CDustBoxWnd::layOutRow() {
  const int32_t V = m::systemMetric(m::SM_CXVSCROLL);
  int32_t x = V;
  for (auto& t : tiles_) {
    if (!t || !t->placed()) continue;
    t->MoveControl(x, t->y());
    x += t->width() + V;
  }
  if (window_) updateScrollBar(window_->width());
}

}  // namespace paperdesk
