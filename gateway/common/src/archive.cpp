// The archive stream of the gateway files.
#include <gatecommon/archive.h>

#include <plat/file.h>

namespace gatecommon {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t archiveUtf8At(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

}  // namespace

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = archiveUtf8At(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string asUtf8(std::string_view s, plat::text::Encoding legacy) {
  if (isUtf8(s)) return std::string(s);
  std::string out;
  plat::text::convert(s, legacy, plat::text::Encoding::Utf8, out);
  return out;
}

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
