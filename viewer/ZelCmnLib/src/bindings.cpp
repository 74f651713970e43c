#include "bindings.h"

#include <plat/library.h>

#include <atomic>
#include <memory>

#include "ann_convert.h"
#include "img_type_colours.h"
#include "retouch_procs.h"

namespace zel::bindings {
namespace {

// Result codes of the two required bindings.
constexpr int32_t kRetouchNotLoaded = 1403;
constexpr int32_t kRetouchNoEntry = 1404;
constexpr int32_t kCmnSubNotLoaded = 1502;
constexpr int32_t kCmnSubNoEntry = 1503;
constexpr int32_t kCmnSubRefused = 1504;

plat::Library retouch, cmnSub;
std::atomic<ZelRetouchProcs*> retouchTable{nullptr};
int32_t (*cmnSubExit)() = nullptr;
using LineDrawSize = int32_t (*)(const II_ANNOFIG*, int32_t[2], int32_t[2]);
LineDrawSize lineDrawSize = nullptr;

}  // namespace

int32_t initRetouch(const std::string& path) {
  // A second binding lets the first go before it binds again.
  exitRetouch();
  retouch = plat::Library::load(path);
  if (!retouch) return kRetouchNotLoaded;
  auto table = std::make_unique<ZelRetouchProcs>();
  bool all = true;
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
  setPaletteEntry(nullptr);
  delete retouchTable.exchange(nullptr);
  retouch.unload();
}

int32_t initCmnSub(const std::string& path, const std::string& configPath) {
  exitCmnSub();
  cmnSub = plat::Library::load(path);
  if (!cmnSub) return kCmnSubNotLoaded;
  auto start = cmnSub.function<int32_t (*)(const char*)>("CommSubRoutinesInit");
  auto stop = cmnSub.function<int32_t (*)()>("CommSubRoutinesExit");
  if (!start || !stop) {
    cmnSub.unload();
    return kCmnSubNoEntry;
  }
  if (start(configPath.c_str()) != 1) {
    cmnSub.unload();
    return kCmnSubRefused;
  }
  cmnSubExit = stop;
  lineDrawSize = cmnSub.function<LineDrawSize>("AnnotationCalculateDrawSizeOfLineItem");
  return 0;
}

void exitCmnSub() {
  lineDrawSize = nullptr;
  if (cmnSubExit) cmnSubExit();
  cmnSubExit = nullptr;
  cmnSub.unload();
}

}  // namespace zel::bindings

namespace zel::anncv {

void lineDrawOffsets(const II_ANNOFIG& figure, int32_t a[2], int32_t b[2]) {
  a[0] = a[1] = b[0] = b[1] = 0;
  if (bindings::lineDrawSize) bindings::lineDrawSize(&figure, a, b);
}

}  // namespace zel::anncv

namespace zel::retouch {

const ZelRetouchProcs* procs() { return bindings::retouchTable.load(); }
ZelRetouchProcs* exchangeProcs(ZelRetouchProcs* table) { return bindings::retouchTable.exchange(table); }

}  // namespace zel::retouch
