// The simulated device's address lists, the faxes it holds, and its record of
// pages taken.
#include <devsim/fax_services.h>

#include <faxcodec/bit_reverse.h>
#include <plat/tiff.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace devsim {

namespace {

bool uploadChannel(const Channel& c) {
  const std::vector<uint8_t>& p = c.openParams;
  return p.size() >= 6 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0x80 && p[4] == 2 && p[5] == 0;
}

bool holds(const std::vector<uint8_t>& block, std::string_view text) {
  return std::search(block.begin(), block.end(), text.begin(), text.end()) != block.end();
}

}  // namespace

std::string AddressReply(const std::vector<AddressEntry>& entries, bool abbreviated) {
  const std::string prefix = abbreviated ? "A" : "";
  std::string out;
  for (const AddressEntry& e : entries) out += prefix + "008=" + e.number + "\t" + prefix + "009=" + e.name + "\r\n";
  return out;
}

void ServeAddressLists(FaxDevice& fax, AddressLists lists) {
  fax.with([&](FaxState& s) {
    s.channelService = [lists](const Channel& c, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply) {
      if (!uploadChannel(c) || !holds(block, "@MFP UPLOADDATA")) return false;
      std::string text;
      if (holds(block, "OBJ=ABBRNO"))
        text = lists.useRawAbbreviated ? lists.rawAbbreviated : AddressReply(lists.abbreviated, true);
      else if (holds(block, "OBJ=ONETOUCH2"))
        text = lists.useRawOneTouch ? lists.rawOneTouch : AddressReply(lists.oneTouch, false);
      else
        return false;
      reply.assign(text.begin(), text.end());
      return true;
    };
  });
}

namespace {

// The received-resolution codes the device gives fax pages.
uint16_t receivedResolution(uint32_t x, uint32_t y) {
  static constexpr struct {
    uint32_t x, y;
    uint16_t code;
  } kCodes[] = {{200, 100, 1}, {200, 200, 2},  {300, 300, 4}, {400, 400, 8},
                {204, 98, 16}, {204, 196, 32}, {204, 392, 64}};
  for (const auto& c : kCodes)
    if (c.x == x && c.y == y) return c.code;
  return 0;
}

// The bits of fax data held least significant bit first.
bool bitAt(const std::vector<uint8_t>& d, size_t i) { return (d[i / 8] >> (i % 8)) & 1; }

// Whether T.4 data ends with its end-of-page marker: six end-of-line codes
// (each followed by a 1 in two-dimensional coding), fill zeros after them.
bool endsWithRtc(const std::vector<uint8_t>& d, bool twoDimensional) {
  size_t i = d.size() * 8;
  while (i > 0 && !bitAt(d, i - 1)) --i;
  for (int eol = 0; eol < 6; ++eol) {
    for (int ones = twoDimensional ? 2 : 1; ones > 0; --ones) {
      if (i == 0 || !bitAt(d, i - 1)) return false;
      --i;
    }
    for (int zero = 0; zero < 11; ++zero) {
      if (i == 0 || bitAt(d, i - 1)) return false;
      --i;
    }
  }
  return true;
}

// A fax line sends its page with the marker: one written without it (as
// libtiff writes T.4 strips) gets it, after fill zeros to a whole byte.
void appendRtc(std::vector<uint8_t>& d, bool twoDimensional) {
  size_t bit = d.size() * 8;
  auto put = [&](bool one) {
    if (bit / 8 >= d.size()) d.push_back(0);
    if (one) d[bit / 8] = static_cast<uint8_t>(d[bit / 8] | (1u << (bit % 8)));
    ++bit;
  };
  for (int eol = 0; eol < 6; ++eol) {
    for (int zero = 0; zero < 11; ++zero) put(false);
    put(true);
    if (twoDimensional) put(true);
  }
}

}  // namespace

