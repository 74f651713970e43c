// The page window of one document.
#include "protocol/page_window.h"

#include <plat/export.h>
#include <plat/message.h>
#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelcmn/dde.h>
#include <zelcmn/page_windows.h>

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cstdio>
#include <cstdlib>

#include "protocol/page_card.h"
#include "protocol/viewer_protocol.h"

namespace zel::pagewnd {

namespace {

// The most pages a document of the library holds: a larger count from a
// viewer is refused.
constexpr uint32_t kMostPages = 100000;
constexpr QRgb kActiveFace = 0xFFE6D8AD, kActiveTitle = 0xFFED9564;

// The right and bottom edges passed in are exclusive, while a QRect made from two points includes
// both, so one is taken off each. For example qrect(4, 25, 112, 125) covers x 4 to 111 and is 108
// wide, and its right() is 111. That is why layout() adds 1 to right() and bottom() wherever it
// continues from an edge.
QRect qrect(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

}  // namespace

// Lengths are bytes, not characters. A title under 50 bytes gets 45 blanks after it, so "abc"
// becomes 48 bytes long; one of 50 bytes or more stays as cut.
std::string titleText(const std::string& title) {
  std::string text(plat::text::cutAtBoundary(title, kTextBuffer - 1));
  if (text.size() < 50) text += std::string(45, ' ');
  return text;
}

std::string tipText(const std::string& keyword, const std::string& title, const std::string& document) {
  std::string text = keyword.empty() ? title : keyword + " - " + title;
  // With a keyword the separator alone brings the text to 3 bytes, so the document is appended
  // only when the keyword is empty and the title has at most 2 bytes. With both empty the tip is
  // the document's text.
  if (text.size() < 3) text += document;
  return std::string(plat::text::cutAtBoundary(text, kTextBuffer - 1));
}

PageNoEdit::PageNoEdit(QWidget* parent, HWND parentHandle) : QLineEdit(parent), parent_(parentHandle) {
  // The pattern also accepts an empty field, so goToTypedPage() has to cope with no digits at all.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  setFrame(false);
  setAlignment(Qt::AlignCenter);
}

// Enter is sent, not posted, so the page has been turned by goToTypedPage() when this call goes
// on. The key stops here and QLineEdit never sees it; all other keys take the normal path.
void PageNoEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    plat::message::sendMessage(parent_, kFieldBase + 1, 0, 0);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void PageNoEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // EN_SETFOCUS: the page window tells its owner, as for a click.
  plat::message::postMessage(parent_, kFieldBase - 1, 0, 0);
}

// Qt does not clear the background of an opaque widget, so paintEvent() must fill the whole area
// itself.
PageWindow::PageWindow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// The handler registered in create() captures this object, so the handle has to be detached before
// the object is gone.
PageWindow::~PageWindow() { plat::ui::detachWindowHandle(this); }

// The order of the steps matters: the handle comes first because the card and the page field
// report to it, and reposition() precedes layout(), which computes from rect_. On false the object
// is left half built, and the caller has to delete it.
bool PageWindow::create(HWND owner, const std::string& service, const RECT& rect, bool bar, uint32_t base) {
  bar_ = bar;
  base_ = base ? base : kPageBase;
  self_ = plat::ui::attachWindowHandle(this, "ZelDdePageWnd",
                                       [this](HWND, uint32_t m, uint64_t w, int64_t l) { return proc(m, w, l); });
  if (!self_) return false;
  plat::message::setWindowText(self_, "ZelDdePage Ctrl");
  owner_ = owner;
  RECT r = rect;
  // A tile has a fixed size: only the left and top of the given rectangle count. A bar keeps the
  // rectangle as it is.
  if (!bar_) {
    r.right = r.left + kTileWidth;
    r.bottom = r.top + kTileHeight;
  }
  reposition(r);
  service_ = service;
  QFont font = this->font();
  font.setPointSize(10);
  setFont(font);
  const Layout l = layout();
  card_ = new PageCard(this);
  if (!card_->create(self_, {l.card.left(), l.card.top(), l.card.right() + 1, l.card.bottom() + 1}, kCardBase)) {
    return false;
  }
  titleField_ = new QLabel(this);
  titleField_->setObjectName(QString::number(kTitleId));
  titleField_->setGeometry(l.title);
  titleField_->setTextFormat(Qt::PlainText);
  field_ = new PageNoEdit(this, self_);
  field_->setObjectName(QString::number(kFieldId));
  field_->setGeometry(l.field);
  field_->setEnabled(false);
  previous_ = new QPushButton("<<", this);
  next_ = new QPushButton(">>", this);
  previous_->setObjectName(QString::number(kPreviousId));
  next_->setObjectName(QString::number(kNextId));
  previous_->setGeometry(l.previous);
  next_->setGeometry(l.next);
  // Buttons and field stay disabled until loadDocument() has a page count and updateControls()
  // decides on them.
  for (QPushButton* b : {previous_, next_}) b->setEnabled(false);
  // Past the last page the target is empty: turnTo() then leaves the page alone but still notifies
  // the owner. The previous button works the same way before page 1.
  connect(next_, &QPushButton::clicked, this, [this] {
    if (jumpMode_) turnTo(jump_.nextTarget(int32_t(current_), int32_t(pageCount_)));
    else turnTo(current_ < pageCount_ ? std::optional<int32_t>(int32_t(current_ + 1)) : std::nullopt);
  });
  connect(previous_, &QPushButton::clicked, this, [this] {
    if (jumpMode_) turnTo(jump_.previousTarget(int32_t(current_)));
    else turnTo(current_ > 1 ? std::optional<int32_t>(int32_t(current_ - 1)) : std::nullopt);
  });
  show();
  return true;
}

PageWindow::Layout PageWindow::layout() const {
  const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
  Layout l;
  // The tile is laid out from the top down, with the field filling the gap between the buttons. At
  // width 116 the previous button covers x 4 to 26, the next button 89 to 111 and the field 29 to
  // 86.
  if (!bar_) {
    l.card = qrect(4, 25, w - 4, 125);
    l.title = qrect(4, 3, w - 4, 21);
    l.previous = qrect(l.card.left(), 126, l.card.left() + 23, 149);
    l.next = qrect(l.card.right() + 1 - 23, l.previous.top(), l.card.right() + 1, l.previous.bottom() + 1);
    l.field = qrect(l.previous.right() + 1 + 2, l.previous.top() + 2, l.next.left() - 2, l.previous.top() + 21);
    return l;
  }
  // The bar puts a square card at the left and shares the spare height out in thirds. At height 60
  // the card ends at x 57, the title starts at x 63 and y (60 - 36) / 3 = 8, and the buttons start
  // at y 26 + (60 - 48) / 3 = 30.
  l.card = qrect(1, 1, h - 2, h - 2);
  const int titleTop = (h - 36) / 3;
  l.title = qrect(l.card.right() + 1 + 5, titleTop, w - 5, titleTop + 18);
  const int top = l.title.bottom() + 1 + (h - 48) / 3;
  l.previous = qrect(l.card.right() + 1 + 5, top, l.card.right() + 1 + 5 + 23, top + 23);
  l.field = qrect(l.previous.right() + 1 + 3, top + 3, l.previous.right() + 1 + 3 + 40, top + 21);
  l.next = qrect(l.field.right() + 1 + 3, top, l.field.right() + 1 + 3 + 23, top + 23);
  return l;
}

void PageWindow::reposition(const RECT& rect) {
  rect_ = rect;
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  update();
}

int32_t PageWindow::ask(uint32_t message, uint64_t wParam, int64_t lParam) {
  return int32_t(protocol::relay(owner_, message, wParam, lParam));
}

// The viewer writes its count through the address of a local variable, which works because the
// message is sent and not posted. The caller's count is 0 after a failure or a refused reply. A
// null text sends wParam 0, as kGetPageCount needs no document.
int32_t PageWindow::askCount(uint32_t message, const std::string* text, uint32_t& count) {
  count = 0;
  uint32_t answer = 0;
  if (int32_t r = ask(message, text ? uint64_t(uintptr_t(text->c_str())) : 0, int64_t(uintptr_t(&answer)))) return r;
  if (answer > kMostPages) return ZEL_PAGE_BAD_REPLY;
  count = answer;
  return 0;
}

// A failed question counts as "not shown", so callers then open the document again. Paths are
// compared without regard to case.
bool PageWindow::isShownInViewer() {
  if (!loaded_) return false;
  char path[protocol::kPathReply] = {};
  if (ask(protocol::kGetImagePath, 0, int64_t(uintptr_t(path))) != 0) return false;
  // A reply that fills the buffer is cut: it names another document.
  const std::string_view shown = plat::text::terminatedText(path, sizeof path);
  return shown.size() < sizeof path && plat::text::iequals(shown, document_);
}

// Another document may have taken this one's place in the viewer, and the file may have fewer
// pages than before. A window on page 9 whose document comes back with 5 pages moves to page 5.
int32_t PageWindow::reopenDocument() {
  uint32_t count = 0;
  if (int32_t r = askCount(protocol::kOpenImage, &document_, count)) return r;
  if (count < current_) current_ = count;
  pageCount_ = count;
  return 0;
}

// An active window works on the viewer's shown document, an inactive one on the temporary
// document, by DDE or by message. The members change only after a count has arrived, so a failed
// opening keeps the previous document and page.
int32_t PageWindow::loadDocument(const std::string& text) {
  uint32_t count = 0;
  if (active_) {
    char path[protocol::kPathReply] = {};
    if (int32_t r = ask(protocol::kGetImagePath, 0, int64_t(uintptr_t(path)))) return r;
    const std::string_view shown = plat::text::terminatedText(path, sizeof path);
    const bool same = shown.size() < sizeof path && plat::text::iequals(shown, text);
    // A document already on show is only asked for its page count. Opening it again would put the
    // viewer back on page 1, as ViewerDocuments::open() does.
    if (int32_t r = same ? askCount(protocol::kGetPageCount, nullptr, count) : askCount(protocol::kOpenImage, &text, count))
      return r;
  } else if (dde_) {
    if (int32_t r = ZelDdeOpenTmpImage(service_.c_str(), text.c_str(), &count)) return r;
    // The DDE client does not pass through askCount(), so the limit is applied here as well.
    if (count > kMostPages) return ZEL_PAGE_BAD_REPLY;
  } else if (int32_t r = askCount(protocol::kOpenTmpImage, &text, count)) {
    return r;
  }
  // These members must be set before refreshThumbnail(), which asks by document_ and current_.
  loaded_ = true;
  document_ = text;
  pageCount_ = count;
  current_ = 1;
  if (int32_t r = refreshThumbnail()) return r;
  updateControls();
  update();
  return 0;
}

// An inactive window returns success without a message, so turnTo() can move its page while the
// viewer's shown page stays put.
int32_t PageWindow::showCurrentPage() {
  if (!active_) return 0;
  if (!isShownInViewer()) reopenDocument();
  return ask(protocol::kSetCurrentPage, 0, current_);
}

int32_t PageWindow::refreshThumbnail() {
  // This comes before the test of showThumbnail_, so an active window brings its document back to
  // the viewer even when the card shows only a number.
  if (active_ && !isShownInViewer()) {
    if (int32_t r = reopenDocument()) return r;
    showCurrentPage();
  }
  if (!showThumbnail_) return 0;
  void* block = nullptr;
  if (active_) {
    if (int32_t r = ask(protocol::kGetThumb, current_, int64_t(uintptr_t(&block)))) return r;
  } else if (dde_) {
    if (int32_t r = ZelDdeGetThumbDibFromTmp(service_.c_str(), document_.c_str(), int32_t(current_), &block)) return r;
  } else {
    uint32_t count = 0;
    // The viewer holds one temporary document, which another page window may have replaced since,
    // so it is named again before its thumbnail is requested. ViewerDocuments::openTemp() answers
    // at once when the text has not changed. The count is not used here.
    if (int32_t r = askCount(protocol::kOpenTmpImage, &document_, count)) return r;
    if (int32_t r = ask(protocol::kGetThumbTmp, current_, int64_t(uintptr_t(&block)))) return r;
  }
  // A block from the viewer is checked before the card takes it.
  if (block && protocol::checkedDibSize(block, iiGlobalSize(block)) == 0) {
    iiGlobalFree(block);
    block = nullptr;
  }
  // Without a usable block the thumbnail option switches itself off. updateControls() reads that
  // option to set the card's mode, so it has to run after this method.
  if (block) card_->setThumbnail(block);
  else showThumbnail_ = false;
  return 0;
}

void PageWindow::updateControls() {
  titleField_->setText(QString::fromStdString(titleText(title_)));
  if (pageCount_ <= 1) {
    for (QWidget* w : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_), static_cast<QWidget*>(field_)})
      w->setEnabled(false);
  } else if (jumpMode_) {
    const pagejump::JumpList::Buttons b = jump_.buttonStates(int32_t(current_));
    previous_->setEnabled(b.previous);
    next_->setEnabled(b.next);
    // In jump mode the field is read-only but still enabled, so it can take the focus and report
    // it to the owner.
    field_->setEnabled(true);
    field_->setReadOnly(true);
  } else {
    next_->setEnabled(current_ < pageCount_);
    previous_->setEnabled(current_ > 1);
    field_->setEnabled(true);
    field_->setReadOnly(false);
  }
  // Writing the number back also discards whatever was typed but not entered.
  field_->setText(QString::number(current_));
  card_->setPageNumber(int32_t(current_));
  // The card tells apart one page, two pages, and three or more: 2 pages give kCardTwo, 12 give
  // kCardThree.
  const uint32_t frames = pageCount_ > 2 ? kCardThree : pageCount_ == 2 ? kCardTwo : kCardOne;
  card_->setMode(frames | (showThumbnail_ ? kCardImage : kCardNumber));
  setToolTip(QString::fromStdString(tipText(keyword_, title_, document_)));
  char pages[48];
  std::snprintf(pages, sizeof pages, "%ld / %ld", long(current_), long(pageCount_));
  field_->setToolTip(pages);
}

