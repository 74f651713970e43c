#include "tiff_view.h"

#include "bytes.h"

namespace sheetkit {

bool TiffView::littleEndian() const { return bytes_.size() >= 2 && bytes_[0] == 'I' && bytes_[1] == 'I'; }

bool TiffView::classicHeader() const {
  return littleEndian() && bytes_.size() >= 4 && plat::bytes::le16(&bytes_[2]) == 42;
}

uint32_t TiffView::firstIfdOffset() const { return bytes_.size() >= 8 ? plat::bytes::le32(&bytes_[4]) : 0; }

std::optional<Ifd> TiffView::ifdAt(uint32_t offset) const {
  Ifd ifd;
  if (offset == 0 || tiff::readDirectory(source_, plat::tiff::kLittleEndian, offset, ifd) != tiff::DirectoryRead::Ok)
    return std::nullopt;
  return ifd;
}

IfdEntry TiffView::entry(const Ifd& ifd, int index) const {
  size_t pos = ifd.entryAt(size_t(index));
  tiff::Entry e = tiff::entryAt(plat::tiff::kLittleEndian, &bytes_[pos]);
  return IfdEntry{pos, e.tag, e.type, e.count, e.offset};
}

std::optional<IfdEntry> TiffView::find(const Ifd& ifd, uint16_t tag) const {
  for (int i = 0; i < ifd.count; ++i) {
    IfdEntry e = entry(ifd, i);
    if (e.tag == tag) return e;
  }
  return std::nullopt;
}

std::optional<uint32_t> TiffView::number(const IfdEntry& e) {
  if (e.type == tiff::kShort) return e.value & 0xFFFFu;
  if (e.type == tiff::kLong) return e.value;
  return std::nullopt;
}

std::optional<uint32_t> TiffView::number(const Ifd& ifd, uint16_t tag) const {
  auto e = find(ifd, tag);
  return e ? number(*e) : std::nullopt;
}

bool TiffView::numbers(const IfdEntry& e, std::vector<uint32_t>& out) const {
  out.clear();
  if (e.type != tiff::kShort && e.type != tiff::kLong) return false;
  const size_t size = tiff::fieldTypeSize(e.type);
  if (!valueIsOffset(e)) {
    uint8_t field[4];
    plat::bytes::putLe32(field, e.value);
    for (uint32_t i = 0; i < e.count; ++i)
      out.push_back(size == 2 ? plat::bytes::le16(field + 2 * i) : plat::bytes::le32(field));
    return true;
  }
  if (uint64_t(e.value) + uint64_t(e.count) * size > bytes_.size()) return false;
  out.reserve(e.count);
  const uint8_t* p = &bytes_[e.value];
  for (uint32_t i = 0; i < e.count; ++i)
    out.push_back(size == 2 ? plat::bytes::le16(p + 2 * i) : plat::bytes::le32(p + 4 * i));
  return true;
}

std::optional<uint32_t> TiffView::numerator(const IfdEntry& e) const {
  if (e.type != tiff::kRational || size_t(e.value) + 8 > bytes_.size()) return std::nullopt;
  return plat::bytes::le32(&bytes_[e.value]);
}

std::optional<uint32_t> TiffView::numerator(const Ifd& ifd, uint16_t tag) const {
  auto e = find(ifd, tag);
  return e ? numerator(*e) : std::nullopt;
}

bool TiffView::chain(std::vector<Ifd>& out) const {
  out.clear();
  if (bytes_.size() < 8) return false;
  tiff::DirectoryWalk walk = this->walk();
  for (Ifd ifd; walk.next(ifd);) out.push_back(ifd);
  return walk.end() == tiff::DirectoryWalk::End::Zero;
}

bool valueIsOffset(const IfdEntry& e) {
  switch (e.type) {
    case tiff::kRational: return true;
    case tiff::kShort: return e.count > 2;
    case tiff::kLong: return e.count > 1;
    default: return e.count > 4;
  }
}

}  // namespace sheetkit
