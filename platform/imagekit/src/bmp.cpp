// Windows bitmap files: the core, information and later headers; 1, 4, 8,
// 16, 24 and 32 bits; uncompressed, RLE8, RLE4 and bit fields.  Written as
// plain bitmaps or run-length coded (RLE8, RLE4).
#include "kit_internal.h"

#include <plat/bytes.h>

#include <cstring>

namespace plat::imagekit::detail {

namespace {

using plat::bytes::le16;
using plat::bytes::le32;

// Reads bitmap files into rows for a sink and writes a Bitmap back as a file. bmpProbe and bmpLoad
// both start with parseBmp, which turns the header variants into one BmpHeader with a positive
// height and a separate direction flag. bmpLoad then either expands run-length codes into an index
// raster or converts stored rows one by one, and gives the sink its lines from the top down.
// bmpEncode goes the other way: it copies the bitmap's own header and palette and adds either its
// rows as they lie or the codes that rleRow makes of them.
struct BmpHeader {
  uint32_t bitsAt = 0;
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = 0;
  int32_t xPpm = 0, yPpm = 0;
  uint32_t colours = 0;
  // Red, green, blue, alpha; a zero mask makes fieldValue give 0 for that channel.
  uint32_t masks[4] = {};
  std::vector<Rgb8> palette;
};

Status parseBmp(std::span<const uint8_t> f, BmpHeader& h) {
  // 26 bytes are the 14-byte file header and the 12-byte core header, so the core fields below
  // need no further size check.
  if (f.size() < 26 || f[0] != 'B' || f[1] != 'M') return Status::Format;
  h.bitsAt = le32(&f[10]);
  h.headerSize = le32(&f[14]);
  const uint8_t* p = &f[14];
  size_t paletteEntry = 4;
  if (h.headerSize == 12) {
    h.width = le16(p + 4);
    h.height = static_cast<int16_t>(le16(p + 6));
    h.bits = le16(p + 10);
    paletteEntry = 3;
  } else if (h.headerSize >= 40 && h.headerSize <= 124) {
    if (f.size() < 14 + h.headerSize) return Status::Corrupt;
    h.width = static_cast<int32_t>(le32(p + 4));
    h.height = static_cast<int32_t>(le32(p + 8));
    h.bits = le16(p + 14);
    h.compression = le32(p + 16);
    h.xPpm = static_cast<int32_t>(le32(p + 24));
    h.yPpm = static_cast<int32_t>(le32(p + 28));
    h.colours = le32(p + 32);
    // The masks lie inside the header only from 52 bytes on, alpha from 56; the size check above
    // covers these reads.
    if (h.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = le32(p + 40 + 4 * i);
    }
    if (h.headerSize >= 56) h.masks[3] = le32(p + 52);
  } else {
    return Status::Format;
  }
  if (h.height < 0) {
    // INT32_MIN has no positive counterpart, so negating it would overflow.
    if (h.height == INT32_MIN) return Status::Corrupt;
    h.height = -h.height;
    h.topDown = true;
  }
  if (h.width <= 0 || h.height == 0) return Status::Corrupt;
  bool rle = h.compression == 1 || h.compression == 2;
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
      if (h.compression != 0 && !(h.compression == 1 && h.bits == 8) && !(h.compression == 2 && h.bits == 4))
        return Status::Format;
      break;
    case 16:
    case 32:
      if (h.compression != 0 && h.compression != 3 && h.compression != 6) return Status::Format;
      break;
    case 24:
      if (h.compression != 0) return Status::Format;
      break;
    default: return Status::Format;
  }
  // bmpLoad turns each run-length raster over as bottom-up, so a top-down one is refused here.
  if (rle && h.topDown) return Status::Corrupt;
  if (h.compression == 3 && h.headerSize == 40) {
    // Bit fields after the information header.
    if (f.size() < 14 + 40 + 12) return Status::Corrupt;
    for (int i = 0; i < 3; ++i) h.masks[i] = le32(&f[54 + 4 * i]);
  }
  if (h.bits <= 8) {
    uint32_t n = h.colours ? h.colours : 1u << h.bits;
    // A count above what the depth can index is cut, which also bounds the loop: at most 256
    // entries.
    if (n > (1u << h.bits)) n = 1u << h.bits;
    size_t at = 14 + h.headerSize + (h.compression == 3 && h.headerSize == 40 ? 12 : 0);
    for (uint32_t i = 0; i < n; ++i) {
      size_t e = at + i * paletteEntry;
      // The palette ends where the pixels or the file do. With a 40-byte header, 4 bits, no colour
      // count and bitsAt 94, ten entries are read from offset 54 and the fill below adds six black
      // ones.
      if (e + 3 > f.size() || e + 3 > h.bitsAt) break;
      h.palette.push_back({f[e + 2], f[e + 1], f[e]});
    }
    if (h.palette.empty()) return Status::Corrupt;
    while (h.palette.size() < (1u << h.bits) && h.colours == 0) h.palette.push_back({0, 0, 0});
  }
  // bmpLoad relies on this to form its pixel pointer and a nonzero remaining length. A file's head
  // that stops before the pixels fails here too, and probe() then tries the whole file.
  if (h.bitsAt >= f.size()) return Status::Corrupt;
  return Status::Ok;
}

bool paletteIsGrey(const std::vector<Rgb8>& p) {
  for (const Rgb8& c : p)
    if (c.r != c.g || c.g != c.b) return false;
  return !p.empty();
}

// The value of a bit-field pixel scaled to 8 bits.
uint8_t fieldValue(uint32_t px, uint32_t mask) {
  // __builtin_ctz is undefined for 0, so an absent mask must leave first.
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t m = mask >> shift;
  uint32_t v = (px >> shift) & m;
  // Rounded to nearest: mask 0x7C00 gives m = 31, and px 0x4000 gives v = 16, so (4080 + 15) / 31
  // = 132; v = 31 gives 255.
  return static_cast<uint8_t>(m == 255 ? v : (v * 255 + m / 2) / m);
}

}  // namespace

