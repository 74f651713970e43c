#pragma once
// Test areas for the image correction functions: a picture (what a person
// sees) laid into a buffer in any storage layout, read back, and checked for
// writes outside the area.
#include <retouch/ic_types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ictest {

// A list of image type codes (the type constants are of an unnamed enum).
using Types = std::vector<uint16_t>;

// Pixel values as seen, line 0 at the top: a bit, nibble or byte value, or
// 0xRRGGBB for full colour.
struct Picture {
  uint16_t type = IC_GRAY256;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> px;

  Picture() = default;
  Picture(uint16_t t, uint32_t w, uint32_t h, uint32_t fill = 0)
      : type(t), width(w), height(h), px(size_t(w) * h, fill) {}
  uint32_t& at(uint32_t c, uint32_t r) { return px[size_t(r) * width + c]; }
  uint32_t at(uint32_t c, uint32_t r) const { return px[size_t(r) * width + c]; }
  bool operator==(const Picture& o) const {
    return type == o.type && width == o.width && height == o.height && px == o.px;
  }
};
std::string describe(const Picture& p);

// A pseudo-random picture of a type (each pixel a valid value of the type).
Picture randomPicture(uint16_t type, uint32_t width, uint32_t height, uint32_t seed);
// Random values masked to valid pixels of the type.
uint32_t clampToType(uint16_t type, uint32_t v);

// How an area lies in its buffer.
struct Layout {
  bool bottomUp = false;
  uint32_t x = 0, y = 0;   // the area's origin
  bool bgr = false;        // full colour stored blue first
  bool linesGiven = true;  // dwLines filled in for a top-down buffer too
};
std::string describe(const Layout& l);
// Top-down and bottom-up buffers, areas starting on and inside a byte and
// on odd and even nibbles, both channel orders.
std::vector<Layout> allLayouts();

// A buffer with one area in it; every byte outside the area starts as a
// known pattern.
class Area {
 public:
  Area(uint16_t type, uint32_t width, uint32_t height, const Layout& layout = {});
  Area(const Picture& p, const Layout& layout = {});
  IC_MEMINFO info{};
  std::vector<uint8_t> bytes;

  uint32_t get(uint32_t c, uint32_t r) const;
  void set(uint32_t c, uint32_t r, uint32_t v);
  void load(const Picture& p);
  Picture read() const;
  void fill(uint32_t v);
  // True when no bit outside the area has changed since construction.
  bool outsideIntact() const;
  // True when nothing at all has changed since the last snapshot().
  void snapshot() { saved_ = bytes; }
  bool unchanged() const { return bytes == saved_; }

 private:
  bool insideBit(size_t byteIndex, unsigned bit) const;
  uint8_t* pixelLine(uint32_t r);
  const uint8_t* pixelLine(uint32_t r) const;
  std::vector<uint8_t> initial_, saved_;
};

// A call that maps a source area into a destination area.
using Convert = std::function<uint8_t(const IC_MEMINFO* source, IC_MEMINFO* destination)>;
// Runs the call from `source` into a destination that holds `before`, both
// top-down from the origin, and returns the destination's picture.
Picture convertPlain(const Picture& source, const Picture& before, const Convert& f);
// Runs the call for every pairing of source and destination layouts and
// checks that each gives `want`, writes nothing outside the destination
// area and leaves the source as it was.
void expectEveryLayout(const Picture& source, const Picture& before, const Picture& want, const Convert& f);

// The fixed palette of a type, from the library.
IC_PALINFO fixedPalette(uint16_t type);

// Records the progress reports of one call.
struct ProgressLog {
  static std::vector<int>& steps();
  static void record(int32_t step, int32_t total);
};

}  // namespace ictest
