/*
 * Builds TIFF files in memory, including ones whose directories contradict their data. The chained
 * calls only record entries and strips on the page added last; build() then lays out each page as
 * strip data, long values and directory, and links the directories at the end. Values are encoded
 * when they are added, offsets only in build().
 */
#include "testkit/tiff_builder.h"

#include <plat/bytes.h>

#include <algorithm>

namespace testkit {

// Has to come before any tag or strip call, since those write to pages_.back().
TiffBuilder& TiffBuilder::page() {
  pages_.emplace_back();
  return *this;
}

// The strip is stored as given, so it must already be encoded in the stated compression. One strip
// holds all the rows.
TiffBuilder& TiffBuilder::faxPage(uint32_t width, uint32_t length, const std::string& strip, uint16_t compression) {
  return page()
      .longValue(256, width)
      .longValue(257, length)
      .shortValue(258, 1)
      .shortValue(259, compression)
      .shortValue(262, 0)
      .shortValue(266, 2)
      .longValue(278, length)
      .rational(282, 204, 1)
      .rational(283, 196, 1)
      .strips({strip});
}

// The page holds 16 bytes whatever size it claims: 1000 by 1000 pixels of three 8-bit samples
// would need 3000000 uncompressed.
TiffBuilder& TiffBuilder::claimedColourPage(uint32_t width, uint32_t length, uint16_t compression) {
  return page()
      .longValue(256, width)
      .longValue(257, length)
      .shorts(258, {8, 8, 8})
      .shortValue(259, compression)
      .shortValue(262, 2)
      .shortValue(277, 3)
      .longValue(278, length)
      .strips({std::string(16, '\x80')});
}

// Overwrites bytes in place, so the string must already reach past the position.
void TiffBuilder::put16(std::string& s, size_t at, uint16_t v) const { plat::bytes::ByteOrder{big_}.put16(&s[at], v); }

void TiffBuilder::put32(std::string& s, size_t at, uint32_t v) const { plat::bytes::ByteOrder{big_}.put32(&s[at], v); }

std::vector<uint8_t> TiffBuilder::bytes16(std::initializer_list<uint16_t> v) const {
  std::string s(v.size() * 2, '\0');
  size_t i = 0;
  for (uint16_t x : v) put16(s, 2 * i++, x);
  return {s.begin(), s.end()};
}

std::vector<uint8_t> TiffBuilder::bytes32(std::initializer_list<uint32_t> v) const {
  std::string s(v.size() * 4, '\0');
  size_t i = 0;
  for (uint32_t x : v) put32(s, 4 * i++, x);
  return {s.begin(), s.end()};
}

TiffBuilder& TiffBuilder::shorts(uint16_t tag, std::initializer_list<uint16_t> v) {
  pages_.back().entries.push_back({tag, 3, uint32_t(v.size()), bytes16(v)});
  return *this;
}

TiffBuilder& TiffBuilder::longs(uint16_t tag, std::initializer_list<uint32_t> v) {
  pages_.back().entries.push_back({tag, 4, uint32_t(v.size()), bytes32(v)});
  return *this;
}

TiffBuilder& TiffBuilder::rational(uint16_t tag, uint32_t num, uint32_t den) {
  pages_.back().entries.push_back({tag, 5, 1, bytes32({num, den})});
  return *this;
}

// The count is the length as given, so a closing NUL must be part of the argument.
TiffBuilder& TiffBuilder::ascii(uint16_t tag, const std::string& bytes) {
  pages_.back().entries.push_back({tag, 2, uint32_t(bytes.size()), {bytes.begin(), bytes.end()}});
  return *this;
}

// The field is written as it stands and nothing is checked, which allows a count or offset that
// fits no data.
TiffBuilder& TiffBuilder::raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
  pages_.back().entries.push_back({tag, type, count, {}, true, field});
  return *this;
}

