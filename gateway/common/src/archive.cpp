// The archive stream of the gateway files.
#include <gatecommon/archive.h>

#include <plat/file.h>

namespace gatecommon {

void ArchiveWriter::putInt32(int32_t v) { plat::bytes::appendLe32(bytes_, static_cast<uint32_t>(v)); }

void ArchiveWriter::putText(std::string_view s) {
  const size_t n = s.size();
  // A length of 255 already needs the longer form, because 0xFF as the first byte announces it.
  if (n < 0xFF) {
    bytes_.push_back(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    bytes_.push_back(0xFF);
    plat::bytes::appendLe16(bytes_, static_cast<uint16_t>(n));
  } else {
    // The first 0xFF leaves the one-byte form; the other two are the 16-bit value 0xFFFF that
    // announces a 32-bit length.
    bytes_.insert(bytes_.end(), {0xFF, 0xFF, 0xFF});
    putInt32(static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

bool ArchiveReader::getInt32(int32_t& v) {
  const int32_t read = in_.i32();
  if (!in_.ok()) return false;
  v = read;
  return true;
}

bool ArchiveReader::getText(std::string& s) {
  size_t n = in_.u8();
  if (n == 0xFF) {
    n = in_.u16();
    if (n == 0xFFFF) n = in_.u32();
  }
  // One check after this read covers the prefix reads too, as a failed reader stays failed. On
  // failure s keeps its old value.
  const std::span<const uint8_t> text = in_.bytes(n);
  if (!in_.ok()) return false;
  // The prefix counts stored bytes, so a legacy text can grow here: three bytes holding one 0xE9
  // become four.
  s = asUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), legacy_);
  return true;
}

bool readArchiveFile(const std::string& path, std::vector<uint8_t>& out) {
  return plat::file::readWhole(path, out) == plat::file::Status::Ok;
}

bool writeArchiveFile(const std::string& path, std::span<const uint8_t> bytes) {
  return plat::file::replaceContent(path, bytes) == plat::file::Status::Ok;
}

}  // namespace gatecommon
