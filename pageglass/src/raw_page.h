#pragma once
// RawPage files: one decoded bilevel page, 1 bit per pixel, 1 = black, the
// leftmost pixel in bit 7, each line padded to 16 bits, lines from the top.
// And the viewer's three temporary files.
#include <plat/file.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pageglass {

// The widest and tallest page the viewer takes: its lines, and those of the
// page turned, must have a pitch in bits that fits 16 bits.
inline constexpr uint32_t kMaxPageSide = 65520;

// Bytes of one RawPage line of `width` pixels.
inline size_t rawLineBytes(size_t width) { return (width + 15) / 16 * 2; }

// Clears the bits of a line beyond `width` pixels, up to `bytes`.
void clearPadding(uint8_t* line, size_t width, size_t bytes);

// The viewer's files are platform files; `isOk` reads their results.
using File = plat::file::File;
inline bool isOk(plat::file::Status status) { return status == plat::file::Status::Ok; }

// Reads a RawPage file in chunks of lines; lines missing at the end of the
// file read as white.
class RawPageReader {
 public:
  RawPageReader() = default;
  RawPageReader(const std::string& path, size_t width);
  explicit operator bool() const { return file_.isOpen(); }
  size_t lineBytes() const { return lineBytes_; }
  // Reads `lines` lines into `dst`.
  void read(uint8_t* dst, size_t lines);

 private:
  File file_;
  size_t lineBytes_ = 0;
};

// The current page, the second page (saving and printing) and the output of
// a writer, in a private folder of the system's temporary folder, removed
// with the object.  The folder is held (plat::file::holdFolder) while the
// object lives; the folders of viewers killed before they removed theirs
// go when the next one is made.
class TempFiles {
 public:
  TempFiles();
  ~TempFiles();
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  bool valid() const { return !folder_.empty(); }
  const std::string& currentPage() const { return current_; }
  const std::string& secondPage() const { return second_; }
  const std::string& writerOutput() const { return output_; }

 private:
  std::string folder_, current_, second_, output_;
  int hold_ = -1;
};

}  // namespace pageglass
