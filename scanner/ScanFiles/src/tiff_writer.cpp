// TIFF pages through the imaging kit's writer: black and white in CCITT
// group 4, everything else LZW.  The colour map, which says what the
// indices mean, comes after the lines, so the lines wait in a temporary
// file beside the target (without a name where the file system allows),
// uncoded; at the end the kit codes them from a mapping of that file into
// the target, in one step.
#include "writers.h"

#include <plat/imagekit.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace scanfiles {

namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

class TiffWriter final : public ImageWriter {
 public:
  TiffWriter(const PageShape& s) : shape_(s) {}

  bool open(const std::string& path, OpenError& error) {
    error = OpenError::Failed;
    target_ = path;
    // The lines wait beside the target; the kit writes the target itself.
    if (!lines_.create(path + ".lines")) return false;
    lineBytes_ = (uint64_t{shape_.width} * shape_.bits + 7) / 8;
    try {
      buffer_.reserve(kBufferBytes);
    } catch (const std::bad_alloc&) {
      error = OpenError::NoMemory;
      return false;
    }
    error = OpenError::None;
    return true;
  }

  bool writeLines(const uint8_t* lines, uint32_t count, uint32_t stride) override {
    if (lines_.fd() < 0 || stride < lineBytes_ || count > shape_.height - next_) return false;
    for (uint32_t k = 0; k < count; ++k) {
      if (buffer_.size() + lineBytes_ > kBufferBytes && !flush()) return false;
      const uint8_t* line = lines + size_t(k) * stride;
      buffer_.insert(buffer_.end(), line, line + lineBytes_);
      ++next_;
    }
    return true;
  }

  bool setColourMap(const ColourMap& map) override {
    if (shape_.bits == 24 || map.count > (1u << shape_.bits)) return map.count == 0;
    map_ = map;
    return true;
  }

  bool finish() override {
    // Lines that never came read as zero bytes, so the page is whole.
    if (lines_.fd() < 0 || !flush() || ::ftruncate(lines_.fd(), off_t(lineBytes_ * shape_.height)) != 0) return false;
    const size_t spooled = size_t(lineBytes_ * shape_.height);
    void* mapped = ::mmap(nullptr, spooled, PROT_READ, MAP_SHARED, lines_.fd(), 0);
    if (mapped == MAP_FAILED) return false;
    std::vector<uint8_t> palette = paletteOf();
    plat::imagekit::PageLines page;
    page.width = shape_.width;
    page.height = shape_.height;
    page.bits = shape_.bits;
    page.xDpi = shape_.xDpi;
    page.yDpi = shape_.yDpi;
    page.palette = palette.empty() ? nullptr : palette.data();
    page.top = static_cast<const uint8_t*>(mapped);
    page.step = static_cast<ptrdiff_t>(lineBytes_);
    page.rgb = true;
    plat::imagekit::SaveOptions options;
    options.coding = shape_.bits == 1 && greyMap() ? plat::imagekit::Coding::TiffT6
                                                   : plat::imagekit::Coding::TiffLossless;
    const bool saved = plat::imagekit::saveLines(target_, page, options) == plat::imagekit::Status::Ok;
    ::munmap(mapped, spooled);
    lines_.remove();
    return saved;
  }

  void discard() override { lines_.remove(); }

 private:
  static constexpr size_t kBufferBytes = 1 << 20;

  bool flush() {
    const bool written = writeAll(lines_.fd(), buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }

  // No map, or one whose every entry is grey.
  bool greyMap() const {
    for (uint16_t k = 0; k < map_.count; ++k)
      if (map_.entries[k][0] != map_.entries[k][1] || map_.entries[k][1] != map_.entries[k][2]) return false;
    return true;
  }

  // The kit's palette (blue, green, red, 0 for each of the 2^bits entries):
  // the map's entries, black past its end; without a map the rising grey
  // ramp, black at 0.
  std::vector<uint8_t> paletteOf() const {
    if (shape_.bits == 24) return {};
    const size_t n = size_t{1} << shape_.bits;
    std::vector<uint8_t> palette(4 * n, 0);
    for (size_t k = 0; k < n; ++k) {
      uint8_t* e = &palette[4 * k];
      if (map_.count == 0) {
        e[0] = e[1] = e[2] = uint8_t(k * 255 / (n - 1));
      } else if (k < map_.count) {
        e[0] = map_.entries[k][2];
        e[1] = map_.entries[k][1];
        e[2] = map_.entries[k][0];
      }
    }
    return palette;
  }

  PageShape shape_;
  std::string target_;
  PartFile lines_;
  uint64_t lineBytes_ = 0;
  std::vector<uint8_t> buffer_;
  uint32_t next_ = 0;
  ColourMap map_;
};

}  // namespace

std::unique_ptr<ImageWriter> openTiff(const std::string& path, const PageShape& shape, OpenError& error) {
  auto w = std::make_unique<TiffWriter>(shape);
  if (!w->open(path, error)) return nullptr;
  return w;
}

}  // namespace scanfiles
