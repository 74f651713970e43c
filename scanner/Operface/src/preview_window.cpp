// The preview window "cSCNpimg": the prescan image with rulers, the area
// drawn, moved and resized with the mouse, and scrolling above 25 dots per
// inch.  The area is kept in the panel's working area in scan pixels.
#include "preview.h"
#include "trace.h"
#include "windows.h"

#include <plat/gfx/dc.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/form_window.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace operface {

namespace metrics = plat::ui::metrics;

// Turns mouse input into the panel's working area and paints the result. A press inside the image
// arms a drag, a move past the threshold starts it, and each further move passes through drag_
// into state.rect, from there to panel().area and on to the parameter window. Changes from the
// other side arrive through selChange, which recomputes state.rect from the area. state.rect is in
// unscrolled view coordinates, so mouse positions go through viewX and viewY first.
class PreviewView : public QWidget {
 public:
  PreviewView(Front& f, QWidget* parent) : QWidget(parent), f_(f) {
    setObjectName("cSCNpimg");
    // Without tracking, moves with no button down would not arrive, and neither hover_ nor the
    // cursor would follow the pointer.
    setMouseTracking(true);
    // The tab order: the first invisible edit, the bars, the last edit.
    first_ = makeWrapEdit(pimg::WrapFirst);
    vbar_ = makeBar(Qt::Vertical, pimg::VScroll);
    hbar_ = makeBar(Qt::Horizontal, pimg::HScroll);
    last_ = makeWrapEdit(pimg::WrapLast);
  }

  bool focusBar(bool vertical) {
    QScrollBar* bar = vertical ? vbar_ : hbar_;
    // A hidden bar can't take the focus; false tells the caller to look for another target.
    if (!bar->isVisible()) return false;
    bar->setFocus(Qt::TabFocusReason);
    return true;
  }

  PreviewState state;

  void rebuild();
  void selChange(bool paperChanged);
  void layOut();
  bool dragging() const { return dragging_; }
  // Finishes a drag from outside, as if the button had been let go at the pointer's present place.
  // The position is held inside the image, whose right and bottom are excluded, hence the - 1.
  // Without a drag it does nothing.
  void endDrag() {
    if (!dragging_) return;
    const QPoint at = mapFromGlobal(QCursor::pos());
    release(std::clamp(at.x(), state.left, state.right - 1), std::clamp(at.y(), state.top, state.bottom - 1));
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  // The invisible edits pass the focus on to the parameter window's ends.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && (o == first_ || o == last_)) ParameterFocusEnd(f_, o == first_);
    return QWidget::eventFilter(o, e);
  }

 private:
  QLineEdit* makeWrapEdit(int id) {
    auto* edit = new QLineEdit(this);
    plat::ui::setControlId(edit, id);
    // An empty geometry keeps the edit out of sight while it stays a Tab stop; a hidden widget
    // would be skipped.
    edit->setGeometry(0, 0, 0, 0);
    edit->setFocusPolicy(Qt::TabFocus);
    edit->installEventFilter(this);
    return edit;
  }
  QScrollBar* makeBar(Qt::Orientation o, int id) {
    auto* bar = new QScrollBar(o, this);
    plat::ui::setControlId(bar, id);
    bar->setFocusPolicy(Qt::TabFocus);  // the arrow keys scroll
    bar->hide();
    // The bars drive the scroll position. The selection needs no update, since it is kept without
    // the scroll offset and a repaint shifts it.
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this, o](int v) {
      (o == Qt::Horizontal ? state.hpos : state.vpos) = v;
      update();
    });
    return bar;
  }
  bool inImage(QPoint p) const {
    return p.x() >= state.left && p.x() < state.right && p.y() >= state.top && p.y() < state.bottom;
  }
  // The image rectangle on the screen, or the line of it through `p` (an
  // edge drag holds the pointer there).
  QRect imageOnScreen() const {
    return QRect(mapToGlobal(QPoint(state.left, state.top)), QSize(state.right - state.left, state.bottom - state.top));
  }
  QRect lineOnScreen(QPoint p, bool horizontal) const {
    const QRect image = imageOnScreen();
    const QPoint at = mapToGlobal(p);
    return horizontal ? QRect(image.left(), at.y(), image.width(), 1) : QRect(at.x(), image.top(), 1, image.height());
  }
  // With hpos 100 a pointer at 40 is at 140 in the coordinates of state.rect; paintSelection takes
  // the same offset off again.
  int viewX(int x) const { return x + state.hpos; }
  int viewY(int y) const { return y + state.vpos; }
  // The area must be written before the parameter window is told, so that the new values are there
  // when it is called.
  void storeArea() {
    panel().area = RectToArea(state.rect, state.scale);
    ParameterSelChange(f_);
  }
  void setHoverCursor(Handle h) {
    using namespace plat::ui;
    int idc = idc::Arrow;
    switch (h) {
      case Handle::TopLeft:
      case Handle::BottomRight: idc = idc::SizeNWSE; break;
      case Handle::TopRight:
      case Handle::BottomLeft: idc = idc::SizeNESW; break;
      case Handle::Left:
      case Handle::Right: idc = idc::SizeWE; break;
      case Handle::Top:
      case Handle::Bottom: idc = idc::SizeNS; break;
      default: break;
    }
    setCursor(systemCursor(idc));
  }
  void autoScroll(int& x, int& y);
  void release(int x, int y);

  Front& f_;
  QLineEdit* first_;
  QScrollBar* vbar_;
  QScrollBar* hbar_;
  QLineEdit* last_;
  AreaDrag drag_;
  // Updated only while the left button is up, so during a press it still names the handle on which
  // the press began.
  Handle hover_ = Handle::None;
  QPoint press_;
  // pressed_ means the press began inside the image, dragging_ that drag_ has accepted it.
  // dragging_ is set only while pressed_ holds, and release clears both.
  bool pressed_ = false, dragging_ = false;
};