// Replaces strips set earlier. With shortCounts the lengths are stored in 16 bits, so each strip
// must stay below 65536 bytes.
TiffBuilder& TiffBuilder::strips(std::vector<std::string> data, bool shortCounts) {
  pages_.back().strips = std::move(data);
  pages_.back().shortCounts = shortCounts;
  return *this;
}

TiffBuilder& TiffBuilder::loopTo(size_t index) {
  loop_ = long(index);
  return *this;
}

std::string TiffBuilder::build() const {
  std::string out(8, '\0');
  out[0] = out[1] = big_ ? 'M' : 'I';
  put16(out, 2, 42);
  offsets_.clear();
  std::vector<size_t> nextFields;
  for (const Page& p : pages_) {
    std::vector<RawEntry> entries = p.entries;
    // Strip data first, so that the strip arrays can name it.
    std::vector<uint32_t> stripAt;
    for (const std::string& s : p.strips) {
      // A 5-byte strip at offset 8 ends at 13 and is padded to 14, so the next item starts on an
      // even offset. Its count stays 5.
      stripAt.push_back(uint32_t(out.size()));
      out += s;
      if (out.size() % 2) out += '\0';
    }
    if (!p.strips.empty()) {
      RawEntry offsets{273, 4, uint32_t(stripAt.size()), {}};
      RawEntry counts{279, uint16_t(p.shortCounts ? 3 : 4), uint32_t(stripAt.size()), {}};
      std::string o(stripAt.size() * 4, '\0'), c(stripAt.size() * (p.shortCounts ? 2 : 4), '\0');
      for (size_t i = 0; i < stripAt.size(); ++i) {
        put32(o, 4 * i, stripAt[i]);
        if (p.shortCounts) put16(c, 2 * i, uint16_t(p.strips[i].size()));
        else put32(c, 4 * i, uint32_t(p.strips[i].size()));
      }
      offsets.values.assign(o.begin(), o.end());
      counts.values.assign(c.begin(), c.end());
      entries.push_back(offsets);
      entries.push_back(counts);
    }
    // TIFF wants entries in ascending tag order. The stable sort keeps repeated tags in the order
    // they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RawEntry& a, const RawEntry& b) { return a.tag < b.tag; });
    // Out-of-line values, then the directory.
    std::vector<uint32_t> valueAt(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].rawField && entries[i].values.size() > 4) {
        valueAt[i] = uint32_t(out.size());
        out.append(entries[i].values.begin(), entries[i].values.end());
        if (out.size() % 2) out += '\0';
      }
    }
    size_t ifd = out.size();
    offsets_.push_back(uint32_t(ifd));
    // 11 entries take 2 + 132 + 4 = 138 bytes. The zero fill also ends the chain and pads short
    // inline values.
    out.resize(ifd + 2 + entries.size() * 12 + 4, '\0');
    put16(out, ifd, uint16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const RawEntry& e = entries[i];
      size_t at = ifd + 2 + i * 12;
      put16(out, at, e.tag);
      put16(out, at + 2, e.type);
      put32(out, at + 4, e.count);
      // Up to four value bytes sit in the entry itself, from the left: a big-endian short 1 reads
      // 00 01 00 00.
      if (e.rawField) put32(out, at + 8, e.field);
      else if (e.values.size() > 4) put32(out, at + 8, valueAt[i]);
      else std::copy(e.values.begin(), e.values.end(), out.begin() + long(at + 8));
    }
    nextFields.push_back(ifd + 2 + entries.size() * 12);
  }
  if (!offsets_.empty()) put32(out, 4, offsets_[0]);
  for (size_t i = 0; i + 1 < nextFields.size(); ++i) put32(out, nextFields[i], offsets_[i + 1]);
  // Turns the last page's end mark into a link back, making an endless chain. An index beyond the
  // pages makes at() throw.
  if (loop_ >= 0 && !nextFields.empty()) put32(out, nextFields.back(), offsets_.at(size_t(loop_)));
  return out;
}

}  // namespace testkit
