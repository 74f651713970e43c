#pragma once
// A strip of the hue circle corrected by the viewer library's colour
// correction with the hue, chroma and brightness it is given: the hue and
// chroma dialog shows one with the values it opened with and one that
// follows its sliders.
#include <plat/gfx/surface.h>

#include <QWidget>

#include <cstdint>

struct ZelBmpHandle;

namespace zelmain {

// The strip's picture: 360 x 10, 24 bits, column x the saturated colour of
// hue (x + 180) mod 360 degrees, red in the middle.
inline constexpr int kHueStripResource = 2110;

class CZelHueBar : public QWidget {
 public:
  explicit CZelHueBar(QWidget* parent = nullptr);
  ~CZelHueBar() override;

  void SetMaxima(int32_t hue, int32_t chroma, int32_t brightness);
  void SetValues(int32_t hue, int32_t chroma, int32_t brightness);
  void SetHue(int32_t v);
  void SetChroma(int32_t v);
  void SetBrightness(int32_t v);
  // 0 loaded, 1 no such picture, 3 the bitmap could not be made.
  int Load(int resource);
  // The corrected strip drawn over the whole control (empty without one).
  plat::gfx::Surface Picture() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The working strip made again from the source with the current values.
  bool Apply();
  void ApplyIfChanged();

  ZelBmpHandle* source_ = nullptr;
  ZelBmpHandle* working_ = nullptr;
  int32_t values_[3] = {0, 0, 0}, maxima_[3] = {100, 100, 100};
  int32_t applied_[6] = {};
};

}  // namespace zelmain
