// The archive stream of the gateway files.
#include <gatecommon/archive.h>

#include <plat/file.h>

namespace gatecommon {

void ArchiveWriter::putInt32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

void ArchiveWriter::putText(std::string_view s) {
  const size_t n = s.size();
  if (n < 0xFF) {
    bytes_.push_back(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    bytes_.push_back(0xFF);
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.push_back(static_cast<uint8_t>(n >> 8));
  } else {
    bytes_.push_back(0xFF);
    bytes_.push_back(0xFF);
    bytes_.push_back(0xFF);
    putInt32(static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

bool ArchiveReader::take(size_t n, const uint8_t*& p) {
  if (!ok_ || n > bytes_.size() - pos_) {
    ok_ = false;
    return false;
  }
  p = bytes_.data() + pos_;
  pos_ += n;
  return true;
}

bool ArchiveReader::getInt32(int32_t& v) {
  const uint8_t* p;
  if (!take(4, p)) return false;
  v = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
  return true;
}

bool ArchiveReader::getText(std::string& s) {
  const uint8_t* p;
  if (!take(1, p)) return false;
  size_t n = p[0];
  if (n == 0xFF) {
    if (!take(2, p)) return false;
    n = size_t{p[0]} | size_t{p[1]} << 8;
    if (n == 0xFFFF) {
      int32_t wide;
      if (!getInt32(wide)) return false;
      n = static_cast<uint32_t>(wide);
    }
  }
  if (!take(n, p)) return false;
  s = asUtf8(std::string_view(reinterpret_cast<const char*>(p), n), legacy_);
  return true;
}

bool readArchiveFile(const std::string& path, std::vector<uint8_t>& out) {
  return plat::file::readWhole(path, out) == plat::file::Status::Ok;
}

bool writeArchiveFile(const std::string& path, std::span<const uint8_t> bytes) {
  return plat::file::replaceContent(path, bytes) == plat::file::Status::Ok;
}

}  // namespace gatecommon
