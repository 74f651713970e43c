// The plug-in bar window.  Buttons keep their places in band coordinates;
// the view is a window onto the band that scrolls 16 pixels a step.  The
// pointer is always read from the cursor, so that a host may forward
// button messages of its own while it drags documents over the bar.
#include "pluginbar/bar_window.h"

#include <plat/ui/window_handle.h>

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "config_reader.h"

namespace adjunct::pluginbar {

namespace {

namespace msg = plat::message;

// Serves as the margin on both sides: the band starts this far in and the view ends this far from
// the window's right edge, which leaves room for a 16 pixel scroll button at each end.
constexpr int32_t kBandLeft = 22;
constexpr int32_t kMinButtonWidth = 48;
constexpr int32_t kButtonExtraHeight = 37;
constexpr int32_t kScrollStep = 16;
constexpr int32_t kScrollWidth = 16;
constexpr int kScrollRepeatMs = 100;
// The Win32 values of the right button press and its key flag, passed to the owner unchanged
// instead of being counted from the bar's base message.
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint64_t kMkRButton = 0x0002;

PluginBarWindow* g_barWindow = nullptr;

// `changed` is set but never cleared here, so one flag can gather the result over many buttons and
// decide on a single repaint.
void setState(uint8_t& state, uint8_t to, bool& changed) {
  if (state != to) {
    state = to;
    changed = true;
  }
}

// Calls f(app, its button rectangle, n) for every shown application button;
// n counts the shown buttons from 0, as the owner's notices number them.
template <class Table, class F>
void forEachShownButton(Table& table, F f) {
  uint64_t n = 0;
  for (uint32_t i = 0; i < table.count; ++i) {
    auto& app = table.apps[i];
    if (app.hidden) continue;
    const auto& b = app.buttonRect;
    f(app, BarRect{b.left, b.top, b.right, b.bottom}, n++);
  }
}

}  // namespace

// Takes no lock, unlike the writes to the pointer; code on another thread should hold
// barWindowLock() and use barWindowLocked().
PluginBarWindow* barWindow() { return g_barWindow; }

std::mutex& barWindowLock() {
  static std::mutex lock;
  return lock;
}

// The caller must hold barWindowLock() for as long as it uses the pointer: the destructor needs
// the same lock to clear it, so the window can't finish ending in the meantime.
PluginBarWindow* barWindowLocked() { return g_barWindow; }

PluginBarWindow::PluginBarWindow(QWidget* parent, const std::string& configPath) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is down, and the raised look under a
  // hovering pointer would not appear.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAutoFillBackground(true);
  loadBarIcons(barState().icons);
  hwnd_ = plat::ui::attachWindowHandle(this, kPluginWindowClass,
                                       [this](HWND, uint32_t m, uint64_t w, int64_t l) { return onMessage(m, w, l); });
  std::string text;
  CommSubReadCfgValue("Plug-in window", "DustBoxBtnName", "Dust Box", text, configPath.c_str());
  dustCaption_ = text;
  CommSubReadCfgValue("Plug-in window", "PrintBtnName", "Print", text, configPath.c_str());
  printCaption_ = text;
  timer_ = new QTimer(this);
  timer_->setInterval(kScrollRepeatMs);
  connect(timer_, &QTimer::timeout, this, [this] { onTick(); });
  // The timer runs for the window's whole life; a tick does nothing unless a scroll button is held
  // down.
  timer_->start();
  {
    std::lock_guard<std::mutex> hold(barWindowLock());
    g_barWindow = this;
  }
  // In creating mode the layout neither fits the view to the window nor tells the owner; both
  // happen for later layouts.
  layOut(true);
  // Provisional scroll places until the first size.
  left_.rect = {band_.left - 20, band_.top, band_.left + 2, band_.bottom};
  right_.rect = {band_.right + 2, band_.top, band_.right + 20, band_.bottom};
}

