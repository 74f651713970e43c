/*
 * Joins a percent edit and a slider into one zoom control and reports chosen zooms through
 * notifyZoom. Zooms are held in hundredths of a percent, while the edit shows whole percents and
 * the slider runs from 0 to 20000. A value confirmed in the edit comes back to the control as a
 * message, which moves the slider and reports; a slider movement passes through OnSlider, which
 * updates the edit and reports for most scroll codes. SliderOfZoom and ZoomOfSlider convert
 * between the two scales and must stay inverse to each other.
 */
#include "scale_ctrl.h"

#include <plat/gfx/dc.h>
#include <plat/ui/beep.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelmain/messages.h>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <string>

#include "edges.h"
#include "gui_font.h"
#include "notices.h"

namespace zelmain {

namespace tb = plat::ui::tb;

namespace {

constexpr int32_t kSliderEnd = 20000, kMiddle = 10000;

// The division drops the fraction: 12550 shows as 125.
QString percentText(int32_t zoom) { return QString::number(zoom / 100); }

}  // namespace

CZelScaleCtrl* scaleCtrlOf(QWidget* w) { return dynamic_cast<CZelScaleCtrl*>(w); }

// ---- the value edit

CZelScaleEdit::CZelScaleEdit(CZelScaleCtrl* owner) : QLineEdit(owner), owner_(owner) {
  setObjectName(QString::number(zelscale::EditId));
  setFrame(false);
  ShowValue();
}

// Replaces whatever has been typed with the last accepted value.
void CZelScaleEdit::ShowValue() { setText(percentText(value_)); }

void CZelScaleEdit::SetValues(int32_t value, int32_t minimum, int32_t maximum) {
  value_ = value;
  minimum_ = minimum;
  maximum_ = maximum;
  // As many digits as the largest zoom in percent has.
  setMaxLength(std::max<int>(1, int(std::to_string(std::max(maximum / 100, 1)).size())));
  ShowValue();
}

void CZelScaleEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  // These keys are swallowed here and acted on at release.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
  const QString text = e->text();
  // Keys without printable text, such as arrows and control combinations, go to QLineEdit. Pasted
  // text can therefore hold other characters than digits, which the check at release has to catch.
  if (key == Qt::Key_Backspace || text.isEmpty() || !text[0].isPrint()) return QLineEdit::keyPressEvent(e);
  if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) return QLineEdit::keyPressEvent(e);
  plat::ui::messageBeep();
}

void CZelScaleEdit::keyReleaseEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Escape) return ShowValue();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return QLineEdit::keyReleaseEvent(e);
  // Enter on an empty edit does nothing: no sound, and the old value is not put back.
  if (text().isEmpty()) return;
  bool ok = false;
  const qlonglong typed = text().toLongLong(&ok);
  // The limits are compared in hundredths of a percent: with the initial limits, 150 becomes 15000
  // and is accepted, while 1500 becomes 150000 and is refused.
  if (ok && typed * 100 >= minimum_ && typed * 100 <= maximum_) {
    // Must be stored before the message goes out, since OnMessage reads it through Value().
    value_ = int32_t(typed * 100);
    plat::message::sendMessage(plat::ui::handleOf(owner_), zelmsg::ScaleValueConfirmed, 0, 0);
    return;
  }
  plat::ui::messageBeep();
  ShowValue();
}

// Text not confirmed with Enter is dropped when the focus leaves.
void CZelScaleEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  ShowValue();
}

// ---- the control

CZelScaleCtrl::CZelScaleCtrl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  edit_ = new CZelScaleEdit(this);
  label_ = new QLabel(QStringLiteral("%"), this);
  label_->setObjectName(QString::number(0xFFFF));
  slider_ = new plat::ui::Trackbar(Qt::Horizontal, this);
  slider_->setObjectName(QString::number(zelscale::SliderId));
  for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(label_), static_cast<QWidget*>(slider_)})
    w->setGeometry(0, 0, 10, 10);
  slider_->setTrackRange(0, kSliderEnd);
  slider_->onScroll([this](int code, int32_t position) { OnSlider(code, position); });
  plat::ui::attachWindowHandle(this, "ZelScaleCtrl",
                               [this](plat::message::HWND, uint32_t m, uint64_t, int64_t) { return OnMessage(m); });
}

