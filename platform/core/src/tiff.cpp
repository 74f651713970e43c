#include <plat/tiff.h>

#include <plat/file.h>

#include <algorithm>
#include <cstring>

namespace plat::tiff {

std::optional<ByteOrder> headerOrder(std::span<const uint8_t> header) {
  if (header.size() < 2 || header[0] != header[1]) return std::nullopt;
  if (header[0] == 'I') return kLittleEndian;
  if (header[0] == 'M') return kBigEndian;
  return std::nullopt;
}

std::optional<Header> parseHeader(std::span<const uint8_t> bytes) {
  const auto order = headerOrder(bytes);
  if (!order || bytes.size() < kHeaderBytes || order->get16(&bytes[2]) != kMagic) return std::nullopt;
  return Header{*order, order->get32(&bytes[4])};
}

bool MemorySource::read(uint64_t at, void* dst, size_t n) const {
  if (!has(at, n)) return false;
  if (n) std::memcpy(dst, bytes_.data() + at, n);
  return true;
}

bool MemorySource::readSome(uint64_t at, void* dst, size_t n, size_t& got) const {
  got = at < bytes_.size() ? size_t(std::min<uint64_t>(n, bytes_.size() - at)) : 0;
  if (got) std::memcpy(dst, bytes_.data() + at, got);
  return true;
}

uint64_t FileSource::size() const {
  uint64_t size = 0;
  return file_.size(size) == plat::file::Status::Ok ? size : 0;
}

bool FileSource::read(uint64_t at, void* dst, size_t n) const {
  return file_.readAt(at, dst, n) == plat::file::Status::Ok;
}

bool FileSource::readSome(uint64_t at, void* dst, size_t n, size_t& got) const {
  return file_.readSomeAt(at, dst, n, got) == plat::file::Status::Ok;
}

std::array<uint8_t, kHeaderBytes> header(ByteOrder order, uint32_t firstDirectory) {
  std::array<uint8_t, kHeaderBytes> out{};
  out[0] = out[1] = order.big ? 'M' : 'I';
  order.put16(&out[2], kMagic);
  order.put32(&out[4], firstDirectory);
  return out;
}

void putEntryField(ByteOrder order, uint8_t* p, uint16_t tag, uint16_t type, uint32_t count,
                   const uint8_t field[kInlineValueBytes]) {
  order.put16(p, tag);
  order.put16(p + 2, type);
  order.put32(p + 4, count);
  std::memcpy(p + 8, field, kInlineValueBytes);
}

void putEntry(ByteOrder order, uint8_t* p, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  uint8_t field[kInlineValueBytes] = {};
  const bool inField = uint64_t{count} * fieldTypeSize(type) <= kInlineValueBytes;
  const size_t size = inField ? fieldTypeSize(type) : 4;
  if (size == 1) {
    for (size_t i = 0; i < (count == 1 ? 1 : kInlineValueBytes); ++i) field[i] = static_cast<uint8_t>(value >> 8 * i);
  } else if (size == 2) {
    order.put16(field, static_cast<uint16_t>(value));
    if (count != 1) order.put16(field + 2, static_cast<uint16_t>(value >> 16));
  } else {
    order.put32(field, value);
  }
  putEntryField(order, p, tag, type, count, field);
}

void appendEntry(ByteOrder order, std::vector<uint8_t>& out, uint16_t tag, uint16_t type, uint32_t count,
                 uint32_t value) {
  out.resize(out.size() + kEntryBytes);
  putEntry(order, out.data() + out.size() - kEntryBytes, tag, type, count, value);
}

Entry entryAt(ByteOrder order, const uint8_t* p) {
  Entry e;
  e.tag = order.get16(p);
  e.type = order.get16(p + 2);
  e.count = order.get32(p + 4);
  std::memcpy(e.field, p + 8, 4);
  e.offset = order.get32(p + 8);
  return e;
}

bool holdsNumbers(const Entry& e) {
  switch (e.type) {
    case kByte:
    case kSByte:
    case kUndefined:
    case kShort:
    case kSShort:
    case kLong:
    case kSLong: return true;
    default: return false;
  }
}

uint32_t fieldValue(ByteOrder order, const Entry& e) {
  switch (fieldTypeSize(e.type)) {
    case 1: return e.field[0];
    case 2: return order.get16(e.field);
    default: return e.offset;
  }
}

ValueRead readValueBytes(const Source& file, const Entry& e, std::vector<uint8_t>& raw, uint32_t maxCount) {
  raw.clear();
  if (e.count > maxCount) return ValueRead::TooMany;
  const uint64_t n = e.valueBytes();
  if (e.valuesInField()) {
    raw.assign(e.field, e.field + n);
    return ValueRead::Ok;
  }
  if (uint64_t{e.offset} + n > file.size()) return ValueRead::Outside;
  raw.resize(n);
  return file.read(e.offset, raw.data(), raw.size()) ? ValueRead::Ok : ValueRead::Outside;
}

ValueRead readNumbers(const Source& file, ByteOrder order, const Entry& e, std::vector<uint32_t>& out,
                      uint32_t maxCount) {
  out.clear();
  if (!holdsNumbers(e)) return ValueRead::WrongType;
  std::vector<uint8_t> raw;
  if (ValueRead r = readValueBytes(file, e, raw, maxCount); r != ValueRead::Ok) return r;
  const size_t size = fieldTypeSize(e.type);
  out.resize(e.count);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* p = raw.data() + i * size;
    out[i] = size == 1 ? *p : size == 2 ? order.get16(p) : order.get32(p);
  }
  return ValueRead::Ok;
}

