#pragma once
// Files of the page helpers: whole-file reads, positioned reads and writes,
// and replacing a file so that a failure leaves the old one in place.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sheetkit {

using Bytes = std::vector<uint8_t>;

enum class ReadResult { Ok, OpenFailed, ReadFailed, NoMemory };

// Reads the whole file in pieces of at most 32,767 bytes.
ReadResult readWholeFile(const std::string& path, Bytes& out);

// An open file; closed with the object.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool openRead(const std::string& path);
  // Opens for reading and writing; `truncate` empties it, `create` makes a
  // missing one.
  bool openReadWrite(const std::string& path, bool create, bool truncate);
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  // The size, or -1.
  int64_t size() const;
  bool readAt(uint64_t offset, void* data, size_t n) const;
  bool writeAt(uint64_t offset, const void* data, size_t n);
  bool truncate(uint64_t size);
  bool sync();

 private:
  int fd_ = -1;
};

// Writes `bytes` as the whole new content of `path`: into a temporary file
// beside it, then renamed over it.  False (and `path` untouched) on failure.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace sheetkit