PluginBarWindow::~PluginBarWindow() {
  // The handle's procedure is this window's: it ends while the window is
  // whole, and nothing posted to the bar reaches it afterwards.
  plat::ui::detachWindowHandle(this);
  // Unlike the bar it stands in for, the window's end posts no quit
  // message: that would end the host's own event loop.
  {
    std::lock_guard<std::mutex> hold(barWindowLock());
    if (g_barWindow == this) g_barWindow = nullptr;
  }
  BarState& bar = barState();
  // The shared handle is cleared only if it is still this window's, so one set for another bar in
  // the meantime is kept.
  if (bar.barWnd == hwnd_) bar.barWnd = 0;
}

// Two spaces on either side of the caption give the text its margin. A caption that measures 30
// pixels wide still gets 48, so starting at 22 it ends at 70; the height is the text's plus 37 for
// the picture and gaps.
void PluginBarWindow::measure(const std::string& caption, BarRect& rect, int32_t left) const {
  QFontMetrics fm(font());
  QSize size = fm.size(Qt::TextExpandTabs, QString::fromStdString("  " + caption + "  "));
  rect.left = left;
  rect.top = 0;
  rect.right = left + std::max(int32_t(size.width()), kMinButtonWidth);
  rect.bottom = size.height() + kButtonExtraHeight;
}

// Places the buttons side by side in band coordinates, which scrolling does not change. A dust box
// button 60 wide spans 22 to 82, a print button of 48 spans 82 to 130, and the first application
// starts at 130.
void PluginBarWindow::layOut(bool creating) {
  if (creating) {
    left_ = ScrollButton{};
    right_ = ScrollButton{};
    capture_ = false;
  }
  measure(dustCaption_, dust_.rect, kBandLeft);
  measure(printCaption_, print_.rect, dust_.rect.right);
  dust_.state = print_.state = 0;
  PluginTable& table = barState().table;
  int32_t right = print_.rect.right;
  int32_t bottom = std::max(dust_.rect.bottom, print_.rect.bottom);
  for (uint32_t i = 0; i < table.count; ++i) {
    PluginApplication& app = table.apps[i];
    BarRect r;
    if (app.hidden) {
      // A hidden application gets an empty rectangle at the current edge, so the next shown button
      // closes up to its neighbour.
      r = {right, 0, right, 0};
    } else {
      measure(app.name, r, right);
    }
    app.buttonRect = {r.left, r.top, r.right, r.bottom};
    right = r.right;
    bottom = std::max(bottom, r.bottom);
    if (creating) app.printStatus = 0;
    app.buttonState = 0;
  }
  band_ = {dust_.rect.left, dust_.rect.top, right, bottom};
  if (!creating) {
    // The view is fitted first, so the owner hears of the change when rectangles and scroll state
    // already agree.
    applySize();
    BarState& bar = barState();
    if (bar.ownerWnd) msg::sendMessage(bar.ownerWnd, bar.baseMsg + kNotifyListChanged, 0, 0);
  }
}

