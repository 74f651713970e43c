#pragma once
// RawPage files: one decoded bilevel page, 1 bit per pixel, 1 = black, the
// leftmost pixel in bit 7, each line padded to 16 bits, lines from the top.
// And the viewer's three temporary files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// An open file, closed with the object.
class File {
 public:
  File() = default;
  File(const std::string& path, const char* mode) : f_(std::fopen(path.c_str(), mode)) {}
  ~File() { close(); }
  File(File&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  explicit operator bool() const { return f_ != nullptr; }
  std::FILE* get() const { return f_; }
  // Reads up to n bytes; the count read.
  size_t read(void* p, size_t n) { return f_ ? std::fread(p, 1, n, f_) : 0; }
  bool readAll(void* p, size_t n) { return read(p, n) == n; }
  bool write(const void* p, size_t n) { return f_ && std::fwrite(p, 1, n, f_) == n; }
  bool seek(uint64_t offset) { return f_ && std::fseek(f_, long(offset), SEEK_SET) == 0; }
  uint64_t tell() const { return f_ ? uint64_t(std::ftell(f_)) : 0; }
  // Flushes and closes; false when a write did not reach the file.
  bool close();

 private:
  std::FILE* f_ = nullptr;
};

// Reads a RawPage file in chunks of lines; lines missing at the end of the
// file read as white.
class RawPageReader {
 public:
  RawPageReader() = default;
  RawPageReader(const std::string& path, size_t width);
  explicit operator bool() const { return bool(file_); }
  size_t lineBytes() const { return lineBytes_; }
  // Reads `lines` lines into `dst`.
  void read(uint8_t* dst, size_t lines);

 private:
  File file_;
  size_t lineBytes_ = 0;
};

// The current page, the second page (saving and printing) and the output of
// a writer, in a private folder of the system's temporary folder, removed
// with the object.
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
};

// Moves a finished file onto `target`, replacing what is there in one step;
// across file systems through a copy beside the target.  False (and the
// target untouched) on failure.
bool moveIntoPlace(const std::string& from, const std::string& target);

}  // namespace pageglass