bool WaitingFaxFromTiff(const std::vector<uint8_t>& tiff, WaitingDocument& out, std::string& error) {
  namespace t = plat::tiff;
  const plat::tiff::ByteOrder& order = plat::tiff::kLittleEndian;
  auto inside = [&](uint64_t at, uint64_t n) { return at + n <= tiff.size(); };
  if (!inside(0, 8) || tiff[0] != 'I' || tiff[1] != 'I') {
    error = "not a little-endian TIFF";
    return false;
  }
  out.pages.clear();
  const t::MemorySource source(tiff);
  t::DirectoryWalk walk(source, order, order.get32(&tiff[4]), 999);
  t::Directory dir;
  std::vector<uint8_t> entries;
  for (size_t page = 1;; ++page) {
    if (!walk.next(dir, &entries)) {
      if (walk.end() == t::DirectoryWalk::End::Zero) break;
      error = "page " + std::to_string(page) + " lies outside the file";
      return false;
    }
    t::Page tags;
    const bool read = t::readPage(source, order, dir, entries, tags) == t::PageRead::Ok;
    WaitingPage p;
    p.coding = tags.compression == 4 ? 4 : tags.compression == 3 ? ((tags.t4Options & 1) ? 2 : 1) : 0;
    p.resolution = receivedResolution(tags.xResolution.numerator, tags.yResolution.numerator);
    const size_t strips = std::min(tags.stripOffsets.size(), tags.stripByteCounts.size());
    bool whole = strips > 0;
    for (size_t i = 0; i < strips && whole; ++i)
      whole = tags.stripByteCounts[i] > 0 && inside(tags.stripOffsets[i], tags.stripByteCounts[i]);
    if (!read || p.coding == 0 || p.resolution == 0 || !whole || tags.width > 0x7FFF || tags.length > 0x7FFF) {
      error = "page " + std::to_string(page) + " is no fax page the device holds";
      return false;
    }
    // T.4 strips each begin a line with its end-of-line code and follow one
    // another; a T.6 strip begins again from a white line, so its strips
    // cannot be joined into one page.
    if (p.coding == 4 && strips > 1) {
      error = "page " + std::to_string(page) + " is a T.6 (G4) page in " + std::to_string(strips) +
              " strips: the device holds a page as one strip (write it with one strip a page, e.g. tiffcp -r " +
              std::to_string(tags.length) + ")";
      return false;
    }
    p.width = static_cast<uint16_t>(0x8000 | tags.width);
    p.length = static_cast<uint16_t>(0x8000 | tags.length);
    for (size_t i = 0; i < strips; ++i)
      p.data.insert(p.data.end(), tiff.begin() + tags.stripOffsets[i],
                    tiff.begin() + tags.stripOffsets[i] + tags.stripByteCounts[i]);
    if (tags.fillOrder != 2)
      for (uint8_t& b : p.data) b = faxcodec::reverseBits(b);
    if (p.coding != 4 && !endsWithRtc(p.data, p.coding == 2)) appendRtc(p.data, p.coding == 2);
    out.pages.push_back(std::move(p));
  }
  if (out.pages.empty()) error = "no pages";
  return !out.pages.empty();
}

bool PageRecord::note(const FaxState& state) {
  bool changed = false;
  for (const auto& [frn, doc] : state.files) {
    for (size_t i = 0; i < doc.pages.size(); ++i) {
      const StoredPage& page = doc.pages[i];
      char line[96];
      std::snprintf(line, sizeof line, "coding %u, resolution %u, %zu bytes", page.coding, page.resolution,
                    page.data.size());
      std::string& kept = pages_[{frn, i}];
      if (kept != line) {
        kept = line;
        changed = true;
      }
    }
  }
  return changed;
}

std::string PageRecord::text() const {
  std::string out;
  int n = 0;
  for (const auto& [key, details] : pages_) out += "Page " + std::to_string(++n) + ": " + details + "\n";
  return out;
}

}  // namespace devsim