// `offset_` and `viewRight_` are the view's two ends, measured from the start of the band, and
// their difference is the visible width. A window 344 wide has a view of 300; with 500 of content
// it starts at 0 to 300 with the right scroll button shown.
void PluginBarWindow::applySize() {
  int32_t vLeft = band_.left;
  int32_t vRight = width() - kBandLeft;
  int32_t viewWidth = vRight - vLeft;
  int32_t content = band_.width();
  if (viewWidth >= content) {
    // When everything fits, scrolling is undone. If no scroll button was shown, the band is
    // already at its start and nothing has to change.
    if (left_.shown || right_.shown) {
      left_.shown = right_.shown = false;
      left_.state = right_.state = 0;
      offset_ = 0;
      viewRight_ = viewWidth;
    }
  } else if (!left_.shown && !right_.shown) {
    right_.shown = true;
    right_.state = 0;
    offset_ = 0;
    viewRight_ = viewWidth;
  } else if (viewRight_ - offset_ < viewWidth) {
    // The view has grown. As long as content remains to the right, its left edge stays put and the
    // right edge moves out.
    if (offset_ + viewWidth <= content) {
      viewRight_ = offset_ + viewWidth;
      right_.shown = true;
    } else {
      // Growing past the end would leave a blank gap, so the band is pulled right instead: with
      // content 320, offset 100 and a new width of 250, the view becomes 70 to 320 and the right
      // scroll button goes.
      offset_ = content - viewWidth;
      viewRight_ = content;
      if (right_.shown) right_.state = 0;
      right_.shown = false;
    }
  } else {
    // For a narrower view the left edge stays and the room is given up on the right.
    viewRight_ = offset_ + viewWidth;
    right_.shown = true;
  }
  // The scroll buttons lie just outside the view in window coordinates, so unlike the other
  // buttons they are tested and drawn without `offset_`.
  left_.rect = {vLeft - kScrollWidth, band_.top, vLeft, band_.bottom};
  right_.rect = {vRight, band_.top, vRight + kScrollWidth, band_.bottom};
  repaint();
}

void PluginBarWindow::resizeEvent(QResizeEvent*) { applySize(); }

void PluginBarWindow::scrollLeft() {
  int32_t w = viewRight_ - offset_;
  // The last step is cut short at the band's start: from offset 10 the view moves by 10, not 16,
  // and keeps its width.
  offset_ = std::max(0, offset_ - kScrollStep);
  viewRight_ = offset_ + w;
  if (left_.shown && offset_ == 0) {
    left_.shown = false;
    // Clearing the state with the button also stops onTick from scrolling on while the mouse is
    // still held.
    left_.state = 0;
  }
  if (!right_.shown && viewRight_ < band_.width()) {
    right_.shown = true;
    right_.state = 0;
  }
  repaint();
}

void PluginBarWindow::scrollRight() {
  int32_t content = band_.width();
  if (viewRight_ >= content) return;
  int32_t w = viewRight_ - offset_;
  // Mirrors scrollLeft at the other end: with content 500 and a view of 190 to 490, the step is
  // cut to 10 and the view becomes 200 to 500.
  viewRight_ = std::min(content, viewRight_ + kScrollStep);
  offset_ = viewRight_ - w;
  if (!left_.shown && offset_ > 0) {
    left_.shown = true;
    left_.state = 0;
  }
  if (right_.shown && viewRight_ == content) {
    right_.shown = false;
    right_.state = 0;
  }
  repaint();
}

// State 2 means pressed, so holding a scroll button repeats the step about every 100 ms until a
// release, the pointer leaving it or the band's end resets the state.
void PluginBarWindow::onTick() {
  if (left_.shown && left_.state == 2) scrollLeft();
  else if (right_.shown && right_.state == 2) scrollRight();
}

QPoint PluginBarWindow::cursorPoint() const { return mapFromGlobal(QCursor::pos()); }

// The strips of both scroll buttons belong to the bar even when the buttons are hidden. Points on
// the border are outside.
bool PluginBarWindow::inBar(QPoint p) const {
  return p.x() > left_.rect.left && p.x() < right_.rect.right && p.y() > band_.top && p.y() < band_.bottom;
}

bool PluginBarWindow::hitsButton(const BarRect& r, QPoint p) const {
  // Moves the button from band to window coordinates: one spanning 182 to 230 is hit between 150
  // and 198 when the band is scrolled by 32.
  BarRect shifted{r.left - offset_, r.top, r.right - offset_, r.bottom};
  return shifted.strictlyHolds(p.x(), p.y());
}

void PluginBarWindow::notify(uint32_t code, uint64_t n) {
  const BarState& bar = barState();
  if (bar.ownerWnd) msg::sendMessage(bar.ownerWnd, bar.baseMsg + code, n, 0);
}

