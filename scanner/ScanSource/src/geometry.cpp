/*
 * Works out the size, resolution and position of a scanned image and converts its lines for
 * delivery. GeometryOf validates the scan settings and yields the ImageGeometry whose row size and
 * length FillDibRows relies on. Frames go both ways between pixels and TWAIN units, through
 * FrameOfPixels and CheckFrame, with resolutions as dots per inch. The functions keep no state
 * between calls.
 */
#include "geometry.h"

#include "containers.h"
#include "image_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scansource {

namespace {

using scanner::ScanArea;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

// Limits the bytes of a whole image, and its line count, to what a signed 32-bit number can hold.
constexpr uint64_t kLargestImage = 0x7FFFFFFF;
constexpr uint32_t kStripBytes = 65536;

// Truncated, then one more when the first decimal is 5 or more.
int64_t roundHalfUp(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

// Any unit other than centimetres is treated as inches.
double inUnit(double inches, TW_UINT16 unit) { return unit == TWUN_CENTIMETERS ? inches * 2.54 : inches; }

}  // namespace

uint32_t BytesPerRow(uint8_t bits, uint32_t width) {
  uint64_t bytes = 0;
  switch (bits) {
    case 1: bytes = (uint64_t{width} + 7) / 8; break;
    case 4: bytes = (uint64_t{width} + 1) / 2; break;
    case 8: bytes = width; break;
    default: bytes = uint64_t{width} * 3; break;
  }
  // Rows are padded to a multiple of 4 bytes, as a DIB needs: 2550 pixels take 319 bytes at 1 bit,
  // padded to 320, and 7650 at 24 bits, padded to 7652. The cap is the largest multiple of 4 in 32
  // bits.
  return static_cast<uint32_t>(std::min<uint64_t>((bytes + 3) / 4 * 4, UINT32_MAX & ~3u));
}

bool GeometryOf(const ScanConfigTable& t, const ScanParaBlock& para, ImageGeometry& out) {
  // Must come first, because the image type and resolution are used as table indexes below.
  if (!SettingsFit(t, para)) return false;
  const ScanArea& a = para.Area;
  if (a.Right < a.Left || a.Bottom < a.Top) return false;
  const ScanTypeEntry& e = t.Types[para.Head.ImageType];
  const uint8_t bits = e.BitDepth;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  // Both edges belong to the area, so 0 to 2549 is 2550 pixels; the sum is made in 64 bits to keep
  // the added 1 from wrapping.
  const uint64_t width = uint64_t{a.Right} - a.Left + 1, length = uint64_t{a.Bottom} - a.Top + 1;
  // This width limit keeps three bytes per pixel plus padding within 32 bits, so BytesPerRow does
  // not reach its cap.
  if (width > UINT32_MAX / 4 || length > kLargestImage) return false;
  ImageGeometry g;
  g.width = static_cast<uint32_t>(width);
  g.length = static_cast<uint32_t>(length);
  g.bitsPerPixel = bits;
  g.bytesPerRow = BytesPerRow(bits, g.width);
  g.colorKind = e.ImageType;
  // These point into the configuration table, which has to outlive the geometry.
  g.type = &e;
  g.resolution = &e.Resolutions[para.Head.Resolution];
  if (g.imageBytes() > kLargestImage) return false;
  out = g;
  return true;
}

// Takes bytes per row and the number of lines; the preferred and smallest sizes are whole lines.
// For 320 and 1000, 204 lines fit a strip: preferred is 65280, and the minimum is a tenth of the
// image, 100 lines or 32000 bytes.
TW_SETUPMEMXFER MemoryBufferSizes(uint32_t b, uint32_t l) {
  const uint64_t whole = uint64_t{l} * b;
  // A line wider than 64 KB still makes a strip of one line.
  const uint64_t fit = std::max<uint64_t>(kStripBytes / std::max<uint32_t>(b, 1), 1);
  const uint64_t tenth = l / 10;
  TW_SETUPMEMXFER m{};
  m.MaxBufSize = static_cast<TW_UINT32>(whole);
  if (whole > kStripBytes) {
    m.Preferred = static_cast<TW_UINT32>(fit * b);
    // Below 10 lines a tenth would be 0, so short images get a minimum of one line.
    m.MinBufSize = l < 11 ? b : static_cast<TW_UINT32>((tenth < fit ? tenth : fit) * b);
  } else {
    m.MinBufSize = l < 11 ? b : static_cast<TW_UINT32>(tenth * b);
    m.Preferred = m.MinBufSize;
  }
  return m;
}

double DotsPerInch(const ScanResEntry& r, bool horizontal) {
  const double v = horizontal ? r.XResolution : r.YResolution;
  // Unit 0 is dots per millimetre: 8 becomes 203.2.
  return r.Unit == 0 ? v * 25.4 : v;
}

int32_t PelsPerMeter(const ScanResEntry& r, bool horizontal) {
  return static_cast<int32_t>(std::clamp<int64_t>(roundHalfUp(DotsPerInch(r, horizontal) / 25.4 * 1000), 0, INT32_MAX));
}

uint32_t WholeDotsPerInch(const ScanResEntry& r, bool horizontal) {
  const double dpi = DotsPerInch(r, horizontal);
  // Unit 1 drops the fraction, other units round: 12 dots per millimetre are 304.8 and give 305.
  const int64_t whole = r.Unit == 1 ? static_cast<int64_t>(dpi) : roundHalfUp(dpi);
  return static_cast<uint32_t>(std::clamp<int64_t>(whole, 0, UINT32_MAX));
}

bool FlavorInverts(uint8_t colorKind, TW_UINT16 flavor, uint8_t firstRed) {
  if (colorKind != 0) return false;
  // In TWAIN's vanilla flavour 0 is the lightest value, so data whose first entry is already 0xFF
  // stays as it is; otherwise a first entry of 0 does.
  return flavor == TWPF_VANILLA ? firstRed != 0xFF : firstRed != 0;
}

// The fraction is always added, also for negative numbers: -1.5 is whole part -2 and fraction
// 32768.
double Fix32Value(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

TW_FRAME FrameOfArea(const ScanArea& a, double xDpi, double yDpi, TW_UINT16 unit) {
  // The last pixel is included in the area, so the frame ends one further: 0 to 2549 at 300 dpi
  // gives 0 to 8.5 inches.
  return FrameOfPixels(a.Left, a.Top, double(a.Right) + 1, double(a.Bottom) + 1, xDpi, yDpi, unit);
}

TW_FRAME FrameOfPixels(double left, double top, double right, double bottom, double xDpi, double yDpi,
                       TW_UINT16 unit) {
  TW_FRAME f;
  f.Left = MakeFix32(inUnit(left / xDpi, unit));
  f.Top = MakeFix32(inUnit(top / yDpi, unit));
  f.Right = MakeFix32(inUnit(right / xDpi, unit));
  f.Bottom = MakeFix32(inUnit(bottom / yDpi, unit));
  return f;
}

uint32_t PagePixels(int32_t millimetres, double dpi) {
  return static_cast<uint32_t>(std::clamp<int64_t>(roundHalfUp(millimetres / 25.4 * dpi), 0, UINT32_MAX));
}

FrameCheck CheckFrame(const TW_FRAME& f, double xDpi, double yDpi, TW_UINT16 unit, int32_t paperWidthMm,
                      int32_t paperLengthMm) {
  const double perInch = unit == TWUN_CENTIMETERS ? 10 / 25.4 : 1;
  FrameCheck c;
  c.left = Fix32Value(f.Left) * perInch * xDpi;
  c.right = Fix32Value(f.Right) * perInch * xDpi;
  c.top = Fix32Value(f.Top) * perInch * yDpi;
  c.bottom = Fix32Value(f.Bottom) * perInch * yDpi;
  c.maxWidth = PagePixels(paperWidthMm, xDpi);
  c.maxLength = PagePixels(paperLengthMm, yDpi);
  const double width = std::round(c.right - c.left), length = std::round(c.bottom - c.top);
  // Edges are truncated but sizes rounded, which tolerates small conversion errors: on 210 mm at
  // 300 dpi, 2480 pixels, a frame from 0 to 2480.4 passes, while 2480.6 rounds to a width of 2481
  // and is refused.
  const auto over = [](double v, uint32_t max) { return std::trunc(v) > max; };
  // Edges before the page's start are refused too: they have no pixels.
  c.accepted = width <= c.maxWidth && length <= c.maxLength && c.left < c.right && c.top < c.bottom &&
               c.left >= 0 && c.top >= 0 && !over(c.left, c.maxWidth) && !over(c.right, c.maxWidth) &&
               !over(c.top, c.maxLength) && !over(c.bottom, c.maxLength);
  return c;
}

double PaperEdge(int32_t millimetres, TW_UINT16 unit) {
  // Rounds to the nearest fiftieth of an inch, so 216 mm becomes 8.5 inches and 297 mm becomes
  // 11.7.
  return inUnit(std::floor(millimetres / 25.4 * 50 + 0.5) / 50, unit);
}

}  // namespace scansource

namespace scansource {

// The two buffers must not overlap. Inversion flips whole bytes, padding included, so it works the
// same for 1, 4 and 8 bits.
void CopyFlavored(const uint8_t* from, uint8_t* to, size_t n, bool invert) {
  if (!invert) {
    std::memcpy(to, from, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(~from[i]);
}

void FillDibRows(const ImageGeometry& g, const uint8_t* lines, bool invert, uint8_t* rows) {
  const size_t b = g.bytesPerRow;
  for (uint32_t i = 0; i < g.length; ++i) {
    const uint8_t* line = lines + i * b;
    uint8_t* row = rows + size_t(g.length - 1 - i) * b;
    if (g.bitsPerPixel != 24) {
      CopyFlavored(line, row, b, invert);
      continue;
    }
    // Swaps red and blue, since a DIB holds blue first. The invert flag has no effect here, and
    // padding bytes at the row's end are left as the caller set them.
    for (uint32_t x = 0; x < g.width; ++x) {
      row[3 * x] = line[3 * x + 2];
      row[3 * x + 1] = line[3 * x + 1];
      row[3 * x + 2] = line[3 * x];
    }
  }
}

}  // namespace scansource
