// The thumbnail control's state, record, layout and painting.
#include "thumb_ctrl_wnd.h"

#include <plat/gfx/dc.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelcmn/page_edit.h>
#include <zelmain/app.h>

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

#include "companion_library.h"
#include "dib_paint.h"
#include "geometry.h"
#include "page_library.h"
#include "surface_copy.h"

namespace zelmain {

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace m = plat::ui::metrics;

namespace {

// Keeps what the thumbnail strip shows and draws it into surface_, which paintEvent copies to the
// screen. SetInfo stores the record's fields and mostly just marks the layout or cell size as out
// of date; Paint then lays out the grid before drawing the cells. Scrolling works on position_, a
// pixel offset into the strip, from which topIndex_, the first page shown, is derived. CellOfPage
// turns these into rectangles that both the drawing and the mouse handling use. The picture and
// visible-area rectangles are worked out again at each use, so they follow any scroll or size
// change.
constexpr int32_t kCellMargin = 6, kNumberMargin = 2;
// ShowCursor ignores numbers not listed here, so a new cursor has to be added first.
constexpr int kThumbCursors[] = {0, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17};

gfx::Rgb thumbRgb(uint32_t c) { return gfx::Rgb::fromColorRef(c); }

}  // namespace

// Gives null for a null pointer and for any other kind of widget.
CZelThumbCtrl* thumbCtrlOf(QWidget* w) { return dynamic_cast<CZelThumbCtrl*>(w); }

CZelThumbCtrl::CZelThumbCtrl(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so the painted picture and the scroll bar must cover the
  // whole control between them.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::ClickFocus);
  // Moves arrive without a pressed button too, which the hover cursors in mouseMoveEvent depend
  // on.
  setMouseTracking(true);
  // The order is that of the bits in colours.flags, by which SetInfo and GetInfo address single
  // colours.
  const uint32_t defaults[8] = {m::systemColour(m::COLOR_APPWORKSPACE), m::systemColour(m::COLOR_3DDKSHADOW),
                                m::systemColour(m::COLOR_HIGHLIGHT),    m::systemColour(m::COLOR_ACTIVECAPTION),
                                m::systemColour(m::COLOR_APPWORKSPACE), m::systemColour(m::COLOR_APPWORKSPACE),
                                m::systemColour(m::COLOR_HIGHLIGHTTEXT), m::systemColour(m::COLOR_ACTIVECAPTION)};
  std::copy(std::begin(defaults), std::end(defaults), colours_);
  ShowCursor(0);
  bar_ = new ui::ScrollBar(Qt::Vertical, this);
  bar_->setObjectName("ZelThumbCtrlVert");
  bar_->hide();
  bar_->onScroll([this](int code, int32_t pos) { OnScroll(code, pos); });
  // The timer is a child of the control and is deleted with it.
  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(20);
  connect(autoScroll_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
  ForgetCellSize();
  ui::attachWindowHandle(this, "ZelThumbCtrl");
}

CZelThumbCtrl::~CZelThumbCtrl() {
  ui::detachWindowHandle(this);
  // The selection list belongs to the control from the moment SetInfo takes it. The image list is
  // not freed here.
  if (selection_) ZelILDeleteIdxInfo(selection_);
}

// Without an image, or when the library reports an error, the count is 0, which callers treat as
// an empty document.
int32_t CZelThumbCtrl::PageCount() const {
  uint32_t n = 0;
  if (!image_ || pageLibrary().pageCount(image_, &n)) return 0;
  return int32_t(n);
}

// Depends on barShown_, so the value can change across a call to LayOut.
int32_t CZelThumbCtrl::ClientWidth() const { return std::max(0, width() - (barShown_ ? kBarWidth : 0)); }

// Switches to an image of the list and scrolls back to the start. If the list has no such item,
// image_ becomes null and the control shows only its background. Current page and selection are
// left to the caller.
void CZelThumbCtrl::TakeImage(int32_t number) {
  imageNumber_ = number;
  void* item = nullptr;
  image_ = imageList_ && ZelILGetIdxItem(imageList_, number, &item) == 0 ? static_cast<ZelImgHandle*>(item) : nullptr;
  topIndex_ = 1;
  position_ = 0;
  layoutDirty_ = true;
  thumbsAfterFirstPaint_ = true;
  pageIntoView_ = 0;
}

// The order of the blocks matters when several flags are set. A new list is in place before an
// image number is looked up in it, and a current page given in the same record replaces the page 1
// that a new image sets. A selection list comes after these, so it replaces what they selected.
void CZelThumbCtrl::SetInfo(const ZelThumbInfo& in) {
  const uint32_t f = in.flags;
  if (f & zelthumb::ImageList) {
    imageList_ = in.imageList;
    TakeImage(1);
    currentPage_ = 1;
    Select({});
  }
  if (f & zelthumb::ImageNumber) {
    TakeImage(in.imageNumber);
    const bool pages = PageCount() > 0;
    currentPage_ = pages ? 1 : 0;
    Select(pages ? std::vector<int32_t>{1} : std::vector<int32_t>{});
  }
  if (f & zelthumb::CurrentPage) {
    currentPage_ = in.currentPage;
    // Page 0 means no current page: the selection is emptied and the strip goes back to its top.
    if (currentPage_ != 0) {
      Select({currentPage_});
      ScrollPageIntoView(currentPage_);
    } else {
      Select({});
      position_ = 0;
    }
    layoutDirty_ = true;
  }
  // Like the block above, but the strip is not scrolled to the page.
  if (f & zelthumb::CurrentPageInPlace) {
    currentPage_ = in.currentPage;
    Select(currentPage_ ? std::vector<int32_t>{currentPage_} : std::vector<int32_t>{});
    layoutDirty_ = true;
  }
  if (f & zelthumb::Zoom) zoom_ = in.zoom;
  // The comparison avoids a new measurement and layout when the size is already in use.
  if ((f & zelthumb::ThumbSize) && (in.thumbWidth != thumbWidth_ || in.thumbHeight != thumbHeight_)) {
    thumbWidth_ = std::max(1, in.thumbWidth);
    thumbHeight_ = std::max(1, in.thumbHeight);
    ForgetCellSize();
  }
  if (f & zelthumb::VisibleArea) visible_ = RECT{in.visibleLeft, in.visibleTop, in.visibleRight, in.visibleBottom};
  if (f & zelthumb::ShowImages) showImages_ = showImagesConfigured_ = in.showImages;
  // The control takes over the new list and deletes its old one. Without the comparison, passing
  // the same list again would delete the one about to be stored.
  if ((f & zelthumb::Selection) && in.selection != selection_) {
    if (selection_) ZelILDeleteIdxInfo(selection_);
    selection_ = in.selection;
  }
  if ((f & zelthumb::TopIndex) && in.topIndex != topIndex_) {
    layoutDirty_ = true;
    position_ = std::max(0, in.topIndex / std::max(columns_, 1)) * CellHeight();
  }
  if (f & zelthumb::PageMoves) pageMoves_ = in.pageMoves;
  if (f & zelthumb::DisplayMode) displayMode_ = in.displayMode;
  if (f & zelthumb::Font) {
    font_ = in.font;
    hasFont_ = true;
    ForgetCellSize();
  }
  if (f & zelthumb::AntOnThumbs) antOnThumbs_ = in.antOnThumbs;
  if (f & zelthumb::AntMode) antMode_ = in.antMode;
  if (f & zelthumb::Colours)
    for (int i = 0; i < 8; ++i)
      if (in.colours.flags & (1u << i)) colours_[i] = in.colours.colour[i];
  update();
}

// Fills only the fields whose flags the caller has set in out, and for colours only the entries
// whose own bits are set.
void CZelThumbCtrl::GetInfo(ZelThumbInfo& out) const {
  const uint32_t f = out.flags;
  if (f & zelthumb::ImageList) out.imageList = imageList_;
  if (f & zelthumb::ImageNumber) out.imageNumber = imageNumber_;
  if (f & zelthumb::CurrentPage) out.currentPage = currentPage_;
  if (f & zelthumb::Zoom) out.zoom = zoom_;
  if (f & zelthumb::ThumbSize) out.thumbWidth = thumbWidth_, out.thumbHeight = thumbHeight_;
  if (f & zelthumb::VisibleArea) {
    out.visibleLeft = visible_.left, out.visibleTop = visible_.top;
    out.visibleRight = visible_.right, out.visibleBottom = visible_.bottom;
  }
  // Reports the configured value, as showImages_ is 0 for the time of a thumb drag or automatic
  // scrolling.
  if (f & zelthumb::ShowImages) out.showImages = showImagesConfigured_;
  // The list remains the control's own; the caller gets the pointer only to read it.
  if (f & zelthumb::Selection) out.selection = selection_;
  if (f & zelthumb::TopIndex) out.topIndex = topIndex_;
  if (f & zelthumb::PageMoves) out.pageMoves = pageMoves_;
  if (f & zelthumb::Font) out.font = hasFont_ ? font_ : LOGFONTA{};
  if (f & zelthumb::AntOnThumbs) out.antOnThumbs = antOnThumbs_;
  if (f & zelthumb::Colours) {
    for (int i = 0; i < 8; ++i)
      if (out.colours.flags & (1u << i)) out.colours.colour[i] = colours_[i];
  }
  if (f & zelthumb::AntMode) out.antMode = antMode_;
}

void CZelThumbCtrl::ScrollPageIntoView(int32_t page) {
  // Before a new document's first cells the strip is not measured yet: the
  // page is brought into view as they are drawn.
  if (thumbsAfterFirstPaint_) {
    pageIntoView_ = page;
    return;
  }
  if (layoutDirty_) LayOut();
  // A cell that is even partly in view counts as visible and causes no scrolling.
  if (!emptyRect(CellOfPage(page))) return;
  // Leaves one row above the page's own where the grid has several columns. With 4 columns, page 9
  // gives 9 / 4 - 1 = 1, so the row of pages 5 to 8 comes to the top and page 9 follows below it.
  position_ = std::max(0, CellHeight() * (page / std::max(columns_, 1) - 1));
  topIndex_ = columns_ * (position_ / std::max(CellHeight(), 1)) + 1;
}

gfx::fonts::LogFontA CZelThumbCtrl::FontOrDefault() const { return hasFont_ ? font_ : gfx::fonts::defaultGuiFont(); }

// Needed after any change of thumbnail size or font. Nothing is measured at once; the cell size
// and the grid are worked out when they are next needed.
void CZelThumbCtrl::ForgetCellSize() {
  cellKnown_ = false;
  layoutDirty_ = true;
}

// A cell holds the thumbnail box with a margin all round and the page number below. For thumbnails
// of 100 by 100 and sample text 50 wide and 14 high, the width is 100 + 12 = 112 and the height
// 100 + 12 + 2 + 14 + 4 = 132.
void CZelThumbCtrl::MeasureCell() const {
  if (cellKnown_) return;
  cellKnown_ = true;
  // The one-pixel surface exists only to give the font a device context to be measured in.
  gfx::Surface s = gfx::Surface::create(1, 1, gfx::PixelFormat::Bgr24);
  gfx::DeviceContext dc(s);
  dc.setFont(gfx::fonts::fromLogFont(FontOrDefault()));
  const gfx::Size e = dc.textExtent(std::string("XXXXXXXX").substr(0, 7));
  numberHeight_ = e.height;
  cellWidth_ = std::max(thumbWidth_, int32_t(e.width)) + 2 * kCellMargin;
  cellHeight_ = thumbHeight_ + 2 * kCellMargin + kNumberMargin + numberHeight_ + 2 * kNumberMargin;
}

void CZelThumbCtrl::PlaceBar() {
  bar_->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
  bar_->setVisible(barShown_);
}

void CZelThumbCtrl::LayOut() {
  layoutDirty_ = false;
  const int32_t count = PageCount();
  if (!imageList_ || !image_) {
    // A topIndex_ of 0 makes PageAt and CellOfPage report nothing, and a column count of 1 keeps
    // their divisions valid.
    topIndex_ = 0, columns_ = rows_ = 1, position_ = range_ = 0;
    barShown_ = false;
    PlaceBar();
    return;
  }
  const int32_t ch = std::max(CellHeight(), 1);
  // Has to be taken before columns_ is replaced, because position_ still refers to the old grid.
  // Position 240 with rows of 120 and 3 columns gives page 7.
  const int32_t oldFirst = position_ / ch * columns_ + 1;
  const GridLayout g =
      layOutGrid(ClientWidth(), height(), CellWidth(), ch, count, barShown_, kBarWidth, position_, oldFirst);
  columns_ = g.columns, rows_ = g.rows, position_ = g.position, range_ = g.range;
  topIndex_ = g.first;
  barShown_ = g.bar;
  if (barShown_) {
    ui::ScrollInfo si;
    si.mask = ui::sif::Range | ui::sif::Page | ui::sif::Pos;
    si.min = 0, si.max = g.range, si.page = uint32_t(g.page), si.pos = g.position;
    // While this is set OnScroll returns at once, so a callback caused by updating the bar cannot
    // scroll the strip again.
    settingBar_ = true;
    bar_->setScrollInfo(si);
    settingBar_ = false;
  }
  PlaceBar();
}

// range_ is treated as the last pixel of the strip, counted from 0: 999 with a height of 400
// allows positions up to 600. It is never below 0, which std::clamp in ScrollTo relies on.
int32_t CZelThumbCtrl::MaxPosition() const { return std::max(0, range_ - height() + 1); }

// Brings the bar and topIndex_ into line with position_, so it has to follow a change of the
// position. With rows of 100 and 3 columns, position 250 gives 250 / 100 * 3 + 1 = page 7.
void CZelThumbCtrl::SetBarPosition() {
  if (barShown_) {
    settingBar_ = true;
    bar_->setScrollPos(position_);
    settingBar_ = false;
  }
  const int32_t ch = std::max(CellHeight(), 1);
  topIndex_ = position_ < ch ? 1 : position_ / ch * columns_ + 1;
}

void CZelThumbCtrl::ScrollTo(int32_t position) {
  position_ = std::clamp(position, 0, MaxPosition());
  SetBarPosition();
  repaint();
}

void CZelThumbCtrl::OnScroll(int code, int32_t track) {
  // The position set here is no request of the user's.
  if (settingBar_) return;
  if (code == ui::sb::ThumbTrack) {
    // Dragging the thumb shows placeholders only.
    tracking_ = true;
    showImages_ = 0;
    ScrollTo(track);
    return;
  }
  // Any code other than thumb tracking ends the placeholder display and brings back the configured
  // setting.
  const bool wasTracking = tracking_;
  tracking_ = false;
  showImages_ = showImagesConfigured_;
  switch (code) {
    case ui::sb::LineUp: ScrollTo(position_ - CellHeight()); return;
    case ui::sb::LineDown: ScrollTo(position_ + CellHeight()); return;
    case ui::sb::PageUp: ScrollTo(position_ - height()); return;
    case ui::sb::PageDown: ScrollTo(position_ + height()); return;
    default:
      // A plain end of tracking does not move the strip, so the placeholders have to be replaced
      // by an extra repaint.
      if (wasTracking) repaint();
      return;
  }
}

// The rectangle is empty for a page before the first shown row, past the last page or below the
// window. Its top may be negative in a partly scrolled first row. With topIndex_ 7, 3 columns,
// rows of 100 and position 250, page 11 is 4 cells on: column 1, row 1, top -50 + 100 = 50.
RECT CZelThumbCtrl::CellOfPage(int32_t page) const {
  const int32_t k = page - topIndex_;
  if (!image_ || topIndex_ < 1 || k < 0 || page > PageCount()) return RECT{};
  const int32_t ch = std::max(CellHeight(), 1);
  const RECT r = sized(k % columns_ * CellWidth(), -(position_ % ch) + k / columns_ * ch, CellWidth(), ch);
  if (r.top >= height() || r.left >= ClientWidth()) return RECT{};
  return r;
}

bool CZelThumbCtrl::PageLoaded(int32_t page) const {
  const ThumbnailLibrary& t = thumbnailLibrary();
  return t.isLoaded && t.isLoaded(image_, page) != 0;
}

// The library's functions are optional here. Without its own test for thumbnails, a loaded page is
// taken to have one.
bool CZelThumbCtrl::ThumbMade(int32_t page) const {
  const ThumbnailLibrary& t = thumbnailLibrary();
  return t.isThumbLoaded ? t.isThumbLoaded(image_, page) != 0 : PageLoaded(page);
}

// The grid itself waits for the next Paint, so a run of size changes costs one layout per
// painting.
void CZelThumbCtrl::resizeEvent(QResizeEvent*) {
  layoutDirty_ = true;
  PlaceBar();
}

void CZelThumbCtrl::paintEvent(QPaintEvent*) {
  if (drawEnabled_) Paint();
  const gfx::Surface& shown = Picture();
  if (!shown.valid()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, ui::memoryImage(shown));
}

int CZelThumbCtrl::EnableDraw(bool on) {
  if (on) {
    drawEnabled_ = true;
    frozen_ = gfx::Surface();
    update();
  } else if (drawEnabled_) {
    // The last picture is copied on the first switch-off only; a repeated call finds drawEnabled_
    // already false and keeps that copy.
    frozen_ = copySurface(surface_);
    drawEnabled_ = false;
  }
  return 0;
}

void CZelThumbCtrl::Paint() {
  // The first pass over a new document draws only the background: the page
  // view beside it paints first, and the cells follow in the next turn of
  // the event loop (their thumbnails and their numbers, whose text library
  // loads at its first use).
  const bool cellsNow = !thumbsAfterFirstPaint_;
  if (thumbsAfterFirstPaint_) {
    thumbsAfterFirstPaint_ = false;
    // Giving the control as the timer's context means the call is dropped if the control is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { update(); });
  }
  // The stored page is cleared as it is used. This can work only now that thumbsAfterFirstPaint_
  // is false, as ScrollPageIntoView would otherwise just store the page again.
  if (cellsNow && pageIntoView_) ScrollPageIntoView(std::exchange(pageIntoView_, 0));
  if (cellsNow && layoutDirty_) LayOut();
  // Read after LayOut, which may have shown or hidden the bar and so changed the width.
  const int32_t w = ClientWidth(), h = height();
  if (w <= 0 || h <= 0) return;
  if (!fitSurface(surface_, w, h)) return;
  gfx::DeviceContext dc(surface_);
  dc.fillRect({0, 0, w, h}, gfx::Brush::solid(thumbRgb(colours_[zelthumbcolour::Background])));
  const int32_t count = PageCount();
  if (!cellsNow || !image_ || count <= 0) return;
  dc.setFont(gfx::fonts::fromLogFont(FontOrDefault()));
  const int32_t ch = std::max(CellHeight(), 1);
  for (int32_t p = std::max(topIndex_, 1); p <= count; ++p) {
    // Pages run row by row, so the first one that starts below the window ends the loop.
    if (-(position_ % ch) + (p - topIndex_) / columns_ * ch >= h) break;
    const RECT cell = CellOfPage(p);
    if (!emptyRect(cell)) DrawCell(dc, p, cell);
  }
  // The frames of a corner drag and of a size drag.
  const uint32_t ink = colours_[zelthumbcolour::VisibleArea];
  // These frames are combined with the pixels under them, so they come after all cells. The second
  // frame, one pixel further in, makes the line two pixels thick.
  if (zone_ >= 2) {
    notXorFrame(surface_, dragFrame_, ink);
    notXorFrame(surface_, deflateRect(dragFrame_, 1), ink);
  }
  if (sizeDrag_) {
    notXorFrame(surface_, sizeFrame_, ink);
    notXorFrame(surface_, deflateRect(sizeFrame_, 1), ink);
  }
}

bool CZelThumbCtrl::DrawCell(gfx::DeviceContext& dc, int32_t p, const RECT& r) {
  const ThumbnailLibrary& t = thumbnailLibrary();
  dc.fillRect({r.left, r.top, r.right, r.bottom}, gfx::Brush::solid(thumbRgb(colours_[zelthumbcolour::Background])));
  const RECT box = sized(r.left + kCellMargin, r.top + kCellMargin, thumbWidth_, thumbHeight_);
  const bool loaded = PageLoaded(p);
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  // With pictures switched off, only loaded pages are asked for their bitmap, and then just for
  // its size. The others get a placeholder without starting a load.
  if (t.thumb && (loaded || showImages_)) {
    if (t.thumb(image_, p, &info, &bits, nullptr) != 0 || !info) {
      // The header is the caller's to free, also when the call failed but still returned one.
      if (info) iiGlobalFree(info);
      info = nullptr;
    }
  }
  // A bitmap stored from the top down has a negative height.
  const int32_t bw = info ? info->biWidth : 0, bh = info ? std::abs(info->biHeight) : 0;
  const RECT pic = pictureRect(box, bw, bh);
  const RECT client{0, 0, surface_.width(), surface_.height()};
  const bool shown = info && showImages_;
  if (!emptyRect(intersect(pic, client))) {
    if (shown) {
      paintDib(surface_, client, info, bits, RECT{0, 0, bw, bh}, pic);
      if (antOnThumbs_ && antMode_) DrawAnnotations(dc, p, pic, bw);
    } else {
      // The placeholder is a white box with the page number in its middle.
      dc.setPen(gfx::Pen{});
      dc.setBrush(gfx::Brush::solid(gfx::Rgb{255, 255, 255}));
      dc.rectangle({pic.left, pic.top, pic.right, pic.bottom});
      const std::string n = std::to_string(p);
      const gfx::Size e = dc.textExtent(n);
      dc.setBackgroundMode(gfx::BackgroundMode::Transparent);
      dc.setTextColour(gfx::Rgb{0, 0, 0});
      dc.textOut((pic.left + pic.right - e.width) / 2, (pic.top + pic.bottom - e.height) / 2, n);
    }
  }
  if (info) {
    iiGlobalFree(info);
    // The current page stays mapped, while the others are released as soon as they are drawn.
    if (p != currentPage_ && t.unmap) t.unmap(image_, p);
  }
  // The number under the box, on a field of its own for the current page.
  const int32_t numberTop = r.top + kCellMargin + thumbHeight_;
  if (p == currentPage_) {
    const RECT field{r.left + 8, numberTop + 2, r.right - 8, numberTop + 2 + NumberHeight() + 4};
    dc.fillRect({field.left, field.top, field.right, field.bottom},
                gfx::Brush::solid(thumbRgb(colours_[zelthumbcolour::NumberBack])));
    frameRect(dc, field, colours_[zelthumbcolour::NumberFrame]);
  }
  const std::string number = " " + std::to_string(p) + " ";
  const gfx::Size e = dc.textExtent(number);
  dc.setBackgroundMode(gfx::BackgroundMode::Transparent);
  dc.setTextColour(gfx::Rgb{0, 0, 0});
  dc.textOut((r.left + r.right - e.width) / 2, numberTop + 4, number);
  frameRect(dc, RECT{pic.left - 1, pic.top - 1, pic.right + 1, pic.bottom + 1}, colours_[zelthumbcolour::ImageFrame]);
  const std::vector<int32_t> s = selected();
  if (std::find(s.begin(), s.end(), p) != s.end()) {
    // The marks are nested so that both can show on one cell: the selection 3 and 4 pixels in from
    // the edge, the current page 2 pixels in.
    frameRect(dc, deflateRect(r, 3), colours_[zelthumbcolour::Selected]);
    frameRect(dc, deflateRect(r, 4), colours_[zelthumbcolour::Selected]);
  }
  if (p == currentPage_) {
    const RECT c = deflateRect(r, 2);
    frameRect(dc, c, colours_[zelthumbcolour::Current]);
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, thumbRgb(colours_[zelthumbcolour::Current])});
    // The stepped line marks off the corner where the thumbnail size can be dragged, the same
    // square that InSizeCorner tests.
    const gfx::Point step[] = {{c.right - 1, c.bottom - 8}, {c.right - 4, c.bottom - 8}, {c.right - 4, c.bottom - 4},
                               {c.right - 8, c.bottom - 4}, {c.right - 8, c.bottom - 1}};
    dc.polyline(step);
  }
  // The drop mark of a page drag.
  if (dragState_ == 2 && pageMoves_) {
    const int32_t count = PageCount();
    // With the pointer over no page, the mark goes to the last one.
    const int32_t markPage = hoverPage_ > 0 && hoverPage_ <= count ? hoverPage_ : count;
    const bool ctrl = pressKeys_ & Qt::ControlModifier;
    // A move to the page's own place does nothing and gets no mark, but a copy there is possible
    // and does.
    const bool ownPlace = markPage == pressedPage_ || dropPosition_ == pressedPage_ || dropPosition_ == pressedPage_ + 1;
    if (p == markPage && (ctrl || !ownPlace)) {
      const gfx::Brush b = gfx::Brush::solid(thumbRgb(colours_[zelthumbcolour::DropMark]));
      // Position 5 with the pointer on page 4 marks that page's far edge, position 4 its near
      // edge. The bar is upright in a grid and level in a single column.
      const bool after = p < dropPosition_;
      if (columns_ > 1) {
        const int32_t x = after ? r.right - 3 : r.left;
        dc.fillRect({x, r.top, x + 3, r.bottom}, b);
      } else {
        const int32_t y = after ? r.bottom - 3 : r.top;
        dc.fillRect({r.left, y, r.right, y + 3}, b);
      }
    }
  }
  // Drawn last so that nothing in the cell covers the frame.
  if (p == currentPage_ && loaded) DrawVisibleArea(pic);
  return info != nullptr;
}

