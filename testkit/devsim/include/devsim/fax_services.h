#pragma once
// Services of the simulated fax device beyond its commands: the address
// lists it uploads over a direct channel, received faxes made from TIFF
// files, and a text record of the pages it took for sending.
#include <devsim/fax_device.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

struct AddressEntry {
  std::string number;
  std::string name;
};

// The device's two address lists.  A raw reply, when set, is answered as it
// stands in place of the list.
struct AddressLists {
  std::vector<AddressEntry> abbreviated;
  std::vector<AddressEntry> oneTouch;
  std::string rawAbbreviated, rawOneTouch;
  bool useRawAbbreviated = false, useRawOneTouch = false;
};

// The reply text of one list: number key, value, TAB, name key, value, CR
// LF for every entry; keys "A008="/"A009=" for the abbreviated-dial list,
// "008="/"009=" for the one-touch list.
std::string AddressReply(const std::vector<AddressEntry>& entries, bool abbreviated);

// Answers "@MFP UPLOADDATA" requests on channels opened for the upload
// (format 0x80000000, sub-code 2) from the lists; other blocks are taken as
// before.
void ServeAddressLists(FaxDevice& fax, AddressLists lists);

// A received fax for the device to hold: the pages of a fax TIFF (one strip
// a page, MH, MR or MMR, at a resolution the device knows), their data least
// significant bit first.  False with `error` for a file it cannot hold.
bool WaitingFaxFromTiff(const std::vector<uint8_t>& tiff, WaitingDocument& out, std::string& error);

// The pages the device took into memory, kept after their documents are
// erased: one line per page, "Page N: coding C, resolution R, B bytes", in
// the order of the documents and their pages.
class PageRecord {
 public:
  // Takes in the pages in memory now; true when the record changed.
  bool note(const FaxState& state);
  std::string text() const;

 private:
  std::map<std::pair<uint16_t, size_t>, std::string> pages_;  // (document, page) -> details
};

}  // namespace devsim
