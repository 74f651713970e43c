#include "tiff_view.h"

#include "bytes.h"

namespace sheetkit {

bool TiffView::littleEndian() const {
  const auto order = tiff::headerOrder(bytes_);
  return order && !order->big;
}

bool TiffView::classicHeader() const {
  const auto head = tiff::parseHeader(bytes_);
  return head && !head->order.big;
}

uint32_t TiffView::firstIfdOffset() const { return bytes_.size() >= 8 ? plat::bytes::le32(&bytes_[4]) : 0; }

std::optional<Ifd> TiffView::ifdAt(uint32_t offset) const {
  Ifd ifd;
  if (offset == 0 || tiff::readDirectory(source_, plat::tiff::kLittleEndian, offset, ifd) != tiff::DirectoryRead::Ok)
    return std::nullopt;
  return ifd;
}

IfdEntry TiffView::entry(const Ifd& ifd, int index) const {
  IfdEntry e;
  e.position = ifd.entryAt(size_t(index));
  static_cast<tiff::Entry&>(e) = tiff::entryAt(plat::tiff::kLittleEndian, &bytes_[e.position]);
  return e;
}

std::optional<IfdEntry> TiffView::find(const Ifd& ifd, uint16_t tag) const {
  for (int i = 0; i < ifd.count; ++i) {
    IfdEntry e = entry(ifd, i);
    if (e.tag == tag) return e;
  }
  return std::nullopt;
}

std::optional<uint32_t> TiffView::number(const IfdEntry& e) {
  if (e.type != tiff::kShort && e.type != tiff::kLong) return std::nullopt;
  return tiff::fieldValue(plat::tiff::kLittleEndian, e);
}

std::optional<uint32_t> TiffView::number(const Ifd& ifd, uint16_t tag) const {
  auto e = find(ifd, tag);
  return e ? number(*e) : std::nullopt;
}

bool TiffView::numbers(const IfdEntry& e, std::vector<uint32_t>& out) const {
  out.clear();
  return (e.type == tiff::kShort || e.type == tiff::kLong) &&
         tiff::readNumbers(source_, plat::tiff::kLittleEndian, e, out) == tiff::ValueRead::Ok;
}

std::optional<uint32_t> TiffView::numerator(const IfdEntry& e) const {
  tiff::Entry first = e;
  first.count = 1;
  std::vector<tiff::Rational> values;
  if (tiff::readRationals(source_, plat::tiff::kLittleEndian, first, values) != tiff::ValueRead::Ok)
    return std::nullopt;
  return values[0].numerator;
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
