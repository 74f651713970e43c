// The simulated device's address lists and its record of pages taken.
#include <devsim/fax_services.h>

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
