// A book file from outside: read it, touch its entries, write them back and
// read that again (it must read whole and alike), export and import its CSV
// form, and append an entry to it as the personal book.
#include <plat/registry.h>

#include <cstdlib>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  addrbookfuzz::QuietBoxes boxes;
  static const std::string in = addrbookfuzz::inputPath("fuzz.tfb");
  static const std::string out = addrbookfuzz::inputPath("fuzz_out.tfb");
  static const std::string csv = addrbookfuzz::inputPath("fuzz.csv");
  if (!addrbookfuzz::writeInput(in, data, size)) return 0;

  CVornAddrBook::IsValidVornAddrBookFile(1, in.c_str());
  CVornAddrArray entries;
  if (CVornAddrBook::ReadVornAddrBookFile(in.c_str(), entries)) {
    addrbookfuzz::walkEntries(entries);
    CVornAddrArray again;
    if (!CVornAddrBook::WriteAddrBookFile(out.c_str(), entries) ||
        !CVornAddrBook::ReadVornAddrBookFile(out.c_str(), again) || again.size() != entries.size()) {
      std::abort();
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (again[i].GetAddrType() != entries[i].GetAddrType() ||
          again[i].GetPDLMemberCount() != entries[i].GetPDLMemberCount()) {
        std::abort();
      }
    }
    CVornAddrBook::ExportAddrBookToCSV(entries, csv.c_str());
    CVornAddrArray imported;
    CVornAddrBook::ImportCSVAddrBook(imported, csv.c_str());
  }

  static const bool personal = [] {
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key);
    return key.setString(vornaddrbook::kPersonalFileValue, in) == plat::registry::Result::Ok;
  }();
  if (personal && size < 64 * 1024) {
    CVornAddr added;
    added.SetIFaxAddr("fuzz@example.com", "Fuzz");
    CVornAddrBook::AddToAddressBook(&added);
    CVornAddrArray after;
    CVornAddrBook::ReadVornAddrBookFile(in.c_str(), after);
  }
  return 0;
}
