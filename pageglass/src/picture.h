#pragma once
// The picture of the page view: at 1/1 the turned page as one bit per
// pixel, at every smaller zoom a 16-level grey device-independent bitmap of
// the turned page reduced by the zoom's factor (TONEFIT).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boxes.h"
#include "codec.h"
#include "viewer_state.h"

namespace pageglass {

struct Picture {
  bool grey = false;
  int columns = 0;  // pixels of a row, padding included
  int rows = 0;
  size_t pitch = 0;  // bytes from one row to the next
  int padLeft = 0;   // padding columns left of the page, and rows above it
  int padTop = 0;
  int factor = 1;  // grey reduction factor
  // Bilevel: rows from the top, 1 = black.  Grey: rows from the bottom, two
  // pixels a byte, the left one in the high nibble, 0 white to 15 black.
  std::vector<uint8_t> bits;
  // Grey: the 40-byte bitmap header and the 16-entry palette.
  std::vector<uint8_t> header;

  bool valid() const { return !bits.empty(); }
  // Row y counted from the top of the picture.
  const uint8_t* row(int y) const { return bits.data() + size_t(grey ? rows - 1 - y : y) * pitch; }
  // One pixel: 0/1 for the bilevel picture, the grey level otherwise.
  int pixel(int x, int y) const {
    const uint8_t* r = row(y);
    return grey ? ((x & 1) ? r[x / 2] & 15 : r[x / 2] >> 4) : (r[x / 8] >> (7 - x % 8)) & 1;
  }
};

// Zoom levels: the command of a scale, its grey reduction factor (1 for
// 1/1), and the steps of Zoom In and Zoom Out.
int zoomScale(int command);
int zoomFactor(int scale);
int zoomCommandOf(int scale);
int nextZoomIn(int scale);
int nextZoomOut(int scale);
// The zoom an opened page starts with, from its horizontal resolution.
int zoomForResolution(int dpi);

// The grey table TONEFIT gets for a display mode and factor (null: none).
const uint8_t* greyTable(int displayMode, int factor);

// The 40-byte header and 16-entry palette of a grey picture of `columns` x
// `rows` pixels reduced by `factor` from a page of the given resolutions.
std::vector<uint8_t> greyHeader(int columns, int rows, int factor, int xDpi, int yDpi, uint32_t coloursUsed);

// Everything a picture is built from.
struct PictureSource {
  const CodecEntries& codec;
  ToneFitFn toneFit;
  const Boxes& boxes;
  const std::string& rawPage;
  const PageFacts& page;
  int rotation;
  int displayMode;
};

class RawPageReader;

// Scales the RawPage file read by `in` (the page's size) to dstWidth x
// dstHeight through RAW2ZOOM, source lines in chunks of at most 32 lines and
// 65,535 bytes, the output in bands of `bandLines` lines at `band` (`pitch`
// bytes a line).  `onBand` takes each finished band with its line count and
// answers CODEC_DONE to go on.  Returns CODEC_DONE, the scaler's failing
// status or what `onBand` answered.
uint32_t zoomPage(const CodecEntries& codec, RawPageReader& in, const PageFacts& page, int dstWidth, int dstHeight,
                  uint8_t* band, size_t pitch, uint16_t bandLines, const std::function<uint32_t(int lines)>& onBand);

// BuildBilevelView and BuildGreyView: false (no picture kept) when memory
// or the RawPage file is missing.
bool BuildBilevelView(const PictureSource& src, Picture& out);
bool BuildGreyView(const PictureSource& src, int factor, Picture& out);

// A device-independent bitmap of the grey picture: header, palette and
// pixels, as the clipboard takes it.
std::string greyBitmap(const Picture& picture);

}  // namespace pageglass
