#pragma once
// The spooler's calls that the windowing library's print dialog makes, as
// one table that PlatSpool.so exports under a plain name.  The windowing
// library loads PlatSpool.so (and with it the printing system's libraries)
// when a dialog first needs a printer, so a program that does not print at
// its start never loads them.
#include <plat/spool_dc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spool {

struct DialogCalls {
  std::vector<std::string> (*printerNames)();
  uint32_t (*getDefaultPrinter)(std::string& name);
  uint32_t (*documentProperties)(std::string_view printer, DevSettings& out);
  uint32_t (*devicePapers)(std::string_view printer, std::vector<uint16_t>& ids, std::vector<PaperSize>& sizes);
  const Paper* (*paperById)(uint16_t id);
  bool (*printSystemRuns)();
  std::string (*printLibraryMissing)();
};

inline constexpr const char* kLibraryFile = "PlatSpool.so";
inline constexpr const char* kDialogCallsEntry = "NvSpoolDialogCalls";
using DialogCallsEntry = const DialogCalls* (*)();

}  // namespace plat::spool