// Changes the states without painting, so a caller has to update or repaint afterwards.
void PluginBarWindow::clearButtons() {
  dust_.state = print_.state = 0;
  PluginTable& table = barState().table;
  for (uint32_t i = 0; i < table.count; ++i) table.apps[i].buttonState = 0;
}

// Sends the owner no notice. Resetting the scroll states also ends a repeat that was under way.
void PluginBarWindow::outOfBar() {
  capture_ = false;
  left_.state = right_.state = 0;
  clearButtons();
  update();
}

// Pointer moves and presses share this: `pressed` shows a sunken state.
void PluginBarWindow::pointer(QPoint p, bool pressed) {
  // Marks that a button may be lit, which is what makes a later move outside or a leave event run
  // outOfBar.
  capture_ = true;
  bool changed = false;
  bool scrollHit = false;
  // Scroll buttons are tested first and end the search, because application buttons scrolled
  // beyond the view can lie beneath them.
  for (ScrollButton* s : {&left_, &right_}) {
    if (!s->shown) continue;
    if (s->rect.strictlyHolds(p.x(), p.y())) {
      setState(s->state, pressed ? 2 : 1, changed);
      scrollHit = true;
      notify(kNotifyBandPointer);
    } else {
      setState(s->state, 0, changed);
    }
  }
  if (scrollHit) {
    clearButtons();
    update();
    return;
  }
  bool hit = false;
  // The owner is notified at every move over a button, while painting happens only if some state
  // changed. State 1 is raised, 2 sunken and 0 flat.
  auto test = [&](const BarRect& r, uint8_t& state, uint32_t code, uint64_t n) {
    if (hitsButton(r, p)) {
      setState(state, pressed ? 2 : 1, changed);
      notify(code, n);
      hit = true;
    } else {
      setState(state, 0, changed);
    }
  };
  test(dust_.rect, dust_.state, kNotifyDustBoxPointer, 0);
  test(print_.rect, print_.state, kNotifyPrintPointer, 0);
  // The number sent is not the table slot: with the second of three records hidden, the third is
  // reported as 1.
  forEachShownButton(barState().table, [&](PluginApplication& app, const BarRect& r, uint64_t n) {
    test(r, app.buttonState, kNotifyApplicationPointer, n);
  });
  if (!hit) notify(kNotifyBandPointer);
  if (changed) repaint();
}

void PluginBarWindow::press(QPoint p) {
  capture_ = true;
  bool scrolled = false;
  if (left_.shown && left_.rect.strictlyHolds(p.x(), p.y())) {
    left_.state = 2;
    notify(kNotifyBandPointer);
    // The press itself scrolls one step at once; the state set above lets the timer carry on from
    // there.
    if (offset_ > 0) scrollLeft();
    scrolled = true;
  } else if (right_.shown && right_.rect.strictlyHolds(p.x(), p.y())) {
    right_.state = 2;
    notify(kNotifyBandPointer);
    scrollRight();
    scrolled = true;
  }
  if (scrolled) {
    clearButtons();
    repaint();
  } else {
    pointer(p, true);
  }
  BarState& bar = barState();
  // Gives the focus back to the owner's widget after a press, so that clicking the bar does not
  // take the keyboard away from it.
  if (bar.ownerQt) bar.ownerQt->setFocus(Qt::OtherFocusReason);
}

// Works from the pointer's place alone and asks for no earlier press on the same button, so a drag
// that ends over a button counts as a click.
void PluginBarWindow::release(QPoint p) {
  capture_ = false;
  for (ScrollButton* s : {&left_, &right_}) {
    if (s->shown && s->rect.strictlyHolds(p.x(), p.y())) {
      s->state = 0;
      notify(kNotifyBandPointer);
      clearButtons();
      repaint();
      return;
    }
  }
  bool hit = false;
  if (hitsButton(dust_.rect, p)) {
    dust_.state = 0;
    // The click notice goes out before the pointer notice, here and for the other buttons. The
    // button goes flat, and the next move raises it again.
    notify(kNotifyDustBoxClick);
    notify(kNotifyDustBoxPointer);
    hit = true;
  }
  if (hitsButton(print_.rect, p)) {
    print_.state = 0;
    notify(kNotifyPrintClick);
    notify(kNotifyPrintPointer);
    hit = true;
  }
  forEachShownButton(barState().table, [&](PluginApplication& app, const BarRect& r, uint64_t n) {
    if (!hitsButton(r, p)) return;
    app.buttonState = 0;
    notify(kNotifyApplicationClick, n);
    notify(kNotifyApplicationPointer, n);
    hit = true;
  });
  if (!hit) notify(kNotifyBandPointer);
  repaint();
}

