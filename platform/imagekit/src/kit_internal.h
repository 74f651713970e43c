#pragma once
// Inside the imaging kit: the row sink every decoder fills a bitmap through,
// and the format readers and writers.
#include "plat/imagekit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plat::file {
class File;
}

namespace plat::imagekit::detail {

// How a decoder hands over its rows.
enum class RowFormat {
  Indexed,  // one byte per pixel, an index into the source palette
  Grey,     // one byte per pixel, 0 black
  Rgb,      // three bytes per pixel
  Bgr,
};

struct Rgb8 {
  uint8_t r, g, b;
};

// Receives the decoded rows of a page (top line first) and packs them into
// a bitmap of the depth asked for, or at 24 bits into a caller's rows.
class RowSink {
 public:
  RowSink(Bitmap& target, uint16_t bits, const Limits& limits) : out_(&target), bits_(bits), limits_(limits) {}
  RowSink(const Rows& rows, const Limits& limits) : rows_(rows), bits_(24), limits_(limits) {}
  // Declares the page; false when it breaks the limits or memory runs out.
  Status begin(uint32_t width, uint32_t height, RowFormat format, std::span<const Rgb8> palette, uint32_t xDpi,
               uint32_t yDpi);
  // Line `y` (from the top) in the declared format.
  void put(uint32_t y, const uint8_t* samples);
  // Line `y` of a one-bit indexed page as packed bits (leftmost pixel in the
  // most significant bit): taken as it is when the target keeps one-bit
  // indices, which is what put() of the unpacked indices gives.  False, and
  // nothing done, for any other target.
  bool putPackedBits(uint32_t y, const uint8_t* bits);
  // Where a decoder may write line `y` straight into the bitmap: only when
  // the declared format is the bitmap's own layout (Bgr at 24 bits);
  // null otherwise.
  uint8_t* direct(uint32_t y);
  uint32_t width() const { return width_; }
  // The declared resolution, as a bitmap keeps it.
  uint32_t xDpi() const { return dpiFromPpm(static_cast<int32_t>(ppmFromDpi(xDpi_))); }
  uint32_t yDpi() const { return dpiFromPpm(static_cast<int32_t>(ppmFromDpi(yDpi_))); }

 private:
  uint8_t greyOf(const uint8_t* px) const;
  uint8_t* lineAt(uint32_t y);
  Bitmap* out_ = nullptr;  // none: the caller's rows
  Rows rows_;
  uint32_t xDpi_ = 0, yDpi_ = 0;
  uint16_t bits_;
  Limits limits_;
  uint32_t width_ = 0, height_ = 0;
  RowFormat format_ = RowFormat::Grey;
  std::vector<Rgb8> palette_;
  bool keepIndices_ = false;
  std::array<uint8_t, 256> paletteGrey_{};
};

// Sizes a decoder may declare.
bool withinLimits(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits);

// Alpha composed on white.
inline uint8_t onWhite(uint8_t v, uint8_t a) { return static_cast<uint8_t>((v * a + 255 * (255 - a) + 127) / 255); }
inline uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
}

Kind sniff(std::span<const uint8_t> file);

// Format readers: probe fills kind, pages and the page; load decodes the page.
Status bmpProbe(std::span<const uint8_t> file, Probe& out);
Status bmpLoad(std::span<const uint8_t> file, RowSink& sink);
Status jpegProbe(std::span<const uint8_t> file, Probe& out);
Status jpegLoad(std::span<const uint8_t> file, RowSink& sink);
Status pngProbe(std::span<const uint8_t> file, Probe& out);
Status pngLoad(std::span<const uint8_t> file, RowSink& sink);
// What a walk of a TIFF file's directory chain found: its page count (0:
// not counted) and where each page's directory lies, so that a later read
// of a page starts at its directory instead of following the chain to it.
struct TiffChain {
  uint32_t pages = 0;
  std::shared_ptr<const std::vector<uint64_t>> directories;  // page 1 first
  // The offset of the directory a read of `page` reads (0 as the first
  // page, a page past the last as the last); 0 when not known.
  uint64_t directoryOf(uint32_t page) const {
    if (!directories || directories->empty() || pages != directories->size()) return 0;
    const size_t at = page == 0 ? 0 : std::min<size_t>(page, directories->size()) - 1;
    return (*directories)[at];
  }
};

// A count known already (`chain.pages` not 0) spares reading every directory
// again; a probe that counts fills `chain`.
Status tiffProbe(std::span<const uint8_t> file, uint32_t page, TiffChain& chain, Probe& out);
// The same from an open file, reading only what the directories need.
Status tiffProbeFile(const plat::file::File& file, uint32_t page, TiffChain& chain, Probe& out);
Status tiffLoad(std::span<const uint8_t> file, uint32_t page, const TiffChain& chain, RowSink& sink,
                const Limits& limits);
// The same from an open file, reading only the directories and the page's strips.
Status tiffLoadFile(const plat::file::File& file, uint32_t page, const TiffChain& chain, RowSink& sink,
                    const Limits& limits);

// Format writers into memory.  The bitmap is of a depth the format takes.
Status bmpEncode(const Bitmap& bmp, bool rle, std::vector<uint8_t>& out);
Status jpegEncode(const Bitmap& bmp, Coding coding, uint32_t quality, std::vector<uint8_t>& out);
Status pngEncode(const Bitmap& bmp, std::vector<uint8_t>& out);
// A one-page TIFF file of the lines in the given byte order.
Status tiffEncode(const PageLines& page, Coding coding, uint32_t quality, bool bigEndian, std::vector<uint8_t>& out);
// The same (little-endian) written into an empty open file as it is coded.
Status tiffEncodeFile(const PageLines& page, Coding coding, uint32_t quality, plat::file::File& file);

// `pixels` 24-bit pixels of `in` into `out` with the first and third bytes
// exchanged (blue, green, red to red, green, blue and back); the two do not
// overlap.
void swapRedBlue(uint8_t* out, const uint8_t* in, uint32_t pixels);

// A bitmap's lines as the TIFF writer reads them.
PageLines linesOf(const Bitmap& bmp);
// True when every palette entry is grey, as Bitmap::greyPalette.
bool greyPalette(const PageLines& page);

// Multi-page TIFF surgery: the pages of a classic TIFF file, taken apart
// with their data and put together again without coding anything.
struct TiffPage {
  struct Field {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> value;  // in the file's byte order
    int dataOf = -1;             // index into blocks of the data an offset field points at
  };
  std::vector<Field> fields;
  std::vector<std::vector<uint8_t>> blocks;  // strip or tile data
};
struct TiffPages {
  bool bigEndian = false;
  std::vector<TiffPage> pages;
};
Status tiffSplit(std::span<const uint8_t> file, TiffPages& out);
Status tiffJoin(const TiffPages& pages, std::vector<uint8_t>& out);

}  // namespace plat::imagekit::detail