void CZelThumbCtrl::DrawAnnotations(gfx::DeviceContext& dc, int32_t p, const RECT& image, int32_t bitmapWidth) {
  const ThumbnailLibrary& t = thumbnailLibrary();
  const PageLibrary& lib = pageLibrary();
  if (!t.antInfo || !t.drawAnnotation) return;
  int32_t w = 0, h = 0, xd = 0, yd = 0;
  if (lib.pageInfo(image_, p, displayMode_, nullptr, &w, &h, &xd, &yd, nullptr, nullptr) || w <= 0 || h <= 0) return;
  // The library's current page is switched while the annotations are drawn and put back at the
  // end. A return added in between would leave the library on the wrong page.
  uint32_t old = 0;
  lib.currentPage(image_, &old);
  lib.setCurrentPage(image_, uint32_t(p));
  const int32_t bh = int32_t(int64_t(bitmapWidth) * h / w);
  // The scale is in ten-thousandths, so a bitmap 85 wide for a page 1700 wide gives 500. The
  // products are formed in 64 bits to keep them from overflowing.
  const uint32_t zoom = uint32_t(yd <= xd ? int64_t(bitmapWidth) * 10000 / w : int64_t(bh) * 10000 / h);
  const RECT client{0, 0, surface_.width(), surface_.height()};
  RECT clip = intersect(image, client);
  ZelAntInfo* ant = nullptr;
  if (t.antInfo(image_, p, &ant) == 0 && ant)
    t.drawAnnotation(&dc, ant, &image, &client, &clip, uint32_t(xd), uint32_t(yd), w, h, zoom, 1);
  ZelAntInfo *header = nullptr, *footer = nullptr;
  if (t.cmnAntInfo && t.cmnAntInfo(image_, &header, &footer) == 0) {
    if (header) t.drawAnnotation(&dc, header, &image, &client, &clip, uint32_t(xd), uint32_t(yd), w, h, zoom, 1);
    if (footer) t.drawAnnotation(&dc, footer, &image, &client, &clip, uint32_t(xd), uint32_t(yd), w, h, zoom, 1);
  }
  lib.setCurrentPage(image_, old);
}