void PreviewView::layOut() {
  const int cx = metrics::systemMetric(metrics::SM_CXVSCROLL), cy = metrics::systemMetric(metrics::SM_CYHSCROLL);
  LayOutView(state, cx, cy);
  if (!state.scrollMode) {
    vbar_->hide();
    hbar_->hide();
    return;
  }
  const int vw = state.right - state.left, vh = state.bottom - state.top;
  vbar_->setGeometry(state.right, 0, cx, state.bottom);
  hbar_->setGeometry(0, state.bottom, state.right, cy);
  // Changing the range can move a bar's value, and its handler would write that into hpos or vpos.
  // A bar at 200 given the range 0 to 100 would set the position to 100 before setValue puts in
  // the intended one.
  const QSignalBlocker b1(vbar_), b2(hbar_);
  hbar_->setRange(0, std::max(0, state.size.w - vw));
  hbar_->setPageStep(vw);
  hbar_->setSingleStep(state.cw);
  hbar_->setValue(state.hpos);
  vbar_->setRange(0, std::max(0, state.size.h - vh));
  vbar_->setPageStep(vh);
  vbar_->setSingleStep(state.ch);
  vbar_->setValue(state.vpos);
  vbar_->show();
  hbar_->show();
}

void PreviewView::rebuild() {
  Panel& p = panel();
  scanner::PrescanInfo& pre = p.manInfo.Prescan;
  if (pre.Changed != 1) {  // the image stays; the area may have changed
    selChange(false);
    return;
  }
  const uint32_t dpi = pre.PreviewDpi;
  // Size and depth come from Last and not from Head, which is where the current settings are.
  state.size = PreviewSizeFor(p.table, p.manInfo.Last.PaperIndex, dpi);
  Trace("PrevewResolution", static_cast<int32_t>(dpi));
  Trace("ImageWidth", state.size.w);
  Trace("ImageHeight", state.size.h);
  const uint8_t type = p.manInfo.Last.TypeIndex;
  // An unknown type gives depth 0, which PreviewImage rejects, so the preview stays white.
  const int bits = type < scanner::kMaxTypes ? p.table.Types[type].BitDepth : 0;
  state.image = PreviewImage(pre, bits, state.size.w, state.size.h);
  // Makes PaintPreview discard its cached background even if the new image has the size of the old
  // one.
  ++state.generation;
  state.bounds = BoundsOf(state.size);
  // The scale has to be in place before AreaToRect uses it below to centre the view.
  state.scale = ScaleOf(state.size, CurrentResolution(p));
  state.scrollMode = dpi > 25;
  if (!state.scrollMode) {
    state.hpos = state.vpos = 0;
  } else if (pre.Request == scanner::MMPR_ZOOMREQ) {
    // Only a zoom request centres the view on the selection. Other rebuilds in scroll mode keep
    // the old position, which layOut limits to the new image.
    const int cx = metrics::systemMetric(metrics::SM_CXVSCROLL), cy = metrics::systemMetric(metrics::SM_CYHSCROLL);
    const SelRect r = AreaToRect(p.area, state.scale);
    state.hpos = CentredScroll(r.L, r.R, state.size.vw - cx, state.size.w);
    state.vpos = CentredScroll(r.T, r.B, state.size.vh - cy, state.size.h);
  }
  layOut();
  update();
  setCursor(plat::ui::systemCursor(plat::ui::idc::Arrow));
  selChange(false);
}

