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
  uint32_t ifd = order.get32(&tiff[4]);
  for (size_t page = 1; ifd != 0; ++page) {
    if (page > 999 || !inside(ifd, 2)) {
      error = "page " + std::to_string(page) + " lies outside the file";
      return false;
    }
    const uint16_t entries = order.get16(&tiff[ifd]);
    if (!inside(ifd + 2ull, 12ull * entries + 4)) {
      error = "page " + std::to_string(page) + " lies outside the file";
      return false;
    }
    std::map<uint16_t, uint32_t> values;
    for (uint16_t i = 0; i < entries; ++i) {
      const uint8_t* e = &tiff[ifd + 2 + 12 * i];
      const uint16_t type = order.get16(e + 2);
      uint32_t v = type == t::kShort ? order.get16(e + 8) : order.get32(e + 8);
      if (type == t::kRational) v = inside(v, 4) ? order.get32(&tiff[v]) : 0;
      values[order.get16(e)] = v;
    }
    const uint32_t at = values[t::kStripOffsets], n = values[t::kStripByteCounts];
    const uint32_t compression = values[t::kCompression], options = values[t::kT4Options];
    WaitingPage p;
    p.coding = compression == 4 ? 4 : compression == 3 ? ((options & 1) ? 2 : 1) : 0;
    p.resolution = receivedResolution(values[t::kXResolution], values[t::kYResolution]);
    if (p.coding == 0 || p.resolution == 0 || !inside(at, n) || n == 0 || values[t::kImageWidth] > 0x7FFF ||
        values[t::kImageLength] > 0x7FFF) {
      error = "page " + std::to_string(page) + " is no fax page the device holds";
      return false;
    }
    p.width = static_cast<uint16_t>(0x8000 | values[t::kImageWidth]);
    p.length = static_cast<uint16_t>(0x8000 | values[t::kImageLength]);
    p.data.assign(tiff.begin() + at, tiff.begin() + at + n);
    if (values[t::kFillOrder] != 2)
      for (uint8_t& b : p.data) b = faxcodec::reverseBits(b);
    out.pages.push_back(std::move(p));
    ifd = order.get32(&tiff[ifd + 2 + 12 * entries]);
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
