#pragma once
// Hand-made TIFF files for tests: any byte order, any entries (including
// ones no proper writer would make), strips, and chains that end, loop or
// point anywhere.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct RawEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  std::vector<uint8_t> values;  // in file order; placed out of line when over 4 bytes
  bool rawField = false;        // `field` is the value field as it stands
  uint32_t field = 0;
};

class TiffBuilder {
 public:
  explicit TiffBuilder(bool bigEndian = false) : big_(bigEndian) {}

  // Starts a new page; entries and strips go to the last page started.
  TiffBuilder& page();
  // A bilevel fax page: width, length, resolutions, compression, one strip.
  TiffBuilder& faxPage(uint32_t width, uint32_t length, const std::string& strip, uint16_t compression = 3);
  // An RGB page that claims width x length dots while its one strip holds
  // 16 bytes: a picture that asks for more memory than its file is worth.
  TiffBuilder& claimedColourPage(uint32_t width, uint32_t length, uint16_t compression);
  TiffBuilder& shortValue(uint16_t tag, uint16_t v) { return shorts(tag, {v}); }
  TiffBuilder& longValue(uint16_t tag, uint32_t v) { return longs(tag, {v}); }
  TiffBuilder& shorts(uint16_t tag, std::initializer_list<uint16_t> v);
  TiffBuilder& longs(uint16_t tag, std::initializer_list<uint32_t> v);
  TiffBuilder& rational(uint16_t tag, uint32_t num, uint32_t den);
  // An ASCII entry of the given bytes (no terminator is added).
  TiffBuilder& ascii(uint16_t tag, const std::string& bytes);
  // An entry whose type, count and value field are exactly as given.
  TiffBuilder& raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field);
  // Strips of the page: StripOffsets and StripByteCounts (LONG, or SHORT
  // byte counts when `shortCounts`) follow when the file is built.
  TiffBuilder& strips(std::vector<std::string> data, bool shortCounts = false);
  // The last page's next-directory offset points at page `index` instead of 0.
  TiffBuilder& loopTo(size_t index);

  std::string build() const;
  // The offset at which page i's directory was placed by the last build().
  uint32_t ifdOffset(size_t i) const { return offsets_.at(i); }

 private:
  struct Page {
    std::vector<RawEntry> entries;
    std::vector<std::string> strips;
    bool shortCounts = false;
  };
  void put16(std::string& s, size_t at, uint16_t v) const;
  void put32(std::string& s, size_t at, uint32_t v) const;
  std::vector<uint8_t> bytes16(std::initializer_list<uint16_t> v) const;
  std::vector<uint8_t> bytes32(std::initializer_list<uint32_t> v) const;

  bool big_;
  std::vector<Page> pages_;
  long loop_ = -1;
  mutable std::vector<uint32_t> offsets_;
};

// The middle of page `page`'s (from 1) first strip in a little-endian TIFF
// (strip offsets and sizes of 32 bits), where a test cuts the file inside
// that page; past the file's end when the file has no such page or strip,
// so that a cut there fails instead of emptying the file.
inline size_t TiffStripMiddle(std::string_view tiff, int page) {
  const auto byte = [&](size_t at) { return at < tiff.size() ? uint32_t(uint8_t(tiff[at])) : 0u; };
  const auto u16 = [&](size_t at) { return byte(at) | byte(at + 1) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // An entry's first value: in the entry for one value, else where it points.
  const auto first = [&](size_t e) { return u32(e + 4) > 1 ? u32(u32(e + 8)) : u32(e + 8); };
  size_t directory = u32(4);
  for (int i = 1; i < page && directory != 0; ++i) directory = u32(directory + 2 + 12 * u16(directory));
  uint32_t offset = 0, count = 0;
  for (size_t i = 0, n = directory != 0 ? u16(directory) : 0; i < n; ++i) {
    const size_t e = directory + 2 + 12 * i;
    if (u16(e) == 273) offset = first(e);
    if (u16(e) == 279) count = first(e);
  }
  return count != 0 ? offset + count / 2 : tiff.size() + 1;
}

}  // namespace testkit
