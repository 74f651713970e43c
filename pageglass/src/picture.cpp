// The pictures of the page view: the one-bit picture at 1/1 through the
// codec library's scaling and band rotation, the grey picture at smaller
// zooms through TONEFIT.
#include "picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <plat/bytes.h>
#include "raw_page.h"

namespace pageglass {

namespace {

struct ZoomLevel {
  int command, scale, factor, in, out;
};
constexpr ZoomLevel kZooms[] = {
    {40, 10000, 1, 10000, 5000}, {41, 5000, 2, 10000, 3333}, {42, 3333, 3, 5000, 2500}, {43, 2500, 4, 3333, 1666},
    {44, 1666, 6, 2500, 1250},   {45, 1250, 8, 1666, 625},   {46, 625, 16, 1250, 313},  {47, 313, 32, 625, 313},
};

const ZoomLevel& levelOfScale(int scale) {
  for (const ZoomLevel& z : kZooms) {
    if (z.scale == scale) return z;
  }
  return kZooms[3];
}

constexpr uint8_t kGrey0Half[16] = {0, 0, 3, 3, 3, 6, 6, 6, 7, 7, 7, 10, 10, 10, 14, 14};
constexpr uint8_t kGrey0[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr uint8_t kGrey1Half[16] = {0, 0, 5, 5, 5, 8, 8, 8, 9, 9, 9, 12, 12, 12, 15, 15};
constexpr uint8_t kGrey1[32] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15,
                                0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12, 13, 14, 15};
constexpr uint8_t kGrey2Half[16] = {0, 0, 4, 4, 4, 7, 7, 7, 8, 8, 8, 11, 11, 11, 15, 15};

int roundUp(int v, int to) { return (v + to - 1) / to * to; }

bool allocate(std::vector<uint8_t>& v, size_t n) {
  try {
    v.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    return false;
  }
}

// Where a turned page lies in its buffer: the geometry the band rotation
// gives it, and the padding it leaves around the page.
struct Turned {
  int columns = 0, rows = 0;
  size_t pitch = 0;  // bytes
  int padLeft = 0, padTop = 0;
};

Turned turnedGeometry(const PageFacts& page, int rotation) {
  const int w = page.width, h = page.height;
  const int sourcePitch = int(rawLineBytes(size_t(w)) * 8);
  const int h8 = roundUp(h, 8);
  switch (rotation) {
    case 90:  // bands fill 8-pixel columns from the right; the last band's spare lines end on the left
      return {h8, roundUp(w, 8), rawLineBytes(size_t(h8)), h8 - h, 0};
    case 180:  // bands fill 8-line rows from the bottom; the whole pitch is turned
      return {sourcePitch, h8, size_t(sourcePitch / 8), sourcePitch - w, h8 - h};
    case 270:  // bands fill 8-pixel columns from the left; the pitch's spare bits end on top
      return {h8, sourcePitch, rawLineBytes(size_t(h8)), 0, sourcePitch - w};
    default: return {w, h, rawLineBytes(size_t(w)), 0, 0};
  }
}

// Turns band `b` (8 lines from the top of the page) into its place.
uint32_t placeBand(const CodecEntries& codec, int rotation, uint8_t* band, size_t bandPitch, int width, const Turned& t,
                   uint8_t* picture, int b) {
  RAW2ROTATESTR r;
  std::memset(&r, 0, sizeof r);
  r.Angle = uint16_t(rotation);
  r.lpSrcBuff = band;
  r.PitchSrcBuff = uint16_t(bandPitch * 8);
  r.HeightSrcBuff = 8;
  r.PitchDstBuff = uint16_t(t.pitch * 8);
  r.RotateWidth = uint16_t(roundUp(width, 8));
  switch (rotation) {
    case 90: r.lpDstBuff = picture + (size_t(t.columns / 8) - 1 - size_t(b)); break;
    case 270: r.lpDstBuff = picture + size_t(b); break;
    default: r.lpDstBuff = picture + (size_t(t.rows / 8) - 1 - size_t(b)) * 8 * t.pitch; break;
  }
  return codec.rotate(&r);
}

void showFailure(const Boxes& boxes, uint32_t status) {
  boxes.show("Error Occured !", "DEBUG");
  boxes.formatted("DEBUG", "status=%04X", unsigned(status));
}

void setGeometry(Picture& p, const Turned& t) {
  p.columns = t.columns;
  p.rows = t.rows;
  p.pitch = t.pitch;
  p.padLeft = t.padLeft;
  p.padTop = t.padTop;
}

}  // namespace

int zoomScale(int command) {
  for (const ZoomLevel& z : kZooms) {
    if (z.command == command) return z.scale;
  }
  return 2500;
}
int zoomFactor(int scale) { return levelOfScale(scale).factor; }
int zoomCommandOf(int scale) { return levelOfScale(scale).command; }
int nextZoomIn(int scale) { return levelOfScale(scale).in; }
int nextZoomOut(int scale) { return levelOfScale(scale).out; }

int zoomForResolution(int dpi) {
  if (dpi < 150) return 40;
  if (dpi < 250) return 41;
  if (dpi < 350) return 42;
  if (dpi < 450) return 43;
  if (dpi < 650) return 44;
  return 45;
}

const uint8_t* greyTable(int displayMode, int factor) {
  switch (displayMode) {
    case 0: return factor == 2 ? kGrey0Half : kGrey0;
    case 1: return factor == 2 ? kGrey1Half : kGrey1;
    default: return factor == 2 ? kGrey2Half : nullptr;
  }
}

std::vector<uint8_t> greyHeader(int columns, int rows, int factor, int xDpi, int yDpi, uint32_t coloursUsed) {
  std::vector<uint8_t> h;
  plat::bytes::appendLe32(h, 40);
  plat::bytes::appendLe32(h, uint32_t(columns));
  plat::bytes::appendLe32(h, uint32_t(rows));
  plat::bytes::appendLe16(h, 1);
  plat::bytes::appendLe16(h, 4);
  plat::bytes::appendLe32(h, 0);
  plat::bytes::appendLe32(h, uint32_t(columns / 2 * rows));
  plat::bytes::appendLe32(h, uint32_t(xDpi / factor) * 5000 / 127 + 1);
  plat::bytes::appendLe32(h, uint32_t(yDpi / factor) * 5000 / 127 + 1);
  plat::bytes::appendLe32(h, coloursUsed);
  plat::bytes::appendLe32(h, 0);
  for (int i = 0; i < 16; ++i) {
    uint8_t grey = uint8_t(255 - 17 * i);
    h.insert(h.end(), {grey, grey, grey, 0});
  }
  return h;
}

uint32_t zoomPage(const CodecEntries& codec, RawPageReader& in, const PageFacts& page, int dstWidth, int dstHeight,
                  uint8_t* band, size_t pitch, uint16_t bandLines, const std::function<uint32_t(int lines)>& onBand) {
  const size_t srcPitch = in.lineBytes();
  uint16_t chunk = 32;
  while (chunk > 1 && chunk * srcPitch > 65535) chunk /= 2;
  std::vector<uint8_t> source(chunk * srcPitch);
  std::vector<uint16_t> odd(size_t(page.width) + 5), even(size_t(page.width) + 5);
  std::vector<uint8_t> lineCopy((size_t(dstWidth) + 7) / 8);
  RAW2ZOOMSTR z;
  std::memset(&z, 0, sizeof z);
  z.Command = CODEC_START;
  z.lpSrcBuff = source.data();
  z.PitchSrcBuff = uint16_t(srcPitch * 8);
  z.HeightSrcBuff = chunk;
  z.SrcWidth = page.width;
  z.SrcHeight = page.height;
  z.lpDstBuff = band;
  z.PitchDstBuff = uint16_t(pitch * 8);
  z.HeightDstBuff = bandLines;
  z.DstWidth = uint16_t(dstWidth);
  z.DstHeight = uint16_t(dstHeight);
  z.lpChangesOdd = odd.data();
  z.lpChangesEven = even.data();
  z.lpLineCopy = lineCopy.data();
  in.read(source.data(), chunk);
  for (int done = 0;;) {
    uint32_t status = codec.zoom(&z);
    if (status == CODEC_MORE_INPUT) {
      in.read(source.data(), chunk);
      z.lpSrcBuff = source.data();
      z.HeightSrcBuff = chunk;
      z.Command = CODEC_MORE_INPUT;
      continue;
    }
    if (status != CODEC_OUTPUT_FULL && status != CODEC_DONE) return status;
    const int lines = std::min<int>(bandLines, dstHeight - done);
    done += lines;
    if (lines > 0) {
      uint32_t next = onBand(lines);
      if (next != CODEC_DONE) return next;
    }
    if (status == CODEC_DONE || done >= dstHeight) return CODEC_DONE;
    std::memset(band, 0, pitch * bandLines);
    z.lpDstBuff = band;
    z.HeightDstBuff = bandLines;
    z.Command = CODEC_OUTPUT_FULL;
  }
}

bool BuildBilevelView(const PictureSource& src, Picture& out) {
  out = Picture{};
  const PageFacts& page = src.page;
  const Turned t = turnedGeometry(page, src.rotation);
  Picture p;
  setGeometry(p, t);
  if (!allocate(p.bits, t.pitch * size_t(t.rows))) {
    src.boxes.show(src.rotation == 270 ? "Cannot Allocate Memory., Changed Normal Scroll."
                                       : "Cannot Allocate Memory, Changed Normal Scroll.",
                   "High-Speed Scroll");
    return false;
  }
  RawPageReader in(src.rawPage, page.width);
  if (!in) {
    src.boxes.show("File Not Found !", "Paint");
    return false;
  }
  uint32_t status;
  if (src.rotation == 0) {
    // The picture itself takes the scaled lines.
    status = zoomPage(src.codec, in, page, page.width, page.height, p.bits.data(), t.pitch, page.height,
                      [](int) { return uint32_t(CODEC_DONE); });
  } else {
    // Bands of 8 lines, each turned into its place.
    std::vector<uint8_t> band(8 * in.lineBytes());
    int b = 0;
    status = zoomPage(src.codec, in, page, page.width, page.height, band.data(), in.lineBytes(), 8, [&](int) {
      return placeBand(src.codec, src.rotation, band.data(), in.lineBytes(), page.width, t, p.bits.data(), b++);
    });
  }
  if (status != CODEC_DONE) showFailure(src.boxes, status);
  out = std::move(p);  // as far as it was built
  return true;
}

bool BuildGreyView(const PictureSource& src, int factor, Picture& out) {
  out = Picture{};
  const PageFacts& page = src.page;
  const Turned t = turnedGeometry(page, src.rotation);
  const int rowsOut = src.rotation == 180 ? (t.rows + factor - 1) / factor : t.rows / factor;
  Picture p;
  p.grey = true;
  p.factor = factor;
  p.columns = roundUp(std::max(t.columns / factor, 1), 8);
  p.rows = roundUp(std::max(rowsOut, 1), src.rotation == 90 || src.rotation == 270 ? 16 : 8);
  p.pitch = size_t(p.columns / 2);
  p.padLeft = t.padLeft / factor;
  p.padTop = t.padTop / factor;
  std::vector<uint8_t> turned;
  const bool turning = src.rotation != 0;
  if (!allocate(p.bits, p.pitch * size_t(p.rows)) || (turning && !allocate(turned, t.pitch * size_t(t.rows)))) {
    src.boxes.show("Cannot Allocate Memory.", "TONEFIT");
    return false;
  }
  RawPageReader in(src.rawPage, page.width);
  if (!in) {
    src.boxes.show("File Not Found !", "Paint");
    return false;
  }
  if (turning) {
    // The whole page turned at full size, from strips of 8 lines.
    std::vector<uint8_t> band(8 * in.lineBytes());
    for (int b = 0; b * 8 < page.height; ++b) {
      in.read(band.data(), 8);
      if (b * 8 + 8 > page.height) {
        std::fill(band.begin() + std::ptrdiff_t(size_t(page.height - b * 8) * in.lineBytes()), band.end(), uint8_t(0));
      }
      uint32_t status =
          placeBand(src.codec, src.rotation, band.data(), in.lineBytes(), page.width, t, turned.data(), b);
      if (status != CODEC_DONE) {
        showFailure(src.boxes, status);
        return false;
      }
    }
  }
  const int pitchPixels = int(t.pitch * 8);
  std::vector<uint8_t> block(size_t(factor) * t.pitch);
  std::vector<uint8_t> scratch((size_t(pitchPixels / factor) + 1) / 2 + 1);
  const uint8_t* table = greyTable(src.displayMode, factor);
  for (int r = 0; r < rowsOut; ++r) {
    const uint8_t* lines;
    const int first = r * factor;
    if (!turning) {
      in.read(block.data(), size_t(factor));
      lines = block.data();
    } else if (first + factor <= t.rows) {
      lines = turned.data() + size_t(first) * t.pitch;
    } else {  // a last, partial block: the lines past the page are white
      std::fill(block.begin(), block.end(), uint8_t(0));
      std::memcpy(block.data(), turned.data() + size_t(first) * t.pitch, size_t(t.rows - first) * t.pitch);
      lines = block.data();
    }
    uint16_t blackPixels = 0, darkest = 0;
    src.toneFit(factor, pitchPixels, factor, lines, &blackPixels, &darkest, scratch.data(), table);
    std::memcpy(p.bits.data() + size_t(p.rows - 1 - r) * p.pitch, scratch.data(), std::min(p.pitch, scratch.size()));
  }
  p.header = greyHeader(p.columns, p.rows, factor, page.xResolution, page.yResolution, 16);
  out = std::move(p);
  return true;
}

std::string greyBitmap(const Picture& picture) {
  std::string dib(picture.header.begin(), picture.header.end());
  dib.append(picture.bits.begin(), picture.bits.end());
  return dib;
}

}  // namespace pageglass
