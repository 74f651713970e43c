#pragma once
// The archive stream of the gateway files: int32 values as four
// little-endian bytes; texts as a length prefix (one byte below 255; else
// 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit
// length) followed by the text's bytes without terminator.
//
// Texts are written as UTF-8.  Old files hold 8-bit texts of the legacy code
// page: a text that is not well-formed UTF-8 is read through that page.
#include <plat/bytes.h>
#include <plat/text.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatecommon {

using plat::text::isUtf8;
using plat::text::asUtf8;
// `s` itself when it is UTF-8, else `s` read as Windows-1252.
inline std::string asUtf8(std::string_view s) { return plat::text::asUtf8(s, plat::text::Encoding::Windows1252); }

class ArchiveWriter {
 public:
  void putInt32(int32_t v);
  void putText(std::string_view s);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads values from a byte span.  A value that runs past the end fails and
// leaves the reader failed: every later read fails too.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::span<const uint8_t> bytes,
                         plat::text::Encoding legacy = plat::text::Encoding::Windows1252)
      : in_(bytes), legacy_(legacy) {}

  bool getInt32(int32_t& v);
  bool getText(std::string& s);
  bool ok() const { return in_.ok(); }
  bool atEnd() const { return in_.remaining() == 0; }
  size_t remaining() const { return in_.remaining(); }

 private:
  plat::bytes::Reader in_;
  plat::text::Encoding legacy_;
};

// Reads a whole file; false when it cannot be opened or read.
bool readArchiveFile(const std::string& path, std::vector<uint8_t>& out);
// Creates or replaces a file with `bytes`; false on failure.
bool writeArchiveFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace gatecommon
