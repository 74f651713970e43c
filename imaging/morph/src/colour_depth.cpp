// 16M colours to the other colour types: packed palette indices by
// threshold, quantisation or halftone, and components snapped to levels.
#include "diffusion.h"
#include "image.h"
#include "packing.h"
#include "tables.h"

namespace {

using morph::BuildLevelIndexTable;
using morph::BuildLevelValueTable;
using morph::BuildThresholdMatrix;
using morph::Channels;
using morph::channelsOf;
using morph::common;
using morph::DiffusionRandom;
using morph::ErrorLines;
using morph::Extent;
using morph::fitsHeight;
using morph::packNibbles;
using morph::rowAt;
using morph::rowBytes;
using morph::spreadBelow;
using morph::threshold;
using morph::thresholdOf;

// What a component contributes, by its value: index bits or a level value.
struct ComponentTables {
  // For the index packings the three entries of a pixel are ORed, so the bits used by the tables
  // must not overlap; for Components each entry is written to a byte of its own.
  uint8_t red[256], green[256], blue[256];
};

// Nibbles stores two pixels a byte, Bytes one index a byte and Components three bytes a pixel;
// pack16m derives the destination row length from this.
enum class DepthPacking { Nibbles, Bytes, Components };

// Tests addresses and source type only. The destination's type is not looked at, so the function
// called alone decides what is written.
bool colourSource(const ImgCvConvRec* rec) {
  return rec && rec->src.bits && rec->dst.bits && rec->src.type == IMGCV_16MRGB;
}

bool colourRowsFit(const ImgCvConvRec& rec, Extent e, unsigned dstBits) {
  return fitsHeight(rec.src, e.height, 3ull * e.width) && fitsHeight(rec.dst, e.height, rowBytes(dstBits, e.width));
}

// Writes every processed pixel through the three tables.
int pack16m(ImgCvConvRec* rec, const ComponentTables& t, DepthPacking packing) {
  if (!colourSource(rec)) return 0;
  const Extent e = common(rec->src, rec->dst);
  // An empty common area counts as done, before the size tests can refuse it.
  if (e.width == 0 || e.height == 0) return 1;
  const unsigned bits = packing == DepthPacking::Nibbles ? 4 : packing == DepthPacking::Bytes ? 8 : 24;
  if (!colourRowsFit(*rec, e, bits)) return 0;
  const Channels sc = channelsOf(rec->src), dc = channelsOf(rec->dst);
  for (uint32_t y = 0; y < e.height; ++y) {
    const uint8_t* in = rowAt(rec->src, y, rec->src.height);
    uint8_t* out = rowAt(rec->dst, y, rec->dst.height);
    // Counts from the start of the row, so `in` must stay put while this is in use; only the
    // Components case, which does not call it, moves `in` along.
    auto index = [&](uint32_t x) {
      const uint8_t* p = in + 3 * size_t(x);
      return unsigned(t.red[p[sc.red]] | t.green[p[sc.green]] | t.blue[p[sc.blue]]);
    };
    switch (packing) {
      case DepthPacking::Nibbles: packNibbles(out, e.width, index); break;
      case DepthPacking::Bytes:
        for (uint32_t x = 0; x < e.width; ++x) out[x] = static_cast<uint8_t>(index(x));
        break;
      case DepthPacking::Components:
        for (uint32_t x = 0; x < e.width; ++x, in += 3, out += 3) {
          // Both byte orders are looked up separately, so a source and a destination with opposite
          // orders need no extra pass.
          out[dc.red] = t.red[in[sc.red]];
          out[dc.green] = t.green[in[sc.green]];
          out[dc.blue] = t.blue[in[sc.blue]];
        }
        break;
    }
  }
  return 1;
}

// The cast drops bits pushed past bit 7, so index and shift must fit a byte together: 7 << 5 is
// 224, but 8 << 5 would become 0.
void shiftTable(uint8_t table[256], unsigned shift) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(table[i] << shift);
}