// Finds the scale from page units to thumbnail pixels in ten-thousandths. The size is that of
// currentPage_, so image has to be that page's picture. When false is returned, fx and fy are
// unchanged.
bool CZelThumbCtrl::Factors(const RECT& image, int32_t& fx, int32_t& fy) const {
  int32_t w = 0, h = 0, xd = 0, yd = 0;
  if (pageLibrary().pageInfo(image_, currentPage_, displayMode_, nullptr, &w, &h, &xd, &yd, nullptr, nullptr) ||
      w <= 0 || h <= 0)
    return false;
  int64_t x = int64_t(rectWidth(image)) * 10000 / w, y = int64_t(rectHeight(image)) * 10000 / h;
  // Unequal resolutions are evened out to the finer one. For a page of 1600 by 1100 with xd 200
  // and yd 100, shown as 80 by 110, x is 500 and y is 1000 * 100 / 200 = 500.
  if (xd > 0 && yd > 0 && yd < xd) y = y * yd / xd;
  if (xd > 0 && yd > 0 && yd > xd) x = x * xd / yd;
  // A factor of 0 would divide by zero on the way back.
  fx = x > 0 ? clamp32(x) : 1;
  fy = y > 0 ? clamp32(y) : 1;
  return true;
}

// The box must be the one DrawCell uses, or clicks would miss the drawn picture. The bitmap is
// fetched only for its proportions and its header is freed again.
RECT CZelThumbCtrl::ImageRectOf(int32_t page, const RECT& cell) const {
  const RECT box = sized(cell.left + kCellMargin, cell.top + kCellMargin, thumbWidth_, thumbHeight_);
  const ThumbnailLibrary& t = thumbnailLibrary();
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  int32_t bw = 0, bh = 0;
  if (t.thumb && t.thumb(image_, page, &info, &bits, nullptr) == 0 && info) bw = info->biWidth, bh = std::abs(info->biHeight);
  if (info) iiGlobalFree(info);
  return pictureRect(box, bw, bh);
}

