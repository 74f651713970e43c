#pragma once
// The live preview of the correction dialogs: a request to the window the
// caller named (UM_CORRECTION_PREVIEW, sent and answered at once) with the
// kind in wParam and the kind's values in a zeroed global block that the
// receiver frees, or no block for kind 0 (end the preview); the rules that
// decide when a dialog with a preview check box asks; and the slider whose
// tooltip shows its value.
#include <plat/message.h>
#include <plat/ui/scroll_bar.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelmain {

inline constexpr uint32_t UM_CORRECTION_PREVIEW = 11338;

namespace preview {
inline constexpr uint64_t End = 0;
inline constexpr uint64_t Contrast = 1;
inline constexpr uint64_t Colour = 2;
inline constexpr uint64_t Edge = 3;
inline constexpr uint64_t Noise = 4;
inline constexpr uint64_t Slant = 5;
inline constexpr uint64_t Mono = 6;
}  // namespace preview

// Sends the request: the values copied into a new zeroed block (none for an
// empty value list).  False, and nothing sent, without a window or when the
// block cannot be had; a block that reached no receiver is freed here.
bool SendCorrectionPreview(plat::message::HWND to, uint64_t kind, const void* values, size_t bytes);

// When a dialog with a preview check box asks: at the start with the flag
// set, on every change while it is set, when it is switched on (the current
// values) and off (kind 0).  A dialog without a preview window asks nothing.
class CZelPreviewSwitch {
 public:
  // The kind and values of the dialog's current state.
  using Values = std::function<std::vector<uint8_t>()>;
  CZelPreviewSwitch(plat::message::HWND target, uint64_t kind, Values values, bool on);

  bool On() const { return on_; }
  void Opened();
  void Changed();
  void Switch(bool on);
  // Kind 0 while the flag is clear (the black-and-white dialog's method and
  // pattern changes).
  void EndWhileOff();

 private:
  void SendValues();
  plat::message::HWND target_;
  uint64_t kind_;
  Values values_;
  bool on_;
};

// A slider with a tooltip that shows its value as the dialog formats it:
// range, ticks every step, line size 1 and page size the step; the tip
// follows every move, thumb drags too, and the owner hears each request
// with whether it counts for the preview (every one but thumb tracking).
class CZelValueSlider {
 public:
  using Format = std::function<std::string(int32_t position)>;
  using Moved = std::function<void(int code, int32_t position, bool acts)>;
  CZelValueSlider(plat::ui::Trackbar* slider, Format format, Moved moved);

  void SetUp(int32_t minimum, int32_t maximum, int32_t step, int32_t position);
  plat::ui::Trackbar* Slider() const { return slider_; }
  std::string TipText() const;

 private:
  void ShowTip();
  plat::ui::Trackbar* slider_;
  Format format_;
  Moved moved_;
};

}  // namespace zelmain