// Only the flag and the colours change here. The flag also decides which of the viewer's documents
// later loads and thumbnails use.
void PageWindow::setActive(bool on) {
  active_ = on;
  QPalette p = titleField_->palette();
  titleField_->setAutoFillBackground(on);
  p.setColor(QPalette::Window, QColor(kActiveTitle));
  titleField_->setPalette(p);
  update();
}

// The new page is set first because showCurrentPage() sends current_; if the viewer refuses it,
// the old page returns and the display stays as it was. The owner is notified in every case, even
// without a target.
void PageWindow::turnTo(std::optional<int32_t> target) {
  if (target) {
    const uint32_t old = current_;
    current_ = uint32_t(*target);
    if (showCurrentPage() != 0) {
      current_ = old;
    } else {
      refreshThumbnail();
      updateControls();
    }
  }
  notify(2, true);
}

void PageWindow::goToTypedPage() {
  const std::string typed = field_->text().left(99).toStdString();
  // An empty field gives 0, and a number too large for long gives its maximum; both fall outside 1
  // to pageCount_ and end in the beep with the current page written back.
  const long n = std::strtol(typed.c_str(), nullptr, 10);
  if (n >= 1 && n <= long(pageCount_)) {
    const uint32_t old = current_;
    current_ = uint32_t(n);
    if (showCurrentPage() != 0) current_ = old;
    refreshThumbnail();
    // This runs after a refused page too, and puts the old number back into the field.
    updateControls();
    return;
  }
  plat::ui::messageBeep();
  field_->setText(QString::number(current_));
}

