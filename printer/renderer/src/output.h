#pragma once
// The device's buffered job output: every byte of the job passes through a
// 4096-byte buffer on its way to EngWritePrinter; large pieces bypass it.
// The first failed or short spooler write latches the output as failed and
// every later write of the job does nothing.
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace renderer {

class JobOutput {
 public:
  static constexpr size_t kCapacity = 4096;
  static constexpr size_t kDirectAbove = 1024;

  explicit JobOutput(void* printer = nullptr) : printer_(printer) {}
  void setPrinter(void* printer) { printer_ = printer; }

  // False once the output has failed.
  bool write(const void* data, size_t size);
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  bool writeByte(uint8_t b) { return write(&b, 1); }
  bool writeU16(uint16_t v) {
    uint8_t b[2];
    plat::bytes::putLe16(b, v);
    return write(b, 2);
  }
  // Writes a hex template ("1B02006D01") as bytes.
  bool writeHex(std::string_view templ);
  // Hands the buffered bytes to the spooler; the buffer is emptied either way.
  bool flush();

  bool failed() const { return failed_; }
  size_t buffered() const { return fill_; }

 private:
  bool direct(const uint8_t* data, size_t size);

  void* printer_;
  uint8_t buffer_[kCapacity];
  size_t fill_ = 0;
  bool failed_ = false;
};

}  // namespace renderer