Status bmpProbe(std::span<const uint8_t> file, Probe& out) {
  BmpHeader h;
  Status s = parseBmp(file, h);
  if (s != Status::Ok) return s;
  out.kind = Kind::Bmp;
  out.pages = 1;
  PageInfo& p = out.page;
  p.width = static_cast<uint32_t>(h.width);
  p.height = static_cast<uint32_t>(h.height);
  // 16 and 32 bits are reported as 24, since bmpLoad delivers them as three bytes a pixel.
  p.bits = h.bits <= 8 ? h.bits : 24;
  p.xDpi = dpiFromPpm(h.xPpm);
  p.yDpi = dpiFromPpm(h.yPpm);
  p.grey = h.bits <= 8 && paletteIsGrey(h.palette);
  p.coding = h.compression == 1 || h.compression == 2 ? Coding::BmpRle : Coding::None;
  return Status::Ok;
}

Status bmpLoad(std::span<const uint8_t> f, RowSink& sink) {
  BmpHeader h;
  Status s = parseBmp(f, h);
  if (s != Status::Ok) return s;
  uint32_t w = static_cast<uint32_t>(h.width), ht = static_cast<uint32_t>(h.height);
  bool indexed = h.bits <= 8;
  // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16. The
  // 64-bit type matters, as width times bits can pass 32 bits; stride times height still fits in
  // 64.
  uint64_t stride = ((static_cast<uint64_t>(w) * h.bits + 31) / 32) * 4;
  const uint8_t* bits = f.data() + h.bitsAt;
  size_t avail = f.size() - h.bitsAt;
  bool rle = h.compression == 1 || h.compression == 2;
  // An uncompressed page must be all there before anything is allocated.
  if (!rle && stride * ht > avail) return Status::Corrupt;
  s = sink.begin(w, ht, indexed ? RowFormat::Indexed : RowFormat::Bgr, h.palette, dpiFromPpm(h.xPpm),
                 dpiFromPpm(h.yPpm));
  // A page the sink refuses ends here, before the raster of width times height is allocated.
  if (s != Status::Ok) return s;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3 + 8);
  if (rle) {
    // Decode into an index raster, bottom line first, then hand it over.
    std::vector<uint8_t> raster(static_cast<size_t>(w) * ht, 0);
    uint32_t x = 0, y = 0;
    size_t i = 0;
    bool four = h.compression == 2;
    auto put = [&](uint8_t v) {
      // Pixels outside the page are dropped but still counted in x, so an overlong run never
      // spills into the next line.
      if (x < w && y < ht) raster[static_cast<size_t>(y) * w + x] = v;
      ++x;
    };
    // The runs end with the end-of-bitmap code or once every line is
    // passed; data that stops before either is a cut-short file.
    bool whole = false;
    while (i + 1 < avail && y < ht) {
      uint8_t n = bits[i], v = bits[i + 1];
      i += 2;
      if (n) {
        // RLE4 alternates the two halves of the byte, high first: n = 5 with v = 0x12 gives 1, 2,
        // 1, 2, 1.
        for (uint32_t k = 0; k < n; ++k) put(four ? (k & 1 ? v & 15 : v >> 4) : v);
        continue;
      }
      if (v == 0) {
        x = 0;
        ++y;
      } else if (v == 1) {
        whole = true;
        break;
      } else if (v == 2) {
        if (i + 1 >= avail) return Status::Corrupt;
        // A move writes nothing: the pixels it skips keep the raster's initial index 0.
        x += bits[i];
        y += bits[i + 1];
        i += 2;
      } else {
        size_t bytes = four ? (v + 1u) / 2 : v;
        if (i + bytes > avail) return Status::Corrupt;
        for (uint32_t k = 0; k < v; ++k) put(four ? (k & 1 ? bits[i + k / 2] & 15 : bits[i + k / 2] >> 4) : bits[i + k]);
        // Literal pixels are padded to an even number of bytes: v = 5 in RLE4 fills 3 bytes and
        // advances 4.
        i += (bytes + 1) & ~size_t{1};
      }
    }
    if (!whole && y < ht) return Status::Corrupt;
    for (uint32_t line = 0; line < ht; ++line) sink.put(line, &raster[static_cast<size_t>(ht - 1 - line) * w]);
    return Status::Ok;
  }
  for (uint32_t line = 0; line < ht; ++line) {
    const uint8_t* src = bits + (h.topDown ? line : ht - 1 - line) * stride;
    if (indexed) {
      // The leftmost pixel sits in the highest bits: at 1 bit, x = 9 is bit 6 of byte 1.
      for (uint32_t x = 0; x < w; ++x)
        row[x] = h.bits == 8   ? src[x]
                 : h.bits == 4 ? static_cast<uint8_t>((src[x / 2] >> (x & 1 ? 0 : 4)) & 15)
                               : static_cast<uint8_t>((src[x / 8] >> (7 - (x & 7))) & 1);
      sink.put(line, row.data());
    } else if (h.bits == 24) {
      // Already blue, green, red, so the file's own bytes are handed over without a copy.
      sink.put(line, src);
    } else {
      uint32_t r = h.masks[0], g = h.masks[1], b = h.masks[2];
      // Without bit fields the layout is fixed: 5 bits a channel in 16, 8 bits a channel in 32.
      if (h.compression == 0) {
        if (h.bits == 16) r = 0x7C00, g = 0x03E0, b = 0x001F;
        else r = 0xFF0000, g = 0xFF00, b = 0xFF;
      }
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t px = h.bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
        row[3 * x] = fieldValue(px, b);
        row[3 * x + 1] = fieldValue(px, g);
        row[3 * x + 2] = fieldValue(px, r);
      }
      sink.put(line, row.data());
    }
  }
  return Status::Ok;
}

