/*
 * Keeps job bytes in order by flushing the buffer before any piece goes straight to the spooler; a
 * failure in direct() returns through flush() and write().
 */
#include "output.h"

#include <jobstream/jobstream.h>
#include <plat/spool_ddi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace renderer {

bool JobOutput::direct(const uint8_t* data, size_t size) {
  uint32_t written = 0;
  if (!plat::ddi::EngWritePrinter(printer_, data, uint32_t(size), &written) || written != size) {
    failed_ = true;
    return false;
  }
  return true;
}

bool JobOutput::write(const void* data, size_t size) {
  if (failed_) return false;
  auto* p = static_cast<const uint8_t*>(data);
  if (size > kCapacity - fill_) {
    if (!flush()) return false;
    // With 100 bytes buffered, a 5000-byte write flushes those, sends 4096 directly and leaves
    // 904, which fits the emptied buffer.
    while (size > kDirectAbove) {
      size_t piece = std::min(size, kCapacity);
      if (!direct(p, piece)) return false;
      p += piece;
      size -= piece;
    }
  }
  // memcpy needs valid pointers even for zero bytes, so an empty write skips it.
  if (size) std::memcpy(buffer_ + fill_, p, size);
  fill_ += size;
  return true;
}

bool JobOutput::writeHex(std::string_view templ) {
  std::vector<uint8_t> bytes;
  jobstream::appendHex(templ, bytes);
  return bytes.empty() ? !failed_ : write(bytes.data(), bytes.size());
}

bool JobOutput::flush() {
  if (failed_) {
    fill_ = 0;
    return false;
  }
  bool ok = true;
  if (fill_) ok = direct(buffer_, fill_);
  fill_ = 0;
  return ok;
}

}  // namespace renderer
