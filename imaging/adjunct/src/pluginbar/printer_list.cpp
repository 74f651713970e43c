// The local printers offered to printer-type sending places.
#include <plat/spool.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "../../print/spooler.h"
#include <adjunct/pluginbar/format_catalogue.h>

namespace adjunct::pluginbar {

// Returns 0 with an empty list when the printers cannot be read or there are none.
int32_t BuildPrinterList(PrinterList& out) {
  out = PrinterList{};
  std::vector<plat::spool::PrinterInfo> printers;
  if (spooler::enumPrinters(plat::spool::kEnumLocal, 2, printers) != plat::spool::error::Ok || printers.empty()) {
    return 0;
  }
  for (const auto& p : printers) {
    if (!p.name.empty()) out.names.push_back(p.name);
  }
  // Sorted as the user's locale orders names.
  std::stable_sort(out.names.begin(), out.names.end(),
                   [](const std::string& a, const std::string& b) { return std::strcoll(a.c_str(), b.c_str()) < 0; });
  std::string def;
  if (spooler::getDefaultPrinter(def) == plat::spool::error::Ok) {
    // The default may come with further fields after a comma: "Office,driver,port" is cut to
    // "Office". A name without a comma stays whole.
    def = def.substr(0, def.find(','));
    auto at = std::find(out.names.begin(), out.names.end(), def);
    // The index is a position in the sorted list, so the search must follow the sort. A default
    // not listed leaves `defaultIndex` at its initial value.
    if (at != out.names.end()) out.defaultIndex = uint32_t(at - out.names.begin());
  }
  out.present = true;
  return 1;
}

void FreePrinterList(PrinterList& list) { list = PrinterList{}; }

}  // namespace adjunct::pluginbar
