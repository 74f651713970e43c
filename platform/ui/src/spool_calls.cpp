// The print dialog's spooler calls through PlatSpool.so, loaded once.
#include "spool_calls.h"

#include <plat/library.h>
#include <plat/path.h>
#include <plat/spool_dialog_calls.h>

#include <cstdio>

namespace plat::ui::spooler {

namespace {

// The table of calls, or null when the library or its entry cannot be had. The null is kept like a
// success: a failed load is reported once and not tried again, so a library installed later is
// found only by a new process.
const spool::DialogCalls* calls() {
  static const spool::DialogCalls* loaded = [] {
    // Only the address counts: it lies inside this library and so tells moduleFolder whose folder
    // to search.
    static const char here = 0;
    // Kept loaded for the process's life, as a linked library would be.
    static Library lib = Library::load(path::join(path::moduleFolder(&here), spool::kLibraryFile));
    auto entry = lib.function<spool::DialogCallsEntry>(spool::kDialogCallsEntry);
    if (!entry) {
      std::fprintf(stderr, "no printers: %s\n", lib.error().c_str());
      return static_cast<const spool::DialogCalls*>(nullptr);
    }
    return entry();
  }();
  return loaded;
}

}  // namespace

std::vector<std::string> printerNames() { return calls() ? calls()->printerNames() : std::vector<std::string>{}; }

// Without the library the name is left as the caller passed it, so the return value has to be
// checked first.
uint32_t getDefaultPrinter(std::string& name) {
  return calls() ? calls()->getDefaultPrinter(name) : spool::error::NotSupported;
}

uint32_t documentProperties(std::string_view printer, spool::DevSettings& out) {
  return calls() ? calls()->documentProperties(printer, out) : spool::error::NotSupported;
}

uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<spool::PaperSize>& sizes) {
  return calls() ? calls()->devicePapers(printer, ids, sizes) : spool::error::NotSupported;
}

// Null also stands for the missing library here, as there is no error code to tell it.
const spool::Paper* paperById(uint16_t id) { return calls() ? calls()->paperById(id) : nullptr; }

bool printSystemRuns() { return calls() && calls()->printSystemRuns(); }

std::string printLibraryMissing() { return calls() ? calls()->printLibraryMissing() : std::string(); }

}  // namespace plat::ui::spooler