ValueRead readRationals(const Source& file, ByteOrder order, const Entry& e, std::vector<Rational>& out,
                        uint32_t maxCount) {
  out.clear();
  if (e.type != kRational) return ValueRead::WrongType;
  std::vector<uint8_t> raw;
  if (ValueRead r = readValueBytes(file, e, raw, maxCount); r != ValueRead::Ok) return r;
  out.resize(e.count);
  for (size_t i = 0; i < out.size(); ++i) out[i] = {order.get32(&raw[i * 8]), order.get32(&raw[i * 8 + 4])};
  return ValueRead::Ok;
}

PageRead readPage(const Source& file, ByteOrder order, const Directory& dir, std::span<const uint8_t> entries,
                  Page& out, uint32_t maxStrips) {
  out = Page{};
  out.next = dir.next;
  std::vector<uint32_t> numbers;
  std::vector<Rational> rationals;
  for (size_t i = 0; i < dir.count && (i + 1) * kEntryBytes <= entries.size(); ++i) {
    const Entry e = entryAt(order, entries.data() + i * kEntryBytes);
    uint32_t* single = nullptr;
    std::vector<uint32_t>* list = nullptr;
    Rational* ratio = nullptr;
    switch (e.tag) {
      case kImageWidth: single = &out.width; break;
      case kImageLength: single = &out.length; break;
      case kBitsPerSample: single = &out.bitsPerSample; break;
      case kSamplesPerPixel: single = &out.samplesPerPixel; break;
      case kCompression: single = &out.compression; break;
      case kPhotometric: single = &out.photometric; break;
      case kFillOrder: single = &out.fillOrder; break;
      case kT4Options: single = &out.t4Options; break;
      case kT6Options: single = &out.t6Options; break;
      case kResolutionUnit: single = &out.resolutionUnit; break;
      case kRowsPerStrip: single = &out.rowsPerStrip; break;
      case kStripOffsets: list = &out.stripOffsets; break;
      case kStripByteCounts: list = &out.stripByteCounts; break;
      case kXResolution: ratio = &out.xResolution; break;
      case kYResolution: ratio = &out.yResolution; break;
      default: continue;
    }
    if (ratio) {
      if (readRationals(file, order, e, rationals) != ValueRead::Ok || rationals.empty()) return PageRead::BadEntry;
      *ratio = rationals[0];
      continue;
    }
    switch (readNumbers(file, order, e, list ? *list : numbers, list ? maxStrips : UINT32_MAX)) {
      case ValueRead::TooMany: return PageRead::TooManyStrips;
      case ValueRead::WrongType:
      case ValueRead::Outside: return PageRead::BadEntry;
      case ValueRead::Ok: break;
    }
    if (single) {
      if (numbers.empty()) return PageRead::BadEntry;
      *single = numbers[0];
    }
  }
  return PageRead::Ok;
}

DirectoryRead readDirectory(const Source& file, ByteOrder order, uint32_t offset, Directory& out,
                            std::vector<uint8_t>* entries, uint16_t maxEntries) {
  out = Directory{offset, 0, 0};
  // One read takes the count, the entries and the next offset of a
  // directory of up to kReadAhead entries, as most pages' are; a read that
  // ends short met the end of the file.
  constexpr uint16_t kReadAhead = 40;
  uint8_t ahead[2 + kEntryBytes * kReadAhead + 4];
  size_t got = 0;
  if (!file.readSome(offset, ahead, sizeof ahead, got) || got < 2) return DirectoryRead::Outside;
  out.count = order.get16(ahead);
  if (out.count > maxEntries) return DirectoryRead::TooManyEntries;
  const uint64_t bytes = out.bytes();
  if (got >= bytes) {
    const uint8_t* table = ahead + 2;
    if (entries) entries->assign(table, table + kEntryBytes * size_t{out.count});
    out.next = order.get32(table + kEntryBytes * size_t{out.count});
    return DirectoryRead::Ok;
  }
  // A directory that runs past the end of the file is refused before any
  // room is taken for its entries.
  if (got < sizeof ahead || uint64_t{offset} + bytes > file.size()) return DirectoryRead::Outside;
  if (entries) {
    entries->resize(size_t{out.count} * kEntryBytes + 4);
    if (!file.read(out.entryAt(0), entries->data(), entries->size())) return DirectoryRead::Outside;
    out.next = order.get32(entries->data() + entries->size() - 4);
    entries->resize(entries->size() - 4);
  } else {
    if (!file.read(out.nextAt(), ahead, 4)) return DirectoryRead::Outside;
    out.next = order.get32(ahead);
  }
  return DirectoryRead::Ok;
}

ChainGuard::Stop ChainGuard::check(uint32_t offset) const {
  if (seen_.count(offset)) return Stop::Loop;
  if (seen_.size() >= limit_) return Stop::Limit;
  return Stop::None;
}

ChainGuard::Stop ChainGuard::pass(uint32_t offset) {
  Stop stop = check(offset);
  if (stop == Stop::None) seen_.insert(offset);
  return stop;
}

bool DirectoryWalk::next(Directory& out, std::vector<uint8_t>* entries) {
  if (end_ != End::Open) return false;
  if (at_ == 0) {
    end_ = End::Zero;
    return false;
  }
  switch (guard_.pass(at_)) {
    case ChainGuard::Stop::Loop: end_ = End::Loop; return false;
    case ChainGuard::Stop::Limit: end_ = End::Limit; return false;
    case ChainGuard::Stop::None: break;
  }
  switch (readDirectory(file_, order_, at_, out, entries, maxEntries_)) {
    case DirectoryRead::TooManyEntries: end_ = End::TooManyEntries; return false;
    case DirectoryRead::Outside: end_ = End::Outside; return false;
    case DirectoryRead::Ok: break;
  }
  at_ = out.next;
  return true;
}

}  // namespace plat::tiff