RECT CZelThumbCtrl::CurrentImageRect() const {
  // Checking ThumbMade first keeps a mere mouse move, which gets here through VisibleZone, from
  // asking for a thumbnail that does not exist yet.
  if (!image_ || !currentPage_ || !ThumbMade(currentPage_)) return RECT{};
  const RECT cell = CellOfPage(currentPage_);
  return emptyRect(cell) ? RECT{} : ImageRectOf(currentPage_, cell);
}

RECT CZelThumbCtrl::VisibleAreaRect() const {
  const RECT image = CurrentImageRect();
  int32_t fx = 1, fy = 1;
  if (emptyRect(image) || !Factors(image, fx, fy)) return RECT{};
  RECT v{image.left + zoomed(visible_.left, fx), image.top + zoomed(visible_.top, fy),
         image.left + zoomed(visible_.right, fx), image.top + zoomed(visible_.bottom, fy)};
  // At least 3 pixels each way keep a small area visible and possible to grab: 4 units at factor
  // 500 would round to nothing. The cut with the picture comes last, so it may be narrower at the
  // edge.
  v.right = std::max(v.right, v.left + 3);
  v.bottom = std::max(v.bottom, v.top + 3);
  return intersect(v, image);
}

// Works from VisibleAreaRect and not from the rectangle passed in, so the frame is drawn exactly
// where VisibleZone looks for it.
void CZelThumbCtrl::DrawVisibleArea(const RECT&) {
  const RECT v = VisibleAreaRect();
  if (emptyRect(v)) return;
  notXorFrame(surface_, v, colours_[zelthumbcolour::VisibleArea]);
  notXorFrame(surface_, deflateRect(v, 1), colours_[zelthumbcolour::VisibleArea]);
}

