#pragma once
// The operating-system file under a handle.  Every read and write names its
// position, so no call depends on where an earlier one left the file.
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fxpages {

class File {
 public:
  File() = default;
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool openRead(const std::string& path);
  // Creates the file, emptying one that exists.
  bool create(const std::string& path);
  // Opens an existing file for reading and writing without emptying it.
  bool openUpdate(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // False when the file fails to close.
  bool close();

  // False when fewer than n bytes could be read at the offset.
  bool readAt(uint64_t offset, void* buffer, size_t n) const;
  // Writes every byte of the pieces, one after the other, at the offset.
  bool writeAt(uint64_t offset, const iovec* pieces, int count);
  bool writeAt(uint64_t offset, const void* data, size_t n) {
    iovec piece{const_cast<void*>(data), n};
    return writeAt(offset, &piece, 1);
  }
  bool truncate(uint64_t size);
  // The size of the file now; false when it cannot be told.
  bool size(uint64_t& out) const;

 private:
  int fd_ = -1;
};

}  // namespace fxpages