void PageWindow::popupMenu() {
  const int chosen = plat::ui::trackPopupMenu(
      this, {{.command = kCmdThumbnails, .text = "ｻﾑﾈｲﾙ表示(&T)", .enabled = loaded_, .checked = showThumbnail_},
             {.command = kCmdJumpMode,
              .text = "検索ﾍﾟｰｼﾞｼﾞｬﾝﾌﾟ(&J)",
              .enabled = loaded_ && jump_.count() >= 1,
              .checked = jumpMode_}});
  if (chosen == kCmdThumbnails) {
    showThumbnail_ = !showThumbnail_;
    if (loaded_) {
      // The refresh may clear the option just switched on when the viewer has no thumbnail to
      // give.
      refreshThumbnail();
      updateControls();
    }
  } else if (chosen == kCmdJumpMode) {
    jumpMode_ = !jumpMode_;
    updateControls();
  }
}

// A sent notification returns after the owner has handled it, a posted one waits in the queue
// until the current event is done. With the default base 11024, offset 2 arrives as 11026.
void PageWindow::notify(uint32_t offset, bool post) {
  const int64_t self = int64_t(uintptr_t(this));
  if (post) plat::message::postMessage(owner_, base_ + offset, 0, self);
  else plat::message::sendMessage(owner_, base_ + offset, 0, self);
}

