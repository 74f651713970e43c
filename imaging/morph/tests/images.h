#pragma once
// Test images: a descriptor with a buffer of its own, guarded at both ends
// so that a write outside the declared buffer shows.
#include <plat/bytes.h>
#include <morph/imgcv.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace morph::test {

// Bits a pixel of each type, written out here rather than taken from the
// library, so that a fault in its packing cannot hide in the tests.
constexpr unsigned kTestBitsPerPixel[IMGCV_TYPE_COUNT] = {1, 4, 4,  4,  8,  8,  8,  8,  4,  4,  8, 8,
                                                          8, 8, 24, 24, 24, 24, 24, 24, 24, 24, 24};
inline unsigned testBitsPerPixel(unsigned type) { return type < IMGCV_TYPE_COUNT ? kTestBitsPerPixel[type] : 0; }

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

class TestImage {
 public:
  TestImage() = default;
  // bytesPerLine 0 takes the packed row length; lines 0 takes the height.
  TestImage(uint8_t type, uint32_t width, uint32_t height, uint32_t bytesPerLine = 0, uint32_t lines = 0,
            uint8_t fill = 0) {
    desc_.type = type;
    desc_.width = width;
    desc_.height = height;
    desc_.bytesPerLine = bytesPerLine ? bytesPerLine : (width * testBitsPerPixel(type) + 7) / 8;
    desc_.lines = lines ? lines : height;
    storage_.assign(2 * kGuard + size_t(desc_.bytesPerLine) * desc_.lines, kGuardByte);
    std::memset(storage_.data() + kGuard, fill, size_t(desc_.bytesPerLine) * desc_.lines);
    desc_.bits = storage_.data() + kGuard;
  }
  TestImage(const TestImage& o) : desc_(o.desc_), storage_(o.storage_) { desc_.bits = storage_.data() + kGuard; }
  TestImage& operator=(const TestImage& o) {
    desc_ = o.desc_;
    storage_ = o.storage_;
    desc_.bits = storage_.data() + kGuard;
    return *this;
  }

  ImgCvImage& desc() { return desc_; }
  const ImgCvImage& desc() const { return desc_; }
  ImgCvImage* operator->() { return &desc_; }

  // Stored row i (memory order) and picture row i (by bottomUp and `lines`).
  uint8_t* stored(uint32_t i) { return desc_.bits + size_t(i) * desc_.bytesPerLine; }
  const uint8_t* stored(uint32_t i) const { return desc_.bits + size_t(i) * desc_.bytesPerLine; }
  uint8_t* row(uint32_t i) { return desc_.bottomUp ? stored(desc_.lines - 1 - i) : stored(i); }
  const uint8_t* row(uint32_t i) const { return desc_.bottomUp ? stored(desc_.lines - 1 - i) : stored(i); }
  size_t size() const { return size_t(desc_.bytesPerLine) * desc_.lines; }
  std::vector<uint8_t> bytes() const { return {desc_.bits, desc_.bits + size()}; }
  void fill(uint8_t v) { std::memset(desc_.bits, v, size()); }

  // A pixel value by the type's format (24-bit: the three bytes as stored, first in the low byte).
  unsigned pixel(uint32_t x, uint32_t y) const {
    const uint8_t* r = row(y);
    switch (testBitsPerPixel(desc_.type)) {
      case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4: return x % 2 ? r[x / 2] & 0x0F : r[x / 2] >> 4;
      case 8: return r[x];
      default: return plat::bytes::le24(r + 3 * x);
    }
  }
  void setPixel(uint32_t x, uint32_t y, unsigned v) {
    uint8_t* r = row(y);
    switch (testBitsPerPixel(desc_.type)) {
      case 1: {
        const unsigned mask = 0x80u >> (x % 8);
        r[x / 8] = static_cast<uint8_t>(v ? r[x / 8] | mask : r[x / 8] & ~mask);
        break;
      }
      case 4:
        r[x / 2] = static_cast<uint8_t>(x % 2 ? (r[x / 2] & 0xF0) | (v & 0x0F) : (r[x / 2] & 0x0F) | (v & 0x0F) << 4);
        break;
      case 8: r[x] = static_cast<uint8_t>(v); break;
      default:
        r[3 * x] = static_cast<uint8_t>(v);
        r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
  // True while nothing outside the declared buffer was written.
  bool guardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (storage_[i] != kGuardByte || storage_[storage_.size() - 1 - i] != kGuardByte) return false;
    return true;
  }

 private:
  ImgCvImage desc_{};
  std::vector<uint8_t> storage_;
};

inline ImgCvPalette paletteOf(unsigned type) {
  ImgCvPalette p{};
  ImgCvGetPalette(type, &p);
  return p;
}

// A conversion record over two test images, with neutral settings.
struct TestRecord {
  TestImage src, dst;
  ImgCvConvRec rec{};

  TestRecord(const TestImage& s, const TestImage& d) : src(s), dst(d) {
    rec.settings.threshold = {128, 0, 255};
    for (ImgCvRange* r : {&rec.settings.brightness, &rec.settings.contrast, &rec.settings.gamma}) *r = {50, 0, 100};
    rec.settings.highlight = {0, 0, 100};
    rec.settings.shadow = {0, 0, 100};
    for (ImgCvRange* r : {&rec.settings.hue, &rec.settings.saturation, &rec.settings.luminance}) *r = {0, -100, 100};
    rec.settings.saturation.value = 50;
    rec.settings.luminance.value = 50;
    bind();
  }
  // Points the record's descriptors at the images again (after editing them).
  ImgCvConvRec* bind() {
    rec.src = src.desc();
    rec.dst = dst.desc();
    return &rec;
  }
};

}  // namespace morph::test