void PluginBarWindow::mouseMoveEvent(QMouseEvent* e) {
  QPoint p = cursorPoint();
  if (!inBar(p)) {
    if (capture_) outOfBar();
    return;
  }
  // The sunken look needs the left button and no other held down; any other combination is treated
  // as hovering.
  pointer(p, e->buttons() == Qt::LeftButton);
}

void PluginBarWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    const BarState& bar = barState();
    QPoint at = e->position().toPoint();
    // Packs the point as Win32 mouse messages do, x in the low 16 bits and y in the next 16: x 10
    // and y 5 give 5 * 65536 + 10 = 327690.
    int64_t lParam = int64_t(uint32_t(uint16_t(at.x())) | (uint32_t(uint16_t(at.y())) << 16));
    if (bar.ownerWnd) msg::sendMessage(bar.ownerWnd, kWmRButtonDown, kMkRButton, lParam);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  QPoint p = cursorPoint();
  if (inBar(p)) press(p);
  else outOfBar();
}

void PluginBarWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QPoint p = cursorPoint();
  // A release outside the bar gives no click; it only resets the looks.
  if (inBar(p)) release(p);
  else outOfBar();
}

// The second press of a double click gives no pressed look; its release
// is reported as any other.
void PluginBarWindow::mouseDoubleClickEvent(QMouseEvent*) {}

void PluginBarWindow::leaveEvent(QEvent*) {
  if (capture_) outOfBar();
}

void PluginBarWindow::setDustBoxFull(uint8_t status) {
  barState().dustBoxStatus = status;
  // Repaints just this button, moved by the scroll offset to where it stands in the window.
  repaint(dust_.rect.left - offset_, dust_.rect.top, dust_.rect.width(), dust_.rect.bottom - dust_.rect.top);
}

void PluginBarWindow::setPrintStatus(uint8_t status) {
  barState().printStatus = status;
  repaint(print_.rect.left - offset_, print_.rect.top, print_.rect.width(), print_.rect.bottom - print_.rect.top);
}

// Takes a table slot, which must be within the table, and not the number of shown buttons that the
// notices carry.
void PluginBarWindow::repaintApplication(uint32_t slot) {
  const auto& b = barState().table.apps[slot].buttonRect;
  repaint(b.left - offset_, b.top, b.right - b.left, b.bottom - b.top);
}

int64_t PluginBarWindow::onMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  BarState& bar = barState();
  // Until a base message is set the notice codes alone could match ordinary window messages, so
  // both tests require a base other than 0.
  if (bar.baseMsg != 0 && message == bar.baseMsg + kNotifyRelayout) {
    layOut(false);
    return 0;
  }
  if (bar.baseMsg != 0 && message == bar.baseMsg + kNotifyReload) {
    reloadPluginTable(bar);
    // The new layout is posted, so it runs as a message of its own after the table has been
    // reloaded; that layout then tells the owner.
    msg::postMessage(hwnd_, bar.baseMsg + kNotifyRelayout, 0, 0);
    return 0;
  }
  return msg::defWindowProc(hwnd_, message, wParam, lParam);
}

