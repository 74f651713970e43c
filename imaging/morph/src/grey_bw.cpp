// 16M colours to 256 greys, and 256 greys to black and white (threshold,
// ordered dither, error diffusion) and to 4 to 128 grey levels.
#include "grey_bw.h"

#include "diffusion.h"
#include "image.h"
#include "packing.h"
#include "tables.h"

namespace morph {

namespace {

// Values 1 to 3 give the whole weight to a single component; anything else falls back to the
// luminance mix.
GreyWeights dropOutWeights(uint8_t dropOut) {
  switch (dropOut) {
    case 1: return {1, 0, 0};
    case 2: return {0, 1, 0};
    case 3: return {0, 0, 1};
    default: return kLuminanceWeights;
  }
}

// The tests every conversion from 256 greys makes first.
bool greySource(const ImgCvConvRec* rec) {
  return rec && rec->src.bits && rec->dst.bits && rec->src.type == IMGCV_256GRAY;
}

// Source rows of `e.width` grey bytes and destination rows of `dstBits` bits
// a pixel, both addressed by their own height, inside their buffers.
bool greyRowsFit(const ImgCvConvRec& rec, Extent e, unsigned dstBits) {
  return fitsHeight(rec.src, e.height, e.width) && fitsHeight(rec.dst, e.height, rowBytes(dstBits, e.width));
}

// Runs after the rows are written, so a refused conversion leaves the destination's description as
// it was. The halftone conversions do not call it, so their kind stays in dst.halftone.
void markResult(ImgCvConvRec& rec, uint8_t type) {
  rec.dst.type = type;
  rec.dst.halftone = 0;
  rec.dst.resolution = rec.src.resolution;
}

// Black and white by the ordered dither of `matrix`: white where the grey
// value is above the pixel's threshold.
void ditherToBw(ImgCvConvRec& rec, Extent e, const uint8_t matrix[256]) {
  for (uint32_t y = 0; y < e.height; ++y) {
    const uint8_t* in = rowAt(rec.src, y, rec.src.height);
    // The 16 x 16 matrix repeats down and across the image: row 18 uses the 16 entries from 32 on.
    const uint8_t* thresholds = matrix + (y % 16) * 16;
    packBits(rowAt(rec.dst, y, rec.dst.height), e.width, [&](uint32_t x) { return in[x] > thresholds[x % 16]; });
  }
}

int levelConversion(ImgCvConvRec* rec, unsigned levels, uint8_t type) {
  if (!greySource(rec)) return 0;
  const Extent e = common(rec->src, rec->dst);
  // Up to 16 levels an index fits four bits and two pixels share a byte; from 32 levels on each
  // pixel takes a byte. The fit test below has to use the same choice as the loop.
  const bool nibbles = levels <= 16;
  if (!greyRowsFit(*rec, e, nibbles ? 4 : 8)) return 0;
  // The table is built once for all pixels. What gets stored is the level's index, not its grey
  // value.
  uint8_t index[256];
  BuildLevelIndexTable(levels, index);
  for (uint32_t y = 0; y < e.height; ++y) {
    const uint8_t* in = rowAt(rec->src, y, rec->src.height);
    uint8_t* out = rowAt(rec->dst, y, rec->dst.height);
    if (nibbles) packNibbles(out, e.width, [&](uint32_t x) { return index[in[x]]; });
    else
      for (uint32_t x = 0; x < e.width; ++x) out[x] = index[in[x]];
  }
  markResult(*rec, type);
  return 1;
}

}  // namespace

int DiffuseGrayToBw(ImgCvConvRec* rec) {
  DiffusionRandom random;
  const Extent e = common(rec->src, rec->dst);
  // Succeeds on an empty area before any error line is allocated.
  if (e.width == 0 || e.height == 0) return 1;
  if (!greyRowsFit(*rec, e, 1)) return 0;
  // Two error lines: the one the previous row filled and the one this row fills.
  ErrorLines lines;
  if (!lines.allocate(2, e.width)) return 0;
  for (uint32_t y = 0; y < e.height; ++y) {
    const int16_t* current = lines.line(y & 1);
    int16_t* next = lines.line((y & 1) ^ 1);
    // The line still holds the errors the previous row has read; without clearing they would be
    // spread a second time.
    std::memset(next, 0, e.width * sizeof(int16_t));
    const uint8_t* in = rowAt(rec->src, y, rec->src.height);
    // Error for the pixel to the right, kept in a variable here, whereas the colour diffusion adds
    // it to its current line. It restarts at 0 so that the end of one row does not affect the
    // start of the next.
    int16_t carry = 0;
    unsigned r = 0;
    packBits(rowAt(rec->dst, y, rec->dst.height), e.width, [&](uint32_t x) {
      // spreadBelow takes one bit a pixel, so one number lasts for the eight pixels of an output
      // byte. This and `carry` rely on packBits asking for x in rising order.
      if (x % 8 == 0) r = random.next();
      int16_t error;
      // Both stored errors are scaled by 64. A carry of 800, a cell of -160 and a grey of 130 give
      // 640 / 64 + 130 = 140: white, with an error of 140 - 255 = -115 and a next carry of -1840.
      const bool white = threshold(static_cast<int16_t>((carry + current[x]) / 64 + in[x]), error);
      spreadBelow(next, x, error, r);
      carry = static_cast<int16_t>(error * 16);
      return white;
    });
  }
  return 1;
}

}  // namespace morph

