#include "bmp_reader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <plat/file.h>

#include "bytes.h"

namespace sheetkit {

namespace {

using plat::gfx::PixelFormat;
using plat::gfx::Rgb;
using plat::gfx::RowOrder;
using plat::gfx::Surface;

constexpr size_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;  // OS/2: 16-bit sizes, three-byte palette entries

struct Header {
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colours = 0;
  size_t paletteAt = 0;
  size_t paletteEntry = 4;
};

bool knownHeaderSize(uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 64 || n == 108 || n == 124; }

// Uncompressed depths read: 1 bit (black and white), 4 and 8 bits with a
// palette, 24 and 32 bits of blue, green and red.
bool knownDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

}  // namespace

BmpResult readMonoBmp(std::span<const uint8_t> file, Surface& out) {
  if (file.size() < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M') return BmpResult::NotBmp;
  const uint32_t pixelsAt = plat::bytes::le32(&file[10]);
  const uint32_t headerSize = plat::bytes::le32(&file[kFileHeader]);
  Header h;
  const uint8_t* p = &file[kFileHeader];
  if (headerSize == kCoreHeader) {
    if (file.size() < kFileHeader + kCoreHeader) return BmpResult::Damaged;
    h.width = plat::bytes::le16(p + 4);
    h.height = plat::bytes::le16(p + 6);
    h.planes = plat::bytes::le16(p + 8);
    h.bitCount = plat::bytes::le16(p + 10);
    h.paletteEntry = 3;
  } else if (knownHeaderSize(headerSize)) {
    if (file.size() < kFileHeader + 40) return BmpResult::Damaged;
    h.width = int32_t(plat::bytes::le32(p + 4));
    h.height = int32_t(plat::bytes::le32(p + 8));
    h.planes = plat::bytes::le16(p + 12);
    h.bitCount = plat::bytes::le16(p + 14);
    h.compression = plat::bytes::le32(p + 16);
    h.colours = plat::bytes::le32(p + 32);
  } else {
    return BmpResult::NotBmp;
  }
  h.paletteAt = kFileHeader + headerSize;
  if (h.planes != 1 || h.compression != 0 || !knownDepth(h.bitCount)) return BmpResult::Unsupported;
  const bool topDown = h.height < 0;
  const int64_t height = std::llabs(int64_t(h.height));
  if (h.width < 1 || h.width > kMaxBmpSide || height < 1 || height > kMaxBmpSide || h.colours > 256)
    return BmpResult::Damaged;

  // Black or white for each palette index, by brightness; indices the
  // palette does not hold are white (a palette of one colour leaves index 1
  // white).
  const uint32_t indices = h.bitCount <= 8 ? 1u << h.bitCount : 0;
  std::vector<bool> black(indices, false);
  if (indices > 0) {
    black[0] = true;
    const uint32_t entries = h.colours == 0 ? indices : std::min(h.colours, indices);
    if (h.paletteAt + entries * h.paletteEntry > file.size()) return BmpResult::Damaged;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* c = &file[h.paletteAt + i * h.paletteEntry];  // blue, green, red
      black[i] = Rgb{c[2], c[1], c[0]}.luma() < 128;
    }
  }

  const size_t stride = (size_t(h.width) * h.bitCount + 31) / 32 * 4;
  if (pixelsAt < h.paletteAt || uint64_t(pixelsAt) + stride * uint64_t(height) > file.size()) return BmpResult::Damaged;
  out = Surface::create(h.width, int(height), PixelFormat::Mono1, RowOrder::TopDown, 1);
  if (!out) return BmpResult::Damaged;
  const size_t rowBytes = (size_t(h.width) + 7) / 8;
  const uint8_t lastMask = uint8_t(0xFF << ((8 - h.width % 8) % 8));
  for (int y = 0; y < int(height); ++y) {
    const uint8_t* src = &file[pixelsAt + stride * size_t(topDown ? y : int(height) - 1 - y)];
    uint8_t* dst = out.row(y);
    if (h.bitCount == 1) {
      for (size_t i = 0; i < rowBytes; ++i) {
        // A set source bit is index 1, a clear one index 0; the surface's 1 is black.
        uint8_t ones = black[1] ? src[i] : 0, zeros = black[0] ? uint8_t(~src[i]) : 0;
        dst[i] = ones | zeros;
      }
      dst[rowBytes - 1] &= lastMask;
      continue;
    }
    // A colour picture is reduced to black and white pixel by pixel.
    std::fill(dst, dst + rowBytes, uint8_t(0));
    for (int x = 0; x < h.width; ++x) {
      bool dark;
      if (indices > 0) {
        const size_t bit = size_t(x) * h.bitCount;
        const unsigned index = (src[bit / 8] >> (8 - h.bitCount - bit % 8)) & (indices - 1);
        dark = black[index];
      } else {
        const uint8_t* c = src + size_t(x) * (h.bitCount / 8);  // blue, green, red
        dark = Rgb{c[2], c[1], c[0]}.luma() < 128;
      }
      if (dark) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return BmpResult::Ok;
}

BmpResult loadMonoBmp(const std::string& path, Surface& out) {
  Bytes file;
  if (plat::file::readWhole(path, file) != plat::file::Status::Ok) return BmpResult::Damaged;
  return readMonoBmp(file, out);
}

}  // namespace sheetkit