// Draws the shown buttons in full, shifted by the offset, then covers what sticks out of the view
// and puts the scroll buttons on top. Another order would let captions show in the margins or hide
// the arrows.
void PluginBarWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Button));
  painter.setPen(pal.color(QPalette::WindowText));
  QFontMetrics fm(font());
  auto drawButton = [&](const BarRect& r, const std::string& caption, uint8_t state, HICON icon) {
    QRect box(r.left - offset_, r.top, r.width(), r.bottom - r.top);
    QImage picture = plat::ui::icons::image(plat::ui::icons::HICON(icon));
    if (!picture.isNull()) painter.drawImage(box.left() + (box.width() - picture.width()) / 2, box.top() + 2, picture);
    int32_t h = fm.size(Qt::TextExpandTabs, QString::fromStdString("  " + caption + "  ")).height();
    // The caption starts 35 pixels down, or higher if it would not fit. For a text height of 16
    // the button is 53 high and 53 - 16 - 2 is also 35, so the limit matters for a caption taller
    // than the button was measured for.
    int32_t top = box.top() + 35 < r.bottom - h - 2 ? box.top() + 35 : r.bottom - h - 2;
    QRect text(box.left(), top, box.width(), r.bottom - 2 - top);
    QString shown = fm.elidedText(QString::fromStdString(caption), Qt::ElideRight, box.width());
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextExpandTabs, shown);
    if (state == 1 || state == 2) {
      QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
      // Light above and dark below looks raised; swapping the two makes the button look pressed.
      if (state == 2) std::swap(light, dark);
      QRect e = box.adjusted(0, 0, -1, -1);
      painter.setPen(light);
      painter.drawLine(e.topLeft(), e.topRight());
      painter.drawLine(e.topLeft(), e.bottomLeft());
      painter.setPen(dark);
      painter.drawLine(e.bottomLeft(), e.bottomRight());
      painter.drawLine(e.topRight(), e.bottomRight());
      // The pen is set back because the next button's caption is drawn with it.
      painter.setPen(pal.color(QPalette::WindowText));
    }
  };
  const BarState& bar = barState();
  const LibraryIcons& icons = bar.icons;
  drawButton(dust_.rect, dustCaption_, dust_.state, bar.dustBoxStatus ? icons.fullDust : icons.emptyDust);
  drawButton(print_.rect, printCaption_, print_.state, printStatusIcon(icons, bar.printStatus));
  forEachShownButton(std::as_const(bar.table), [&](const PluginApplication& app, const BarRect& r, uint64_t) {
    // Printer types show their print status, whatever icon the record has. Other applications show
    // their own large icon, or the error picture if they have none.
    HICON icon = isPrinterType(app.applicationType) ? printStatusIcon(icons, app.printStatus)
                 : app.hasOwnIcon == 0          ? icons.pluginErr32
                                                : app.largeIcon;
    drawButton(r, app.name, app.buttonState, icon);
  });
  // What reaches beyond the view is painted over.
  QColor face = pal.color(QPalette::Button);
  painter.fillRect(QRect(0, 0, left_.rect.right, height()), face);
  painter.fillRect(QRect(right_.rect.left, 0, width() - right_.rect.left, height()), face);
  painter.fillRect(QRect(0, band_.bottom, width(), height() - band_.bottom), face);
  for (const ScrollButton* s : {&left_, &right_}) {
    if (!s->shown) continue;
    QRect r(s->rect.left, s->rect.top, s->rect.width(), s->rect.bottom - s->rect.top);
    QImage arrow = plat::ui::icons::image(s == &left_ ? icons.leftScroll : icons.rightScroll);
    if (arrow.isNull()) {
      // No arrow picture loaded: the style's own arrow.
      QStyleOption o;
      o.initFrom(this);
      o.rect = r;
      style()->drawPrimitive(s == &left_ ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, &o, &painter,
                             this);
    } else {
      painter.drawImage(r.left() + (r.width() - arrow.width()) / 2, r.top() + (r.height() - arrow.height()) / 2, arrow);
    }
  }
}

}  // namespace adjunct::pluginbar