// A palette type of packed level indices: levels and bit position of each component.
int indexConversion(ImgCvConvRec* rec, DepthPacking packing, unsigned redLevels, unsigned greenLevels,
                    unsigned greenShift, unsigned blueLevels, unsigned blueShift) {
  // Red stays in the lowest bits, green and blue move above it. With green at shift 3 and blue at
  // shift 6, the level indices 5, 2 and 3 give 5 | 16 | 192 = 213.
  ComponentTables t;
  BuildLevelIndexTable(redLevels, t.red);
  BuildLevelIndexTable(greenLevels, t.green);
  shiftTable(t.green, greenShift);
  BuildLevelIndexTable(blueLevels, t.blue);
  shiftTable(t.blue, blueShift);
  return pack16m(rec, t, packing);
}

// Keeps three bytes a pixel: each component is replaced by its table value instead of being merged
// into an index.
int levelConversion(ImgCvConvRec* rec, unsigned redLevels, unsigned greenLevels, unsigned blueLevels) {
  ComponentTables t;
  BuildLevelValueTable(redLevels, t.red);
  BuildLevelValueTable(greenLevels, t.green);
  BuildLevelValueTable(blueLevels, t.blue);
  return pack16m(rec, t, DepthPacking::Components);
}

// 8 colours by error diffusion, each component on its own: the halftone
// kind 7 of ImgCvCnv16mRGBColorTo8RGBHalftone.
int Diffuse16mTo8Rgb(ImgCvConvRec* rec) {
  DiffusionRandom random;
  const Extent e = common(rec->src, rec->dst);
  if (e.width == 0 || e.height == 0) return 1;
  if (!colourRowsFit(*rec, e, 4)) return 0;
  // A current and a next error line per component.
  ErrorLines lines;
  // Two lines for each of three components, found at component * 2 + which. They start zeroed, so
  // the first row receives no error.
  if (!lines.allocate(6, e.width)) return 0;
  auto line = [&](unsigned component, unsigned which) { return lines.line(component * 2 + which); };
  const Channels sc = channelsOf(rec->src);
  // Component (0 red, 1 green, 2 blue) of each byte of a source pixel.
  unsigned componentOf[3];
  // Inverts channelsOf: with blue in byte 0, componentOf[0] is 2. The pixel loop can then walk the
  // bytes in memory order while errors and output bits stay tied to the colour.
  componentOf[sc.red] = 0;
  componentOf[sc.green] = 1;
  componentOf[sc.blue] = 2;

  for (uint32_t y = 0; y < e.height; ++y) {
    // Row parity swaps the roles of the two lines: what row y collects in `next` is `current` for
    // row y + 1.
    const unsigned cur = y & 1;
    int16_t* current[3] = {line(0, cur), line(1, cur), line(2, cur)};
    int16_t* next[3] = {line(0, cur ^ 1), line(1, cur ^ 1), line(2, cur ^ 1)};
    // The line still holds errors the previous row has used up, which would count twice. The cells
    // at -1 and width only take spill from the edges and are not thresholded, so they need no
    // clearing.
    for (auto* n : next) std::memset(n, 0, e.width * sizeof(int16_t));
    const uint8_t* in = rowAt(rec->src, y, rec->src.height);
    unsigned r = 0;
    packNibbles(rowAt(rec->dst, y, rec->dst.height), e.width, [&](uint32_t x) {
      // Each component of a pixel uses up one random bit, so a 15-bit number easily covers the six
      // steps of two pixels. This and the error passed to the right rely on packNibbles asking for
      // x in rising order.
      if (x % 2 == 0) r = random.next();
      unsigned nibble = 0;
      for (unsigned byte = 0; byte < 3; ++byte) {
        const unsigned c = componentOf[byte];
        int16_t* cu = current[c];
        int16_t* nx = next[c];
        int16_t error;
        // Cells hold errors times 64, the sum of the weights 32, 8 and 8 below and 16 to the
        // right. A cell of -2040 and a byte of 140 give -31 + 140 = 109: the bit stays off and the
        // error is 109.
        const bool on = threshold(static_cast<int16_t>(cu[x] / 64 + in[3 * size_t(x) + byte]), error);
        spreadBelow(nx, x, error, r);
        // Goes into the current line because the right neighbour is still to come in this row; at
        // the last pixel it lands in the spare cell at width.
        cu[x + 1] = static_cast<int16_t>(cu[x + 1] + error * 16);
        if (on) nibble |= 1u << c;
      }
      return nibble;
    });
  }
  return 1;
}

}  // namespace

