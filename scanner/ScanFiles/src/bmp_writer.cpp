// BMP pages: the file is laid out whole at the start (header, palette,
// rows from the bottom up), and each line goes straight to its row, so
// lines arrive top first and the colour map may come at any time.
#include "writers.h"

#include <plat/bytes.h>
#include <plat/imagekit.h>

#include <unistd.h>

#include <vector>

namespace scanfiles {

namespace {

// Lays an uncompressed BMP out in a PartFile and fills it with positioned writes. open() works out
// row stride, palette size and the offset of the pixel data; writeLines() and setColourMap()
// depend on these, so it must succeed first. Since the map and the rows have separate byte ranges,
// either may be written without moving the other. finish() gives the file its target name, and
// discard() drops it.
constexpr uint32_t kHeadBytes = 14 + 40;

class BmpWriter final : public ImageWriter {
 public:
  explicit BmpWriter(const PageShape& s) : shape_(s) {}

  bool open(const std::string& path, OpenError& error) {
    error = OpenError::Failed;
    // BMP rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) /
    // 32 * 4 = 32 bytes, of which 30 hold pixels.
    stride_ = uint32_t((uint64_t{shape_.width} * shape_.bits + 31) / 32 * 4);
    paletteEntries_ = shape_.bits <= 8 ? 1u << shape_.bits : 0;
    bitsOffset_ = kHeadBytes + 4 * paletteEntries_;
    const uint64_t size = bitsOffset_ + uint64_t{stride_} * shape_.height;
    // The header stores the file size in 32 bits, so a larger page is refused before a file is
    // created.
    if (size > 0xFFFFFFFFu) {
      error = OpenError::NotSupported;
      return false;
    }
    if (!part_.create(path) || ::ftruncate(part_.fd(), off_t(size)) != 0) return false;
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    plat::bytes::appendLe32(head, uint32_t(size));
    plat::bytes::appendLe32(head, 0);
    plat::bytes::appendLe32(head, bitsOffset_);
    plat::bytes::appendLe32(head, 40);
    plat::bytes::appendLe32(head, shape_.width);
    plat::bytes::appendLe32(head, shape_.height);  // positive: bottom row first
    plat::bytes::appendLe16(head, 1);
    plat::bytes::appendLe16(head, shape_.bits);
    plat::bytes::appendLe32(head, 0);  // no compression
    plat::bytes::appendLe32(head, uint32_t(size - bitsOffset_));
    plat::bytes::appendLe32(head, plat::imagekit::ppmFromDpi(shape_.xDpi));
    plat::bytes::appendLe32(head, plat::imagekit::ppmFromDpi(shape_.yDpi));
    plat::bytes::appendLe32(head, paletteEntries_);
    plat::bytes::appendLe32(head, 0);
    // Until a map comes: the grey levels of the depth.
    for (uint32_t k = 0; k < paletteEntries_; ++k) {
      const auto v = uint8_t(k * 255 / (paletteEntries_ - 1));
      head.insert(head.end(), {v, v, v, 0});
    }
    if (!put(head.data(), head.size(), 0)) return false;
    line_.assign(stride_, 0);
    error = OpenError::None;
    return true;
  }

  bool writeLines(const uint8_t* lines, uint32_t count, uint32_t stride) override {
    const uint32_t used = uint32_t((uint64_t{shape_.width} * shape_.bits + 7) / 8);
    // next_ never passes the height, so the subtraction cannot wrap; a strip that would run past
    // the last row is refused whole.
    if (stride < used || count > shape_.height - next_) return false;
    for (uint32_t k = 0; k < count; ++k, ++next_) {
      const uint8_t* src = lines + size_t(k) * stride;
      if (shape_.bits == 24) {
        for (uint32_t x = 0; x < shape_.width; ++x) {
          // Lines come in as red, green, blue; BMP stores blue first.
          line_[3 * x] = src[3 * x + 2];
          line_[3 * x + 1] = src[3 * x + 1];
          line_[3 * x + 2] = src[3 * x];
        }
      } else {
        // Only the used bytes are replaced, so the padding at the end of line_ keeps the zeros
        // from open().
        std::copy(src, src + used, line_.begin());
      }
      if (!put(line_.data(), stride_, bitsOffset_ + uint64_t{shape_.height - 1 - next_} * stride_)) return false;
    }
    return true;
  }

  bool setColourMap(const ColourMap& map) override {
    // At 24 bits there is no palette, so only an empty map passes. A map shorter than the palette
    // leaves the remaining grey levels in place.
    if (map.count > paletteEntries_) return false;
    std::vector<uint8_t> entries(4 * size_t(map.count));
    for (size_t k = 0; k < map.count; ++k) {
      entries[4 * k] = map.entries[k][2];
      entries[4 * k + 1] = map.entries[k][1];
      entries[4 * k + 2] = map.entries[k][0];
    }
    return put(entries.data(), entries.size(), kHeadBytes);
  }

  bool finish() override { return part_.commit(); }  // rows never written stay zero bytes
  void discard() override { part_.remove(); }

 private:
  // pwrite may take fewer bytes than asked, so it is repeated from where it stopped.
  bool put(const uint8_t* data, size_t n, uint64_t at) {
    while (n > 0) {
      const ssize_t w = ::pwrite(part_.fd(), data, n, off_t(at));
      if (w <= 0) return false;
      data += w;
      n -= size_t(w);
      at += uint64_t(w);
    }
    return true;
  }

  PageShape shape_;
  PartFile part_;
  uint32_t stride_ = 0, paletteEntries_ = 0, bitsOffset_ = 0, next_ = 0;
  std::vector<uint8_t> line_;
};

}  // namespace

std::unique_ptr<ImageWriter> openBmp(const std::string& path, const PageShape& shape, OpenError& error) {
  auto w = std::make_unique<BmpWriter>(shape);
  if (!w->open(path, error)) return nullptr;
  return w;
}

}  // namespace scanfiles
