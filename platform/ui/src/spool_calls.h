#pragma once
// The spooler's calls of the print dialog, made through PlatSpool.so loaded
// beside this library on the first call (<plat/spool_dialog_calls.h>).
// Without the library no printer exists: the names are empty and the
// others fail with NotSupported.
#include <plat/spool_dc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::spooler {

std::vector<std::string> printerNames();
uint32_t getDefaultPrinter(std::string& name);
uint32_t documentProperties(std::string_view printer, spool::DevSettings& out);
uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<spool::PaperSize>& sizes);
const spool::Paper* paperById(uint16_t id);
// True when the print service (CUPS) answers.
bool printSystemRuns();
// The print system's library that is not installed, or nothing.
std::string printLibraryMissing();

}  // namespace plat::ui::spooler