namespace {

// One bottom-up row as indices.
void bmpIndices(const Bitmap& bmp, uint32_t y, std::vector<uint8_t>& out) {
  const uint8_t* r = bmp.row(y);
  uint32_t w = bmp.width();
  // rleRow takes the row's length from this vector, so it must hold exactly the width, without
  // padding pixels.
  out.resize(w);
  for (uint32_t x = 0; x < w; ++x) out[x] = bmp.bits() == 8 ? r[x] : static_cast<uint8_t>((r[x / 2] >> (x & 1 ? 0 : 4)) & 15);
}

// RLE8 or RLE4 of one row: runs of three or more equal pixels as encoded
// runs, the pixels between as absolute runs (three or more pixels), short
// leftovers as encoded runs.
size_t equalRun(const std::vector<uint8_t>& px, size_t at) {
  // `at` must be inside the row; the result is 1 to 255, because a run's count is one byte.
  size_t k = at + 1;
  while (k < px.size() && k - at < 255 && px[k] == px[at]) ++k;
  return k - at;
}

void rleRow(const std::vector<uint8_t>& px, bool four, std::vector<uint8_t>& out) {
  size_t n = px.size(), i = 0;
  while (i < n) {
    size_t run = equalRun(px, i);
    // An absolute run cannot be shorter than three, as 0, 1 and 2 after a zero byte are the
    // end-of-line, end-of-bitmap and move codes. The indices 5 5 5 7 8 9 9 become 03 05, then 00
    // 04 07 08 09 09 in RLE8.
    if (run >= 3 || n - i < 3) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(four ? static_cast<uint8_t>(px[i] << 4 | px[i]) : px[i]);
      i += run;
      continue;
    }
    size_t j = i;
    while (j < n && j - i < 255 && equalRun(px, j) < 3) ++j;
    // Stretching to three borrows from the run that follows: 7 8 8 8 8 is coded as the literals 7
    // 8 8 and then a run of two 8s. At least three pixels are left here, so this stays inside the
    // row.
    size_t len = j - i < 3 ? 3 : j - i;
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(len));
    size_t bytes = four ? (len + 1) / 2 : len;
    for (size_t b = 0; b < bytes; ++b)
      out.push_back(four ? static_cast<uint8_t>(px[i + 2 * b] << 4 | (2 * b + 1 < len ? px[i + 2 * b + 1] : 0))
                         : px[i + b]);
    // Keeps the codes on even offsets, matching the rounding in bmpLoad.
    if (bytes & 1) out.push_back(0);
    i += len;
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

Status bmpEncode(const Bitmap& bmp, bool rle, std::vector<uint8_t>& out) {
  // Other depths have no run-length form and are written plain, without an error.
  rle = rle && (bmp.bits() == 4 || bmp.bits() == 8);
  uint32_t paletteBytes = 4 * bmp.paletteEntries();
  std::vector<uint8_t> body;
  if (rle) {
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < bmp.height(); ++y) {
      bmpIndices(bmp, y, px);
      rleRow(px, bmp.bits() == 4, body);
    }
    // The last row's end-of-line code gives way to the end-of-bitmap code, 00 01.
    if (body.size() >= 2) body.resize(body.size() - 2);
    body.push_back(0);
    body.push_back(1);
  }
  size_t bitsBytes = rle ? body.size() : static_cast<size_t>(bmp.stride()) * bmp.height();
  uint32_t offset = 14 + 40 + paletteBytes;
  out.clear();
  out.reserve(offset + bitsBytes);
  out.push_back('B');
  out.push_back('M');
  plat::bytes::appendLe32(out, static_cast<uint32_t>(offset + bitsBytes));
  plat::bytes::appendLe32(out, 0);
  plat::bytes::appendLe32(out, offset);
  out.insert(out.end(), bmp.data(), bmp.data() + 40 + paletteBytes);
  uint8_t* info = out.data() + 14;
  // The header just copied is the bitmap's own, so the coding and the image size are set for what
  // is really written. `info` points into `out` and is used only before the pixels are appended.
  info[16] = rle ? (bmp.bits() == 8 ? 1 : 2) : 0;
  uint32_t imageSize = static_cast<uint32_t>(bitsBytes);
  std::memcpy(info + 20, &imageSize, 4);
  if (rle) {
    out.insert(out.end(), body.begin(), body.end());
  } else {
    out.insert(out.end(), bmp.data() + bmp.bitsOffset(), bmp.data() + bmp.bitsOffset() + bitsBytes);
  }
  return Status::Ok;
}

}  // namespace plat::imagekit::detail