void PreviewView::selChange(bool paperChanged) {
  Trace("<<<SCNpimgCmd() IDM_SELCHANGE");
  Panel& p = panel();
  // The scan resolution may have changed while the image stayed, so the scale is made anew before
  // the rectangle is derived from the area.
  state.scale = ScaleOf(state.size, CurrentResolution(p));
  if (state.scale.valid()) {
    state.rect = AreaToRect(p.area, state.scale);
    // After a change of paper the area is taken back from the rectangle, so that it matches what
    // is drawn. Otherwise it keeps its finer values, which a trip through preview pixels would
    // round.
    if (paperChanged) p.area = RectToArea(state.rect, state.scale);
  }
  update();
  ParameterSelChange(f_);
}

void PreviewView::paintEvent(QPaintEvent*) {
  plat::gfx::Surface s = plat::gfx::Surface::create(width(), height(), plat::gfx::PixelFormat::Bgr24);
  if (!s) return;
  const QColor face = palette().color(QPalette::Window);
  s.fill({uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue())});
  // Read at each paint, so a change of unit needs only a repaint; PaintPreview sees the difference
  // and renews its background.
  state.units = panel().manInfo.Units;
  {
    plat::gfx::DeviceContext dc(s);
    PaintPreview(dc, state);
    // WS_BORDER
    LineFrame(dc, 0, 0, width() - 1, height() - 1, 0);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, plat::ui::memoryImage(s));
}

void PreviewView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Trace("<<<SCNpimgDLG() WM_LBUTTONDOWN");
  press_ = e->position().toPoint();
  // A press on the rulers or the border leaves pressed_ unset, and the moves that follow it are
  // ignored.
  if (!inImage(press_)) return;
  // The pointer is held within the image until mouseReleaseEvent lifts the limit.
  plat::ui::setPointerClip(imageOnScreen());
  pressed_ = true;
}

// Scrolls by one line when the pointer reaches an edge that still has image beyond it, then moves
// the position 2 pixels inward: with right at 300, 299 becomes 298. The caller puts the pointer
// there, so it can push against the edge again. setValue updates hpos or vpos before it returns.
void PreviewView::autoScroll(int& x, int& y) {
  if (!state.scrollMode) return;
  const auto step = [](QScrollBar* bar, int& at, int lo, int hi, int line) {
    if (at <= lo && bar->value() > 0) {
      bar->setValue(bar->value() - line);
      at = lo + 2;
    } else if (at >= hi - 1 && bar->value() < bar->maximum()) {
      bar->setValue(bar->value() + line);
      at = hi - 2;
    }
  };
  step(hbar_, x, state.left, state.right, state.cw);
  step(vbar_, y, state.top, state.bottom, state.ch);
}

void PreviewView::mouseMoveEvent(QMouseEvent* e) {
  QPoint at = e->position().toPoint();
  const bool down = e->buttons() & Qt::LeftButton;
  if (!down) {
    // A drag without the button down means the release did not arrive here; the drag ends at this
    // position, held inside the image.
    if (dragging_) {
      release(std::clamp(at.x(), state.left, state.right - 1), std::clamp(at.y(), state.top, state.bottom - 1));
      return;
    }
    hover_ = inImage(at) ? HitTest(viewX(at.x()), viewY(at.y()), state.rect, state.bounds, f_.areaLock) : Handle::None;
    setHoverCursor(hover_);
    return;
  }
  Trace("<<<SCNpimgDLG() WM_MOUSEMOVE");
  if (!pressed_) return;
  if (!dragging_) {
    const bool atOnce = hover_ != Handle::None || f_.areaLock;
    const PanelConfig& c = panel().config;
    // The threshold applies only to a press away from the handles with the area unlocked. With a
    // SelectMoveWidth of 4, a sideways move of 4 pixels is ignored and one of 5 starts the drag.
    if (!atOnce && std::abs(at.x() - press_.x()) <= c.SelectMoveWidth &&
        std::abs(at.y() - press_.y()) <= c.SelectMoveHeight)
      return;
    // Starts from the pressed point, so the distance used up by the threshold still counts. If the
    // drag is refused, the rest of this press does nothing.
    if (!drag_.start(viewX(press_.x()), viewY(press_.y()), state.rect, state.bounds, f_.areaLock)) {
      pressed_ = false;
      return;
    }
    dragging_ = true;
    // Moving a left or right edge needs only sideways motion, so the pointer is held on the row of
    // the press; for the top and bottom it is the column. Corner drags keep the whole image.
    if (hover_ == Handle::Left || hover_ == Handle::Right) plat::ui::setPointerClip(lineOnScreen(press_, true));
    if (hover_ == Handle::Top || hover_ == Handle::Bottom) plat::ui::setPointerClip(lineOnScreen(press_, false));
  }
  int x = at.x(), y = at.y();
  // Must come before the drag is applied: it may change both the pointer and the scroll position
  // that viewX and viewY add.
  autoScroll(x, y);
  if (x != at.x() || y != at.y()) QCursor::setPos(mapToGlobal(QPoint(x, y)));
  drag_.apply(viewX(x), viewY(y), state.rect, state.bounds);
  if (const Handle corner = drag_.corner(); corner != Handle::None) setHoverCursor(corner);
  update();
  storeArea();
}