// Card messages keep their offset on the way to the owner: kCardBase + 3 becomes base_ + 3.
int64_t PageWindow::proc(uint32_t message, uint64_t, int64_t) {
  switch (message) {
    case kCardBase + 2:
    case kCardBase + 3:
    case kCardBase + 5: notify(message - kCardBase, false); return 0;
    case kCardBase + 4:
      // The owner is told first and synchronously, so it has reacted to the click before the menu
      // opens.
      notify(4, false);
      popupMenu();
      return 0;
    case kFieldBase - 1: notify(2, true); return 0;  // the field got the focus
    case kFieldBase + 1: goToTypedPage(); return 0;
    default: return 0;
  }
}

void PageWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Layout l = layout();
  p.fillRect(rect(), QColor(active_ ? kActiveFace : kButtonFace));
  if (!bar_) {
    p.setPen(QColor(kDarkShadow));
    // drawRect() with a thin pen reaches one pixel beyond the rectangle's right and bottom, so
    // moving only the left and top by 1 puts the frame just outside the child on all four sides.
    for (const QRect& r : {l.card, l.title, l.field}) p.drawRect(r.adjusted(-1, -1, 0, 0));
    p.drawRect(QRect(l.previous.topLeft() - QPoint(1, 1), l.next.bottomRight()));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  } else {
    // Dark lines at the top and left and white ones at the bottom and right make the field look
    // sunken.
    const QRect edge = l.field.adjusted(-2, -2, 1, 1);
    p.setPen(QColor(kDarkShadow));
    p.drawLine(edge.topLeft(), edge.topRight());
    p.drawLine(edge.topLeft(), edge.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(edge.bottomLeft(), edge.bottomRight());
    p.drawLine(edge.topRight(), edge.bottomRight());
  }
}

void PageWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) notify(2, false);
  // A right click beside the card only notifies the owner; the menu belongs to clicks on the card,
  // handled in proc().
  if (e->button() == Qt::RightButton) notify(4, false);
  QWidget::mousePressEvent(e);
}

void PageWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) notify(3, false);
  if (e->button() == Qt::RightButton) notify(5, false);
  QWidget::mouseReleaseEvent(e);
}

}  // namespace zel::pagewnd

using zel::pagewnd::PageWindow;

NV_ENTRY int32_t ZelGuiCreateDdePageWnd(ZelDdePageWnd** out, HWND owner, const char* service, const RECT* rect,
                                        int32_t bar, uint32_t messageBase) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_NO_WINDOW), [&]() -> int32_t {
    if (!out) return ZEL_PAGE_NO_WINDOW;
    *out = nullptr;
    QWidget* parent = plat::ui::widgetOf(owner);
    if (!parent || !rect) return ZEL_PAGE_NO_WINDOW;
    auto* w = new PageWindow(parent);
    if (!w->create(owner, service ? service : "", *rect, bar != 0, messageBase)) {
      // The parent widget would otherwise keep the half-built window as its child.
      delete w;
      return ZEL_PAGE_NO_WINDOW;
    }
    // Windows made through this entry read the temporary document by DDE whenever they are
    // inactive.
    w->setDdeMode(true);
    *out = w;
    return 0;
  });
}

NV_ENTRY HWND ZelGuiDpwGetWnd(ZelDdePageWnd* window) { return window ? window->handle() : 0; }

NV_ENTRY int32_t ZelGuiDpwLoadImage(ZelDdePageWnd* window, const char* document) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_NO_WINDOW), [&]() -> int32_t {
    if (!window) return ZEL_PAGE_NO_WINDOW;
    return window->loadDocument(document ? document : "");
  });
}

NV_ENTRY int32_t ZelGuiDpwSetPageJumpList(ZelDdePageWnd* window, const char* jumpText) {
  return plat::guardedEntry(int32_t(0), [&]() -> int32_t {
    // Only the list changes here; the buttons follow it at the next updateControls() in jump mode.
    if (window) window->jumpList().setFromText(jumpText ? jumpText : "");
    return 0;
  });
}