// The attached handler captures this, so it is detached before the object goes away.
CZelScaleCtrl::~CZelScaleCtrl() { plat::ui::detachWindowHandle(this); }

int64_t CZelScaleCtrl::OnMessage(uint32_t message) {
  if (message != zelmsg::ScaleValueConfirmed) return 0;
  position_ = edit_->Value();
  SetSlider();
  Report(position_);
  return 0;
}

// A fixed zoom, anchor 0.
void CZelScaleCtrl::Report(int32_t zoom) { notifyZoom(this, zelmsg::FromScaleCtrl, 0, zoom); }

// Works in whole percents. When the range is wider than 100 percent, position 10000 stands for 100
// percent and each half has its own scale; the page and line sizes are set to suit the half in
// use.
int32_t CZelScaleCtrl::SliderOfZoom(int32_t zoom) {
  const int64_t p = zoom / 100, lo = minimum_ / 100, hi = maximum_ / 100;
  int64_t s;
  if (hi - lo <= 100) {
    // A narrow range is spread over the whole slider (it may not hold 100 percent).
    s = hi > lo ? (std::clamp(p, lo, hi) - lo) * kSliderEnd / (hi - lo) : 0;
    slider_->setPageSize(500);
    slider_->setLineSize(100);
  } else if (p > 100) {
    const int64_t upper = std::max<int64_t>(hi - 100, 1);
    // With a maximum of 1000 percent upper is 900, so 550 percent gives 4500000 / 900 + 10000 =
    // 15000. The max above keeps the divisor at 1 or more.
    s = (p * 10000 - 1000000) / upper + kMiddle;
    slider_->setPageSize(int32_t(500500 / upper));
    slider_->setLineSize(int32_t(100500 / upper));
  } else {
    // 100 slider units per percent: 75 percent lies at 7500.
    s = p * 100;
    slider_->setPageSize(500);
    slider_->setLineSize(100);
  }
  return int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

int32_t CZelScaleCtrl::ZoomOfSlider(int32_t s) {
  const int64_t lo = minimum_ / 100, hi = maximum_ / 100;
  int64_t percent;
  if (hi - lo > 100) {
    if (s > kMiddle) {
      const int64_t upper = std::max<int64_t>(hi - 100, 1);
      // Undoes the upper half of SliderOfZoom: 15000 with upper 900 gives 5000 * 900 / 10000 + 100
      // = 550 percent.
      percent = std::min<int64_t>((int64_t(s) - kMiddle) * upper / 10000 + 100, hi);
      slider_->setPageSize(int32_t(500500 / upper));
      slider_->setLineSize(int32_t(100500 / upper));
    } else {
      // The slider reaches down to 0, so positions below the minimum zoom are raised to it.
      percent = std::max<int64_t>(s / 100, lo);
      slider_->setPageSize(500);
      slider_->setLineSize(100);
    }
  } else {
    // Adding half the divisor rounds to the nearest percent: for 50 to 150 percent, position 10150
    // gives 51.25, cut to 51, hence 101 percent.
    percent = lo + (int64_t(s) * (hi - lo) + kSliderEnd / 2) / kSliderEnd;
    slider_->setPageSize(500);
    slider_->setLineSize(100);
  }
  return int32_t(std::clamp<int64_t>(percent * 100, INT32_MIN, INT32_MAX));
}

void CZelScaleCtrl::SetSlider() {
  // last_ is what OnSlider compares the next step with, so it has to follow each position set from
  // here.
  last_ = SliderOfZoom(position_);
  slider_->setPos(last_);
}

void CZelScaleCtrl::OnSlider(int code, int32_t s) {
  const int64_t upper = std::max<int64_t>(maximum_ / 100 - 100, 1);
  const bool page = code == tb::PageUp || code == tb::PageDown;
  if (code == tb::LineUp || code == tb::PageUp) {
    // A step that would jump across the middle stops on it: from 10300, a page up landing at 9744
    // is set to 10000.
    if (last_ > kMiddle && s < kMiddle) {
      slider_->setPos(last_ = kMiddle);
    } else if (last_ == kMiddle && s < kMiddle) {
      slider_->setPos(last_ = page ? 9500 : 9900);
    } else {
      last_ = s;
    }
  } else if (code == tb::LineDown || code == tb::PageDown) {
    if (last_ < kMiddle && s > kMiddle) {
      slider_->setPos(last_ = kMiddle);
    } else if (last_ == kMiddle && s > kMiddle) {
      // At the middle the slider still has the step sizes of the lower half, so the first step up
      // is computed for the upper one. With a maximum of 1000 percent a page leads to 10556, which
      // is 150 percent.
      slider_->setPos(last_ = int32_t(kMiddle + (page ? 500500 : 100500) / upper));
    } else {
      last_ = s;
    }
  } else {
    last_ = s;
  }
  // Read back from the slider, because the branches above may have moved it away from s.
  const int32_t zoom = ZoomOfSlider(slider_->pos());
  edit_->SetValues(zoom, minimum_, maximum_);
  // Line steps change the number in the edit at once but are reported only with EndTrack.
  if (code == tb::PageUp || code == tb::PageDown || code == tb::ThumbPosition || code == tb::ThumbTrack ||
      code == tb::EndTrack)
    Report(zoom);
}

void CZelScaleCtrl::SetInfo(const ZelScaleInfo& in) {
  if (in.flags & zelscale::Maximum) maximum_ = in.maximum;
  if (in.flags & zelscale::Minimum) minimum_ = in.minimum;
  if (in.flags & zelscale::Position) position_ = in.position;
  bool font = false;
  if (in.flags & zelscale::Font) {
    const QFont f = QtFontOf(in.font);
    // The control takes the font as well, since TextExtent measures with its own font.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(edit_), static_cast<QWidget*>(slider_),
                       static_cast<QWidget*>(label_)})
      w->setFont(f);
    font = true;
  }
  // All limits and the position are stored by now; SliderOfZoom needs them together, so the slider
  // is set once at the end.
  if (in.flags & (zelscale::Maximum | zelscale::Minimum | zelscale::Position)) {
    SetSlider();
    edit_->SetValues(position_, minimum_, maximum_);
  }
  if (font) LayOut();
}

