// JFIF pages through libjpeg-turbo, one scanline at a time: 256 greys and
// 16M colours only.
#include "writers.h"

#include <plat/imagekit.h>

#include <jpeglib.h>

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace scanfiles {

namespace {

// The kit's default quality.
constexpr uint32_t kQualityFactor = 0;

// manager must stay the first member: jumpOut() casts the library's pointer to it back to the
// whole ErrorJump.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process; this one returns to the latest setjmp instead. That
// target is valid only while the function that set it is still running, so open(), writeLines()
// and finish() each set their own.
[[noreturn]] void jumpOut(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1); }

class JfifWriter final : public ImageWriter {
 public:
  explicit JfifWriter(const PageShape& s) : shape_(s) {
    c_.err = jpeg_std_error(&error_.manager);
    error_.manager.error_exit = jumpOut;
    jpeg_create_compress(&c_);
  }
  ~JfifWriter() override {
    jpeg_destroy_compress(&c_);
    if (file_) std::fclose(file_);
  }

  bool open(const std::string& path, OpenError& error) {
    error = OpenError::Failed;
    if (!part_.create(path)) return false;
    // The coder writes through a descriptor of its own; the part file keeps
    // its own for the commit.
    const int fd = ::fcntl(part_.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      ::close(fd);
      return false;
    }
    if (setjmp(error_.jump)) return false;
    jpeg_stdio_dest(&c_, file_);
    c_.image_width = shape_.width;
    c_.image_height = shape_.height;
    c_.input_components = shape_.bits == 24 ? 3 : 1;
    c_.in_color_space = shape_.bits == 24 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space and overwrite quality and density, so the colour space
    // is set before this call and the other two after it.
    jpeg_set_defaults(&c_);
    jpeg_set_quality(&c_, plat::imagekit::jpegQuality(kQualityFactor), TRUE);
    c_.density_unit = 1;  // dots per inch
    // JFIF holds densities in 16 bits; 70000 would be stored as 65535.
    c_.X_density = uint16_t(std::min<uint32_t>(shape_.xDpi, 65535));
    c_.Y_density = uint16_t(std::min<uint32_t>(shape_.yDpi, 65535));
    jpeg_start_compress(&c_, TRUE);
    started_ = true;
    line_.assign(size_t(shape_.width) * c_.input_components, 0);
    error = OpenError::None;
    return true;
  }

  bool writeLines(const uint8_t* lines, uint32_t count, uint32_t stride) override {
    // The coder's own next_scanline counts the lines taken, so no separate counter is kept.
    if (!started_ || stride < line_.size() || count > shape_.height - c_.next_scanline) return false;
    if (setjmp(error_.jump)) return fail();
    for (uint32_t k = 0; k < count; ++k) {
      // The library takes rows through a non-const pointer, so each line is copied out of the
      // caller's const strip. Colour lines are already in the order JCS_RGB expects.
      std::memcpy(line_.data(), lines + size_t(k) * stride, line_.size());
      JSAMPROW row = line_.data();
      jpeg_write_scanlines(&c_, &row, 1);
    }
    return true;
  }

  // Only the rising grey ramp describes JPEG's grey samples.
  bool setColourMap(const ColourMap& map) override { return map.count == 0 || map.rampOf(shape_.bits, true); }

  bool finish() override {
    if (!started_) return false;
    if (setjmp(error_.jump)) return fail();
    // libjpeg refuses to finish with rows missing, so a page that ended early is filled up with
    // black lines.
    std::fill(line_.begin(), line_.end(), uint8_t(0));
    while (c_.next_scanline < c_.image_height) {
      JSAMPROW row = line_.data();
      jpeg_write_scanlines(&c_, &row, 1);
    }
    jpeg_finish_compress(&c_);
    started_ = false;
    // Closing flushes the stdio buffer, which must happen before commit() syncs and renames the
    // file. Clearing file_ keeps discard() and the destructor from closing it again.
    const bool flushed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && part_.commit();
  }

  void discard() override {
    if (started_) jpeg_abort_compress(&c_);
    started_ = false;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    part_.remove();
  }

 private:
  // After an error the compression is dropped and started_ cleared, so later writeLines() and
  // finish() calls return false; the stream stays open until discard() or the destructor.
  bool fail() {
    jpeg_abort_compress(&c_);
    started_ = false;
    return false;
  }

  PageShape shape_;
  ErrorJump error_{};
  jpeg_compress_struct c_{};
  std::FILE* file_ = nullptr;
  PartFile part_;
  bool started_ = false;
  std::vector<uint8_t> line_;
};

}  // namespace

std::unique_ptr<ImageWriter> openJfif(const std::string& path, const PageShape& shape, OpenError& error) {
  // Depths of 1 and 4 bits are turned away here, before any part file exists.
  if (shape.bits != 8 && shape.bits != 24) {
    error = OpenError::NotSupported;
    return nullptr;
  }
  auto w = std::make_unique<JfifWriter>(shape);
  if (!w->open(path, error)) return nullptr;
  return w;
}

}  // namespace scanfiles
