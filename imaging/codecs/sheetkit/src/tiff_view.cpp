#include "tiff_view.h"

#include <unordered_set>

#include "le_bytes.h"

namespace sheetkit {

bool TiffView::littleEndian() const { return bytes_.size() >= 2 && bytes_[0] == 'I' && bytes_[1] == 'I'; }

bool TiffView::classicHeader() const { return littleEndian() && bytes_.size() >= 4 && getU16(&bytes_[2]) == 42; }

uint32_t TiffView::firstIfdOffset() const { return bytes_.size() >= 8 ? getU32(&bytes_[4]) : 0; }

std::optional<Ifd> TiffView::ifdAt(uint32_t offset) const {
  if (offset == 0 || size_t(offset) + 2 > bytes_.size()) return std::nullopt;
  Ifd ifd{offset, getU16(&bytes_[offset])};
  if (ifd.offset + ifd.bytes() > bytes_.size()) return std::nullopt;
  return ifd;
}

uint32_t TiffView::nextIfdOffset(const Ifd& ifd) const { return getU32(&bytes_[ifd.nextFieldPosition()]); }

IfdEntry TiffView::entry(const Ifd& ifd, int index) const {
  size_t pos = ifd.entryPosition(index);
  const uint8_t* p = &bytes_[pos];
  return IfdEntry{pos, getU16(p), getU16(p + 2), getU32(p + 4), getU32(p + 8)};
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
    putU32(field, e.value);
    for (uint32_t i = 0; i < e.count; ++i) out.push_back(size == 2 ? getU16(field + 2 * i) : getU32(field));
    return true;
  }
  if (uint64_t(e.value) + uint64_t(e.count) * size > bytes_.size()) return false;
  out.reserve(e.count);
  const uint8_t* p = &bytes_[e.value];
  for (uint32_t i = 0; i < e.count; ++i) out.push_back(size == 2 ? getU16(p + 2 * i) : getU32(p + 4 * i));
  return true;
}

std::optional<uint32_t> TiffView::numerator(const IfdEntry& e) const {
  if (e.type != tiff::kRational || size_t(e.value) + 8 > bytes_.size()) return std::nullopt;
  return getU32(&bytes_[e.value]);
}

std::optional<uint32_t> TiffView::numerator(const Ifd& ifd, uint16_t tag) const {
  auto e = find(ifd, tag);
  return e ? numerator(*e) : std::nullopt;
}

bool TiffView::chain(std::vector<Ifd>& out) const {
  out.clear();
  if (bytes_.size() < 8) return false;
  std::unordered_set<uint32_t> seen;
  for (uint32_t offset = firstIfdOffset(); offset != 0;) {
    auto ifd = ifdAt(offset);
    if (!ifd || !seen.insert(offset).second) return false;
    out.push_back(*ifd);
    offset = nextIfdOffset(*ifd);
  }
  return true;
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