void CZelScaleCtrl::GetInfo(ZelScaleInfo& out) const {
  if (out.flags & zelscale::Position) out.position = position_;
  if (out.flags & zelscale::Maximum) out.maximum = maximum_;
  if (out.flags & zelscale::Minimum) out.minimum = minimum_;
}

QSize CZelScaleCtrl::TextExtent(const QString& text) const {
  const QFontMetrics m(font());
  return QSize(m.horizontalAdvance(text), m.height());
}

void CZelScaleCtrl::NeedSize(int32_t& w, int32_t& h) const {
  const QSize t = TextExtent(percentText(maximum_));
  w = t.width() + 62;
  h = t.height() + 12;
}

void CZelScaleCtrl::LayOut() {
  const QSize t = TextExtent(percentText(maximum_));
  const int tw = t.width(), th = t.height(), pw = TextExtent(QStringLiteral("%")).width();
  const int y = (height() - th - 6) / 2, hgt = th + 2;
  edit_->setGeometry(4, y, tw + 2, hgt);
  label_->setGeometry(tw + 12, y, pw + 2, hgt);
  const int sx = tw + pw + 16;
  // The slider fills the width up to 5 pixels from the right edge, but gets 50 when no more than
  // that would be left. With tw 28, pw 10 and a width of 200 it starts at 54 and is 141 wide.
  slider_->setGeometry(sx, y, tw + pw + 71 < width() ? width() - 5 - sx : 50, hgt);
}

void CZelScaleCtrl::resizeEvent(QResizeEvent*) { LayOut(); }

void CZelScaleCtrl::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  plat::gfx::Surface s = plat::gfx::Surface::create(width(), height(), plat::gfx::PixelFormat::Bgr24);
  if (!s.valid()) return;
  plat::gfx::DeviceContext dc(s);
  namespace m = plat::ui::metrics;
  dc.fillRect({0, 0, width(), height()},
              plat::gfx::Brush::solid(plat::gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_BTNFACE))));
  const QRect e = edit_->geometry();
  // QRect::right() is the last pixel inside, so adding 3 to an exclusive edge leaves the same 2
  // pixel margin as on the left.
  drawEdge(dc, RECT{e.left() - 2, e.top() - 2, e.right() + 3, e.bottom() + 3}, edge::Sunken, edge::All);
  QPainter p(this);
  p.drawImage(0, 0, plat::ui::memoryImage(s));
}

}  // namespace zelmain