NV_ENTRY int32_t ImgCvCnv16mRGBColorTo8RGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!rec) return 0;
    const std::optional<uint8_t> t = thresholdOf(rec->settings.threshold);
    if (!t) return 0;
    ComponentTables tables;
    for (int v = 0; v < 256; ++v) {
      // Only values above the threshold are on: with 127, a value of 127 is off and 128 is on.
      // Each component owns one bit, so a pixel with all three on becomes 7.
      const bool on = v > *t;
      tables.red[v] = on ? 1 : 0;
      tables.green[v] = on ? 2 : 0;
      tables.blue[v] = on ? 4 : 0;
    }
    return pack16m(rec, tables, DepthPacking::Nibbles);
  });
}

NV_ENTRY int32_t ImgCvCnv16mRGBColorTo8RGBHalftone(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    // Diffuse16mTo8Rgb does not repeat this test, so it has to come before the branch to it.
    if (!colourSource(rec)) return 0;
    if (rec->dst.halftone == 7) return Diffuse16mTo8Rgb(rec);
    uint8_t matrix[256];
    if (!BuildThresholdMatrix(rec->dst.halftone, matrix)) return 0;
    const Extent e = common(rec->src, rec->dst);
    if (!colourRowsFit(*rec, e, 4)) return 0;
    const Channels sc = channelsOf(rec->src);
    for (uint32_t y = 0; y < e.height; ++y) {
      const uint8_t* in = rowAt(rec->src, y, rec->src.height);
      // The 16 x 16 matrix repeats over the image: the pixel at x = 20, y = 35 uses row 3, column
      // 4, which is entry 52.
      const uint8_t* thresholds = matrix + (y % 16) * 16;
      packNibbles(rowAt(rec->dst, y, rec->dst.height), e.width, [&](uint32_t x) {
        const uint8_t* p = in + 3 * size_t(x);
        const uint8_t m = thresholds[x % 16];
        // One threshold serves all three components: red 200, green 90 and blue 130 against 128
        // give 1 | 0 | 4 = 5.
        return unsigned((p[sc.red] > m) | (p[sc.green] > m) << 1 | (p[sc.blue] > m) << 2);
      });
    }
    return 1;
  });
}

NV_ENTRY int32_t ImgCvCnv16mRGBColorTo16RGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(
      0, [&]() -> int32_t { return indexConversion(rec, DepthPacking::Nibbles, 2, 2, 1, 4, 2); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo64RGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(
      0, [&]() -> int32_t { return indexConversion(rec, DepthPacking::Bytes, 4, 4, 2, 4, 4); });
}
// Levels and shifts must agree: 4 red levels fill bits 0 and 1, so green starts at bit 2, and its
// 8 levels need three bits, so blue starts at bit 5.
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB233Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(
      0, [&]() -> int32_t { return indexConversion(rec, DepthPacking::Bytes, 4, 8, 2, 8, 5); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB323Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(
      0, [&]() -> int32_t { return indexConversion(rec, DepthPacking::Bytes, 8, 4, 3, 8, 5); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB332Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(
      0, [&]() -> int32_t { return indexConversion(rec, DepthPacking::Bytes, 8, 8, 3, 4, 6); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo512RGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 8, 8, 8); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo4tRGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 16, 16, 16); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo32tRGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 32, 32, 32); });
}
// The digits in the name are bits for red, green and blue, 6 bits being 64 levels. The result
// still takes three bytes a pixel, not a packed 16-bit value.
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB655Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 64, 32, 32); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB565Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 32, 64, 32); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB556Color(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 32, 32, 64); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo262tRGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 64, 64, 64); });
}
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo2mRGBColor(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t { return levelConversion(rec, 128, 128, 128); });
}
