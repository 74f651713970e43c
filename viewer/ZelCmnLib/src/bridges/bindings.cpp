/*
 * Loads the image correction library, looks its entries up by name and publishes them as one
 * table, handing the palette entry on to the image type colours. Readers get the table through an
 * atomic pointer, which owns it.
 */
#include "bridges/bindings.h"

#include <plat/library.h>

#include <atomic>
#include <memory>

#include "bitmaps/img_type_colours.h"
#include "bridges/retouch_procs.h"

namespace zel::bindings {
namespace {

// Result codes of the binding.
constexpr int32_t kRetouchNotLoaded = 1403;
constexpr int32_t kRetouchNoEntry = 1404;

plat::Library retouch;
std::atomic<ZelRetouchProcs*> retouchTable{nullptr};

}  // namespace

int32_t initRetouch(const std::string& path) {
  // A second binding lets the first go before it binds again.
  exitRetouch();
  retouch = plat::Library::load(path);
  if (!retouch) return kRetouchNotLoaded;
  auto table = std::make_unique<ZelRetouchProcs>();
  bool all = true;
// The lookup stands left of the && so that it runs for every name, even after one is missing.
#define ZEL_RETOUCH_BIND(name) all = (table->name = retouch.function<decltype(&::name)>(#name)) != nullptr && all;
  ZEL_RETOUCH_ENTRIES(ZEL_RETOUCH_BIND)
#undef ZEL_RETOUCH_BIND
  if (!all) {
    retouch.unload();
    return kRetouchNoEntry;
  }
  setPaletteEntry(table->icGetColorPalette);
  retouchTable.store(table.release());
  return 0;
}

void exitRetouch() {
  // Both pointers are withdrawn before the unload, as they lead into the library's code.
  setPaletteEntry(nullptr);
  delete retouchTable.exchange(nullptr);
  retouch.unload();
}

}  // namespace zel::bindings

namespace zel::retouch {

const ZelRetouchProcs* procs() { return bindings::retouchTable.load(); }
ZelRetouchProcs* exchangeProcs(ZelRetouchProcs* table) { return bindings::retouchTable.exchange(table); }

}  // namespace zel::retouch
