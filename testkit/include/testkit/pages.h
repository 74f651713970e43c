#pragma once
// Reproducible test pages: bilevel pages at fax sizes with text-like,
// halftone or noise content, and grey and colour pages of any size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct PageSize {
  int width;
  int height;
};
// Fax page sizes in pixels (8 pixels/mm across; fine 7.7 lines/mm, standard 3.85).
inline constexpr PageSize kA4Fine{1728, 2287};
inline constexpr PageSize kA4Standard{1728, 1143};
inline constexpr PageSize kB4Fine{2048, 2803};
inline constexpr PageSize kA3Fine{2432, 3234};

// A page image.  1 bit per pixel: 1 = black, most significant bit leftmost.
// 8 bits: grey levels, 0 = black.  24 bits: three bytes per pixel in the
// order the generator was asked for.  Rows are `stride` bytes apart.
struct Page {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 1;
  size_t stride = 0;
  std::vector<uint8_t> bits;

  uint8_t* row(int y) { return bits.data() + static_cast<size_t>(y) * stride; }
  const uint8_t* row(int y) const { return bits.data() + static_cast<size_t>(y) * stride; }
  bool black(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void setBlack(int x, int y, bool on = true);
  // Bytes of one row that carry pixels (without the padding).
  size_t rowBytes() const { return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8; }
  // True when the pixels (not the padding) of both pages are equal.
  bool samePixels(const Page& other) const;
};

// The lengths of the runs of neighbouring lines, from line 0 of `count`,
// in which `marked(line, i)` holds for one of the `across` pixels i of the
// line: with the dark pixels marked, the bars across a page, top first.
template <class N, class Marked>
std::vector<N> markedLineRuns(N count, N across, const Marked& marked) {
  std::vector<N> runs;
  bool inRun = false;
  for (N line = 0; line < count; ++line) {
    bool any = false;
    for (N i = 0; i < across && !any; ++i) any = marked(line, i);
    if (any && !inRun) runs.push_back(0);
    if (any) ++runs.back();
    inRun = any;
  }
  return runs;
}

// The quarter of a page of `count` lines of `across` pixels that holds the
// most pixels for which `marked(line, i)` holds, clockwise from the top
// left: 0 top left, 1 top right, 2 bottom right, 3 bottom left; 4 when no
// pixel is marked.
template <class N, class Marked>
size_t darkestQuarter(N count, N across, const Marked& marked) {
  size_t in[4] = {};
  for (N line = 0; line < count; ++line)
    for (N i = 0; i < across; ++i)
      if (marked(line, i)) {
        const bool right = i >= across / 2, bottom = line >= count / 2;
        ++in[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
      }
  const size_t found = static_cast<size_t>(std::max_element(std::begin(in), std::end(in)) - in);
  return in[found] ? found : 4;
}

// The quarter (numbered as by darkestQuarter) of the portrait paper that
// shows the top left corner of a PDF page `width` x `height` points large:
// the page is shown turned clockwise by `rotate` degrees, then, when it is
// shown wider than high, turned a quarter back onto the paper.
inline size_t shownCorner(int width, int height, int rotate) {
  const bool shownWide = (width > height) != (rotate % 180 != 0);
  return static_cast<size_t>((rotate / 90 + (shownWide ? 3 : 0)) % 4);
}

// A page of a PDF: its content stream on a media box shown turned
// clockwise by `rotate` degrees.
struct PdfPage {
  std::string content;
  std::string mediaBox = "0 0 595 842";
  int rotate = 0;
};
// A PDF of the pages, its cross-reference table exact.
std::string pdfOfPages(const std::vector<PdfPage>& pages);

// A blank page; rows padded to a multiple of `rowAlign` bytes.
Page blankPage(int width, int height, int bitsPerPixel = 1, size_t rowAlign = 1);

// Lines of glyph-sized blobs in words, ruled lines, a table and a logo block.
Page textPage(PageSize size, uint32_t seed, size_t rowAlign = 1);
// An ordered-dither halftone of a smooth photo-like picture.
Page halftonePage(PageSize size, uint32_t seed, size_t rowAlign = 1);
// The same halftone picture at half the size, each pixel made a dot of 2 x 2.
Page coarseHalftonePage(PageSize size, uint32_t seed);
// Random pixels, each black with the given probability.
Page noisePage(PageSize size, uint32_t seed, double density = 0.5, size_t rowAlign = 1);

// Grey (8 bits) and colour (24 bits) pages: gradients, shapes and noise.
Page greyPage(int width, int height, uint32_t seed, size_t rowAlign = 1);
enum class ColourOrder { RGB, BGR };
Page colourPage(int width, int height, uint32_t seed, ColourOrder order = ColourOrder::BGR, size_t rowAlign = 1);

// A portrait picture for printing tests, 300 x 420 RGB pixels: its top
// third in the colour (r, g, b), the rest white.
Page bandedPicture(uint8_t r, uint8_t g, uint8_t b);

// A packed device-independent bitmap of the page (BITMAPINFOHEADER, colour
// table, bottom-up rows padded to 4 bytes) at the resolutions: 1-bit pages
// with the table black, white (so white is a set bit), 8-bit with a grey
// ramp, 24-bit pages as they are (blue, green, red for a BGR page).
std::vector<uint8_t> packedDib(const Page& page, int32_t xDpi, int32_t yDpi);

// Portable bitmap files (PBM P4, PGM P5, PPM P6 in RGB order) for
// independent tools; a 24-bit page is written in the order given.
bool writePnm(const Page& page, const std::string& path, ColourOrder order = ColourOrder::RGB);
// Reads P4, P5 and P6 files (rows packed to bytes).  False on a bad file.
bool readPnm(const std::string& path, Page& page);

// A small deterministic generator (splitmix64), the same on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A number in [0, n).
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  // A number in [lo, hi].
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<uint32_t>(hi - lo + 1))); }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t state_;
};

}  // namespace testkit