// Applies the last position and stores it, then stores again only if the selection had to be
// changed to reach the minimum size. A locked area skips that check.
void PreviewView::release(int x, int y) {
  drag_.apply(viewX(x), viewY(y), state.rect, state.bounds);
  storeArea();
  const PanelConfig& c = panel().config;
  if (!f_.areaLock &&
      drag_.enforceMinimum(viewX(x), viewY(y), state.rect, state.bounds, c.SelectMinWidth, c.SelectMinHeight))
    storeArea();
  dragging_ = false;
  pressed_ = false;
  update();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Trace("<<<SCNpimgDLG() WM_LBUTTONUP");
  if (dragging_) {
    const QPoint at = e->position().toPoint();
    release(at.x(), at.y());
  }
  // Outside the test for a drag, because a mere click has confined the pointer as well.
  plat::ui::setPointerClip(QRect());
  pressed_ = false;
  hover_ = Handle::None;
}

// Taking this event over keeps Qt from passing the second press to mousePressEvent, so a double
// click doesn't arm a drag.
void PreviewView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Trace("<<<SCNpimgDLG() WM_LBUTTONDBLCLK");
  if (inImage(e->position().toPoint()) && !f_.areaLock) ParameterChoosePaperAgain(f_);
}

void CreatePreviewWindow(Front& f) {
  PanelWindowRecord* r = f.records.find(kPreviewId);
  if (!r) return;
  const Panel& p = panel();
  r->className = "cSCNpimg";
  // The preview starts to the right of the parameter window, whose width is counted in characters.
  r->x = static_cast<int16_t>(f.parameterChars * f.units.cw);
  r->y = 0;
  r->width = static_cast<int16_t>(std::lround(p.table.MaxWidth * kPreviewScale) + 18);
  r->height = static_cast<int16_t>(std::lround(p.table.MaxHeight * kPreviewScale) + 18);
  auto* view = new PreviewView(f, f.window->client());
  view->setGeometry(r->x, r->y, r->width, r->height);
  view->state.cw = f.units.cw;
  view->state.ch = f.units.ch;
  f.preview = view;
  view->show();
  // Makes the first rebuild take the full path with size, image and scale, not just the selection.
  panel().manInfo.Prescan.Changed = 1;
  // Clears the pointer when the widget goes, which is what the null checks in the functions below
  // depend on.
  QObject::connect(view, &QObject::destroyed, f.window, [&f] { f.preview = nullptr; });
  // Queued, so the first rebuild runs from the event loop after this function has returned; with
  // view as its context it is dropped if the view is destroyed before.
  QMetaObject::invokeMethod(view, [&f] { PreviewShow(f); }, Qt::QueuedConnection);
}

void PreviewShow(Front& f) {
  if (f.preview) f.preview->rebuild();
}
void PreviewSelChange(Front& f, bool paperChanged) {
  if (f.preview) f.preview->selChange(paperChanged);
}
void PreviewRepaint(Front& f) {
  if (f.preview) f.preview->update();
}
// Without a preview window this reports no drag, just as the calls around it then do nothing.
bool PreviewDragging(const Front& f) { return f.preview && f.preview->dragging(); }
void PreviewEndDrag(Front& f) {
  if (f.preview) f.preview->endDrag();
}
bool PreviewFocusBar(Front& f, bool vertical) { return f.preview && f.preview->focusBar(vertical); }

}  // namespace operface