// Builds a new list that the control does not keep, so disposing of it falls to the caller. The
// result is null without a selection or an image. Pages the library cannot deliver are left out,
// so the list can be shorter than the selection.
ZelIdxInfo* CZelThumbCtrl::SelectedPages() const {
  const std::vector<int32_t> s = selected();
  if (s.empty() || !image_) return nullptr;
  ZelIdxInfo* list = nullptr;
  if (ZelILCreatePageImgIdx(&list) || !list) return nullptr;
  for (int32_t p : s) {
    ZelPageImg* page = nullptr;
    if (pageLibrary().getPage(image_, p, &page, nullptr) == 0 && page) ZelILAddPageImgToIdx(list, page);
  }
  return list;
}

// The current page stays as it is, and an empty document leaves an empty selection.
void CZelThumbCtrl::SelectAll() {
  std::vector<int32_t> all;
  for (int32_t p = 1; p <= PageCount(); ++p) all.push_back(p);
  Select(all);
  update();
}

void CZelThumbCtrl::CancelSelection() {
  // A selection of one page or none is left alone, even if that page is not the current one.
  if (selected().size() < 2) return;
  Select(currentPage_ ? std::vector<int32_t>{currentPage_} : std::vector<int32_t>{});
  update();
}

void CZelThumbCtrl::ShowCursor(int n) {
  const auto at = std::find(std::begin(kThumbCursors), std::end(kThumbCursors), n);
  // Mouse moves ask for a cursor again and again, so a repeated number returns early.
  if (at == std::end(kThumbCursors) || cursorShown_ == n) return;
  // The viewer's table makes a cursor when it is first asked for.
  if (const QCursor* c = CZelMainApp::GetCursorHandle(n)) setCursor(*c);
  cursorShown_ = n;
}

}  // namespace zelmain
