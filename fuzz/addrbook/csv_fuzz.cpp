// A CSV file from outside: import it, touch its entries, and export and
// import them again (an export must import whole).
#include <cstdlib>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  addrbookfuzz::QuietBoxes boxes;
  static const std::string in = addrbookfuzz::inputPath("fuzz_in.csv");
  static const std::string out = addrbookfuzz::inputPath("fuzz_out.csv");
  if (!addrbookfuzz::writeInput(in, data, size)) return 0;

  CVornAddrArray entries;
  CVornAddrBook::ImportCSVAddrBook(entries, in.c_str());
  addrbookfuzz::walkEntries(entries);
  if (!CVornAddrBook::ExportAddrBookToCSV(entries, out.c_str())) std::abort();
  CVornAddrArray again;
  CVornAddrBook::ImportCSVAddrBook(again, out.c_str());
  addrbookfuzz::walkEntries(again);
  return 0;
}
