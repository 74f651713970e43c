#include <sheetkit/bmp_reader.h>

#include <algorithm>
#include <array>
#include <cstdlib>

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
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kBitFields = 3;  // compression: pixels laid out by red, green and blue masks

struct Header {
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  bool rgb565 = false;  // 16 bits: 5 bits of red, 6 of green, 5 of blue (else 5 of each)
  uint32_t colours = 0;
  size_t paletteAt = 0;
  size_t paletteEntry = 4;
};

bool knownHeaderSize(uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 64 || n == 108 || n == 124; }

// Uncompressed depths read: 1 bit (black and white), 4 and 8 bits with a
// palette, 16 bits of 5 bits each of red, green and blue, 24 and 32 bits
// of blue, green and red.
bool knownDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Bit-field pictures are read when their masks are the usual ones: those
// of the uncompressed layout of 32 bits, and 5-5-5 or 5-6-5 of 16 bits.
bool readBitFields(std::span<const uint8_t> file, Header& h) {
  // The masks follow the 40-byte header, or are its successors' next fields.
  if (file.size() < kFileHeader + kInfoHeader + 12) return false;
  const uint8_t* m = &file[kFileHeader + kInfoHeader];
  const uint32_t red = plat::bytes::le32(m), green = plat::bytes::le32(m + 4), blue = plat::bytes::le32(m + 8);
  if (h.bitCount == 32) return red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
  if (h.bitCount != 16 || blue != 0x1F) return false;
  h.rgb565 = red == 0xF800 && green == 0x7E0;
  return h.rgb565 || (red == 0x7C00 && green == 0x3E0);
}

// The colour of a 16-bit pixel, each field widened to 8 bits.
Rgb rgbOf16(uint16_t v, bool rgb565) {
  auto widen = [](uint32_t x, int bits) { return uint8_t((x << (8 - bits)) | (x >> (2 * bits - 8))); };
  if (rgb565) return Rgb{widen(v >> 11, 5), widen((v >> 5) & 0x3F, 6), widen(v & 0x1F, 5)};
  return Rgb{widen((v >> 10) & 0x1F, 5), widen((v >> 5) & 0x1F, 5), widen(v & 0x1F, 5)};
}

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
  if (h.compression == kBitFields) {
    if (!readBitFields(file, h)) return BmpResult::Unsupported;
    if (headerSize == kInfoHeader) h.paletteAt += 12;
  } else if (h.compression != 0) {
    return BmpResult::Unsupported;
  }
  if (h.planes != 1 || !knownDepth(h.bitCount)) return BmpResult::Unsupported;
  const bool topDown = h.height < 0;
  const int64_t height = std::llabs(int64_t(h.height));
  if (h.width < 1 || h.width > kMaxBmpSide || height < 1 || height > kMaxBmpSide || h.colours > 256)
    return BmpResult::Damaged;

  // Black or white for each palette index, by brightness; indices the
  // palette does not hold are white (a palette of one colour leaves index 1
  // white).
  const uint32_t indices = h.bitCount <= 8 ? 1u << h.bitCount : 0;
  std::array<bool, 256> black{};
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
  auto rowOf = [&](int y) { return &file[pixelsAt + stride * size_t(topDown ? y : int(height) - 1 - y)]; };
  if (h.bitCount == 1) {
    for (int y = 0; y < int(height); ++y) {
      const uint8_t* src = rowOf(y);
      uint8_t* dst = out.row(y);
      for (size_t i = 0; i < rowBytes; ++i) {
        // A set source bit is index 1, a clear one index 0; the surface's 1 is black.
        uint8_t ones = black[1] ? src[i] : 0, zeros = black[0] ? uint8_t(~src[i]) : 0;
        dst[i] = ones | zeros;
      }
      dst[rowBytes - 1] &= lastMask;
    }
    return BmpResult::Ok;
  }
  // A colour picture is reduced to black and white pixel by pixel.
  auto reduce = [&](auto dark) {
    for (int y = 0; y < int(height); ++y) {
      const uint8_t* src = rowOf(y);
      uint8_t* dst = out.row(y);
      std::fill(dst, dst + rowBytes, uint8_t(0));
      for (int x = 0; x < h.width; ++x)
        if (dark(src, size_t(x))) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  };
  if (indices > 0) {
    reduce([&](const uint8_t* src, size_t x) {
      const size_t bit = x * h.bitCount;
      return black[(src[bit / 8] >> (8 - h.bitCount - bit % 8)) & (indices - 1)];
    });
  } else if (h.bitCount == 16) {
    reduce(
        [&](const uint8_t* src, size_t x) { return rgbOf16(plat::bytes::le16(src + 2 * x), h.rgb565).luma() < 128; });
  } else {
    const size_t bytes = h.bitCount / 8;
    reduce([&](const uint8_t* src, size_t x) {
      const uint8_t* c = src + x * bytes;  // blue, green, red
      return Rgb{c[2], c[1], c[0]}.luma() < 128;
    });
  }
  return BmpResult::Ok;
}

BmpResult loadMonoBmp(const std::string& path, Surface& out) {
  Bytes file;
  if (plat::file::readWhole(path, file) != plat::file::Status::Ok) return BmpResult::Damaged;
  return readMonoBmp(file, out);
}

}  // namespace sheetkit
