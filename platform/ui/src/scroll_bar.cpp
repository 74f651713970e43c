#include <plat/ui/scroll_bar.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace plat::ui {

namespace {

// The request code of a slider action; -1 for a thumb move.
int requestOf(int qtAction) {
  switch (qtAction) {
    case QAbstractSlider::SliderSingleStepAdd: return sb::LineDown;
    case QAbstractSlider::SliderSingleStepSub: return sb::LineUp;
    case QAbstractSlider::SliderPageStepAdd: return sb::PageDown;
    case QAbstractSlider::SliderPageStepSub: return sb::PageUp;
    case QAbstractSlider::SliderToMinimum: return sb::Top;
    case QAbstractSlider::SliderToMaximum: return sb::Bottom;
    default: return -1;
  }
}

// Sets the value while the slider's own signals are to be ignored.
struct Setting {
  bool& flag;
  bool was;
  explicit Setting(bool& f) : flag(f), was(f) { flag = true; }
  ~Setting() { flag = was; }
};

}  // namespace

// ---- ScrollBar

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  // The position moves only when the owner sets it; a drag shows the thumb
  // where the pointer has it meanwhile.
  setTracking(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  apply();
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { action(a); });
  connect(this, &QAbstractSlider::sliderMoved, this, [this](int p) {
    if (!setting_) {
      scrolling_ = true;
      report(sb::ThumbTrack, p);
    }
  });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] {
    if (setting_) return;
    report(sb::ThumbPosition, sliderPosition());
    endScroll();
  });
}

int32_t ScrollBar::maxPos() const {
  const int64_t top = int64_t(max_) - std::max<int64_t>(int64_t(page_) - 1, 0);
  return int32_t(std::max<int64_t>(min_, top));
}

void ScrollBar::apply() {
  Setting s(setting_);
  pos_ = std::clamp(pos_, min_, maxPos());
  setRange(min_, maxPos());
  setPageStep(int(std::clamp<uint32_t>(page_, 1, 0x7FFFFFFF)));
  if (!isSliderDown()) setValue(pos_);
}

int32_t ScrollBar::setScrollInfo(const ScrollInfo& info) {
  if (info.mask & sif::Range) {
    min_ = info.min;
    max_ = std::max(info.min, info.max);
  }
  if (info.mask & sif::Page) page_ = info.page;
  if (info.mask & sif::Pos) pos_ = info.pos;
  apply();
  return pos_;
}

ScrollInfo ScrollBar::scrollInfo() const {
  ScrollInfo i;
  i.min = min_;
  i.max = max_;
  i.page = page_;
  i.pos = pos_;
  i.trackPos = isSliderDown() ? sliderPosition() : pos_;
  return i;
}

int32_t ScrollBar::setScrollPos(int32_t pos) {
  const int32_t old = pos_;
  pos_ = pos;
  apply();
  return old;
}

void ScrollBar::action(int qtAction) {
  if (setting_) return;
  const int code = requestOf(qtAction);
  // The bar stays where it was: the owner moves it.
  {
    Setting s(setting_);
    if (!isSliderDown()) setSliderPosition(pos_);
  }
  if (code < 0) return;
  scrolling_ = true;
  report(code, pos_);
}

void ScrollBar::report(int code, int32_t position) {
  if (handler_) handler_(code, position);
}

void ScrollBar::endScroll() {
  if (!scrolling_) return;
  scrolling_ = false;
  report(sb::EndScroll, pos_);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* e) {
  QScrollBar::mouseReleaseEvent(e);
  endScroll();
}

void ScrollBar::keyReleaseEvent(QKeyEvent* e) {
  QScrollBar::keyReleaseEvent(e);
  if (!e->isAutoRepeat()) endScroll();
}

// ---- UpDownArrows

UpDownArrows::UpDownArrows(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setInvertedAppearance(true);
  // A step's action has moved the position but not yet the value: the
  // position is set to the other direction's step from the value.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    int by = 0;
    switch (action) {
      case SliderSingleStepAdd: by = -singleStep(); break;
      case SliderSingleStepSub: by = singleStep(); break;
      case SliderPageStepAdd: by = -pageStep(); break;
      case SliderPageStepSub: by = pageStep(); break;
      default: return;
    }
    const long long next = static_cast<long long>(value()) + by;
    setSliderPosition(static_cast<int>(std::clamp<long long>(next, minimum(), maximum())));
  });
}

// ---- Trackbar

Trackbar::Trackbar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  // A vertical trackbar has its minimum at the top.
  if (orientation == Qt::Vertical) setInvertedAppearance(true);
  setTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { action(a); });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] {
    if (setting_) return;
    report(tb::ThumbPosition);
    tracking_ = false;
    report(tb::EndTrack);
  });
}

void Trackbar::setTrackRange(int32_t min, int32_t max) {
  Setting s(setting_);
  setRange(min, std::max(min, max));
}

void Trackbar::setPos(int32_t pos) {
  Setting s(setting_);
  setValue(std::clamp(pos, minimum(), maximum()));
}

int32_t Trackbar::setPageSize(int32_t size) {
  const int32_t old = pageStep();
  setPageStep(size);
  return old;
}

int32_t Trackbar::setLineSize(int32_t size) {
  const int32_t old = singleStep();
  setSingleStep(size);
  return old;
}

void Trackbar::action(int qtAction) {
  if (setting_) return;
  const int request = requestOf(qtAction);
  const int code = request < 0 ? tb::ThumbTrack : request;
  // The trackbar moves first, then tells its owner.
  {
    Setting s(setting_);
    setValue(sliderPosition());
  }
  tracking_ = true;
  report(code);
}

void Trackbar::report(int code) {
  if (handler_) handler_(code, value());
}

void Trackbar::keyPressEvent(QKeyEvent* e) {
  int code, to;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: code = tb::LineUp, to = value() - lineSize(); break;
    case Qt::Key_Right:
    case Qt::Key_Down: code = tb::LineDown, to = value() + lineSize(); break;
    case Qt::Key_PageUp: code = tb::PageUp, to = value() - pageSize(); break;
    case Qt::Key_PageDown: code = tb::PageDown, to = value() + pageSize(); break;
    case Qt::Key_Home: code = tb::Top, to = minimum(); break;
    case Qt::Key_End: code = tb::Bottom, to = maximum(); break;
    default: e->ignore(); return;
  }
  setPos(to);
  tracking_ = true;
  report(code);
}

void Trackbar::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat() || !tracking_) return QSlider::keyReleaseEvent(e);
  tracking_ = false;
  report(tb::EndTrack);
}

void Trackbar::mouseReleaseEvent(QMouseEvent* e) {
  QSlider::mouseReleaseEvent(e);
  if (!tracking_) return;
  tracking_ = false;
  report(tb::EndTrack);
}

}  // namespace plat::ui