using morph::BuildThresholdMatrix;
using morph::Channels;
using morph::channelsOf;
using morph::common;
using morph::DiffuseGrayToBw;
using morph::ditherToBw;
using morph::dropOutWeights;
using morph::Extent;
using morph::fitsLines;
using morph::greyOf;
using morph::greyRowsFit;
using morph::greySource;
using morph::GreyWeights;
using morph::levelConversion;
using morph::markResult;
using morph::packBits;
using morph::rowAt;
using morph::thresholdOf;

NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    // The destination must already be marked as 256 greys here, while the conversions from 256
    // greys do not look at the destination type.
    if (!rec || rec->src.type != IMGCV_16MRGB || rec->dst.type != IMGCV_256GRAY) return 0;
    const ImgCvImage& src = rec->src;
    const ImgCvImage& dst = rec->dst;
    const Extent e = common(src, dst);
    // This conversion addresses rows through `lines`, unlike the ones from 256 greys, which use
    // `height`; the fit test and the rowAt calls must stay on the same basis.
    if (!fitsLines(src, e.height, 3ull * e.width) || !fitsLines(dst, e.height, e.width)) return 0;
    const GreyWeights w = dropOutWeights(rec->settings.dropOutColor);
    const Channels c = channelsOf(src);
    for (uint32_t y = 0; y < e.height; ++y) {
      const uint8_t* in = rowAt(src, y, src.lines);
      uint8_t* out = rowAt(dst, y, dst.lines);
      for (uint32_t x = 0; x < e.width; ++x, in += 3) out[x] = greyOf(w, in[c.red], in[c.green], in[c.blue]);
    }
    return 1;
  });
}

NV_ENTRY int32_t ImgCvCnv256GrayToBw(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!greySource(rec)) return 0;
    const std::optional<uint8_t> t = thresholdOf(rec->settings.threshold);
    if (!t) return 0;
    const Extent e = common(rec->src, rec->dst);
    if (e.width == 0 || e.height == 0) return 1;
    if (!greyRowsFit(*rec, e, 1)) return 0;
    for (uint32_t y = 0; y < e.height; ++y) {
      const uint8_t* in = rowAt(rec->src, y, rec->src.height);
      // A grey equal to the threshold is white: with 128, 127 is black and 128 white. The 8-colour
      // threshold conversion differs, as a component there must lie above it.
      packBits(rowAt(rec->dst, y, rec->dst.height), e.width, [&](uint32_t x) { return in[x] >= *t; });
    }
    markResult(*rec, IMGCV_BW);
    return 1;
  });
}

NV_ENTRY int32_t ImgCvCnv256GrayToBwHalftone(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!greySource(rec)) return 0;
    // DiffuseGrayToBw tests neither the addresses nor the source type, so greySource has to pass
    // first.
    if (rec->dst.halftone == 7) return DiffuseGrayToBw(rec);
    uint8_t matrix[256];
    // A halftone kind for which no matrix can be built ends the call before any row is written.
    if (!BuildThresholdMatrix(rec->dst.halftone, matrix)) return 0;
    const Extent e = common(rec->src, rec->dst);
    if (!greyRowsFit(*rec, e, 1)) return 0;
    ditherToBw(*rec, e, matrix);
    return 1;
  });
}

// This and the five entries after it differ only in the level count and in the type they leave in
// dst.type, which the caller need not set beforehand. Count and type must be changed together,
// since the count alone decides how the pixels are packed.
NV_ENTRY int32_t ImgCvCnv256GrayTo4Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 4, IMGCV_4GRAY); });
}
NV_ENTRY int32_t ImgCvCnv256GrayTo8Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 8, IMGCV_8GRAY); });
}
NV_ENTRY int32_t ImgCvCnv256GrayTo16Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 16, IMGCV_16GRAY); });
}
NV_ENTRY int32_t ImgCvCnv256GrayTo32Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 32, IMGCV_32GRAY); });
}
NV_ENTRY int32_t ImgCvCnv256GrayTo64Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 64, IMGCV_64GRAY); });
}
NV_ENTRY int32_t ImgCvCnv256GrayTo128Gray(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 128, IMGCV_128GRAY); });
}
