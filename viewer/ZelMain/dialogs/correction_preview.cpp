// Preview requests of the correction dialogs and the value slider.
#include "correction_preview.h"

#include <scribe/records.h>

#include <QCursor>
#include <QToolTip>

#include <cstring>
#include <utility>

namespace zelmain {

// Turns dialog state into preview requests and slider movement into tooltips and callbacks.
// CZelPreviewSwitch asks its values callback afresh for each send of values, so a request carries
// the state of that moment, and SendCorrectionPreview copies it into a block that belongs to the
// receiver once the send succeeds. CZelValueSlider works apart from the switch: its moved callback
// tells the owner whether a scroll counts, and the owner decides whether to call Changed.
bool SendCorrectionPreview(plat::message::HWND to, uint64_t kind, const void* values, size_t bytes) {
  if (to == 0) return false;
  void* block = nullptr;
  if (bytes > 0) {
    block = iiGlobalAlloc(bytes);
    if (!block) return false;
    std::memcpy(block, values, bytes);
  }
  const plat::message::Result r =
      plat::message::sendMessage(to, UM_CORRECTION_PREVIEW, kind, int64_t(reinterpret_cast<intptr_t>(block)));
  if (r == plat::message::Result::Ok) return true;
  // A send that timed out may still be answered, and the block freed
  // then; any other failure never reached a receiver.
  if (r != plat::message::Result::Timeout) iiGlobalFree(block);
  return false;
}

CZelPreviewSwitch::CZelPreviewSwitch(plat::message::HWND target, uint64_t kind, Values values, bool on)
    : target_(target), kind_(kind), values_(std::move(values)), on_(on) {}

void CZelPreviewSwitch::SendValues() {
  // The vector outlives the send, which copies from it; an empty one goes out as a request without
  // a block.
  const std::vector<uint8_t> v = values_ ? values_() : std::vector<uint8_t>{};
  SendCorrectionPreview(target_, kind_, v.data(), v.size());
}

void CZelPreviewSwitch::Opened() {
  if (on_) SendValues();
}

void CZelPreviewSwitch::Changed() {
  if (on_) SendValues();
}

void CZelPreviewSwitch::Switch(bool on) {
  on_ = on;
  if (on) SendValues();
  else SendCorrectionPreview(target_, preview::End, nullptr, 0);
}

void CZelPreviewSwitch::EndWhileOff() {
  if (!on_) SendCorrectionPreview(target_, preview::End, nullptr, 0);
}

CZelValueSlider::CZelValueSlider(plat::ui::Trackbar* slider, Format format, Moved moved)
    : slider_(slider), format_(std::move(format)), moved_(std::move(moved)) {
  // Without a slider no handler is connected and SetUp returns early, so ShowTip, which does not
  // check the pointer, is never reached.
  if (!slider_) return;
  // The handler captures this, so the object must keep its address for as long as the slider can
  // scroll.
  slider_->onScroll([this](int code, int32_t position) {
    ShowTip();
    if (moved_) moved_(code, position, code != plat::ui::tb::ThumbTrack);
  });
}

void CZelValueSlider::SetUp(int32_t minimum, int32_t maximum, int32_t step, int32_t position) {
  if (!slider_) return;
  slider_->setTrackRange(minimum, maximum);
  slider_->setTickInterval(step);
  slider_->setTickPosition(QSlider::TicksBelow);
  // The position follows the range, because a Qt slider confines its value to the range in force.
  slider_->setPos(position);
  slider_->setLineSize(1);
  slider_->setPageSize(step);
  ShowTip();
}

std::string CZelValueSlider::TipText() const { return slider_ ? slider_->toolTip().toStdString() : std::string(); }

void CZelValueSlider::ShowTip() {
  const QString text = QString::fromStdString(format_ ? format_(slider_->pos()) : std::to_string(slider_->pos()));
  slider_->setToolTip(text);
  // Only a drag pops the tip up at the cursor; other moves just store the text for the next hover.
  if (slider_->isSliderDown()) QToolTip::showText(QCursor::pos(), text, slider_);
}

}  // namespace zelmain
