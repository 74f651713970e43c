#pragma once
// A little-endian TIFF file held whole in memory, as the page helpers handle
// it: a header "II", 42 and the offset of the first directory; directories of
// 12-byte entries chained by their next-directory fields (walked by
// plat/tiff.h).  Every read is checked against the image, so
// damaged files answer "missing", never read past the end.
#include <plat/tiff.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sheetkit {

namespace tiff = plat::tiff;
using tiff::kEntryBytes;

// An entry as stored (its value field read as one number is `offset`), and
// where it lies in the image.
struct IfdEntry : tiff::Entry {
  size_t position = 0;
};

// One directory whose entries and next-directory field lie in the image.
using Ifd = tiff::Directory;

class TiffView {
 public:
  explicit TiffView(std::span<const uint8_t> bytes) : bytes_(bytes), source_(bytes) {}

  size_t size() const { return bytes_.size(); }
  bool littleEndian() const;   // begins with "II"
  bool classicHeader() const;  // "II", 42 and the first directory's offset
  uint32_t firstIfdOffset() const;  // 0 for a file shorter than its header

  std::optional<Ifd> ifdAt(uint32_t offset) const;
  // The directories of the chain from the header, one at a time; a chain
  // that leaves the image or comes back to a directory it passed ends
  // there (Outside, Loop), one that ends properly ends with Zero.
  tiff::DirectoryWalk walk() const { return tiff::DirectoryWalk(source_, plat::tiff::kLittleEndian, firstIfdOffset()); }
  IfdEntry entry(const Ifd& ifd, int index) const;
  std::optional<IfdEntry> find(const Ifd& ifd, uint16_t tag) const;

  // The value of a SHORT or LONG entry; nothing for other types.
  static std::optional<uint32_t> number(const IfdEntry& e);
  std::optional<uint32_t> number(const Ifd& ifd, uint16_t tag) const;
  // Every value of a SHORT or LONG entry, from the entry or from the image;
  // false for another type or values outside the image.
  bool numbers(const IfdEntry& e, std::vector<uint32_t>& out) const;
  // The numerator of a RATIONAL entry's first value when it lies in the
  // image, whatever count the entry states.
  std::optional<uint32_t> numerator(const IfdEntry& e) const;
  std::optional<uint32_t> numerator(const Ifd& ifd, uint16_t tag) const;

  // The directories of the chain from the header, in order.  False for an
  // image shorter than its header, and when a directory lies outside the
  // image or the chain comes back to one it passed.
  bool chain(std::vector<Ifd>& out) const;

 private:
  std::span<const uint8_t> bytes_;
  tiff::MemorySource source_;
};

// True when a value of this entry lives outside the entry (at the offset in
// its value field): RATIONALs always, texts of more than four bytes, and
// SHORTs or LONGs of more values than the field holds.
bool valueIsOffset(const IfdEntry& e);

}  // namespace sheetkit
