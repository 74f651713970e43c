// The common sub-routine library bound by name: the entry table, the
// library's start and end, and the exports that only pass calls on.
#include "bridges/cmnsub_bridge.h"

#include <plat/export.h>
#include <plat/library.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/errors.h>

#include <atomic>
#include <memory>

#include "records/ann_convert.h"
#include "bridges/bindings.h"

namespace zel::cmnsub {
namespace {

plat::Library module;
// Owns the published table. Null means unbound, and that is what the forwarders test.
std::atomic<Procs*> table{nullptr};

}  // namespace

const Procs* procs() { return table.load(); }
// Ownership moves both ways: the table passed in is deleted by a later exitCmnSub if still in
// place, and the one returned belongs to the caller.
Procs* exchangeProcs(Procs* other) { return table.exchange(other); }

}  // namespace zel::cmnsub

namespace zel::bindings {

// Entries are looked up before the table is published, and the library's own start runs last. Each
// failure after loading unloads the library again, leaving the binding empty.
int32_t initCmnSub(const std::string& path, const std::string& configPath) {
  namespace cs = zel::cmnsub;
  // A second binding ends the first before it binds again.
  exitCmnSub();
  auto made = std::unique_ptr<cs::Procs>(new (std::nothrow) cs::Procs{});
  if (!made) return ZEL_CMNSUB_NO_MEMORY;
  cs::module = plat::Library::load(path);
  if (!cs::module) return ZEL_CMNSUB_NOT_LOADED;
  bool all = true;
// Every name is looked up, but only a required one that is missing fails the binding. An optional
// entry may stay null, so its callers must test it.
#define ZEL_CMNSUB_BIND(name, required, type) \
  made->name = cs::module.function<type>(#name); \
  all = all && (!(required) || made->name);
  ZEL_CMNSUB_ENTRIES(ZEL_CMNSUB_BIND)
#undef ZEL_CMNSUB_BIND
  if (!all) {
    cs::module.unload();
    return ZEL_CMNSUB_NO_ENTRY;
  }
  cs::Procs* published = made.release();
  cs::table.store(published);
  // Zero from the library means it refused to start. The table is already visible through procs()
  // during this call, so a refusal has to withdraw it before the unload; CommSubRoutinesExit is
  // not called then.
  if (published->CommSubRoutinesInit(configPath.c_str()) == 0) {
    delete cs::table.exchange(nullptr);
    cs::module.unload();
    return ZEL_CMNSUB_REFUSED;
  }
  return 0;
}

void exitCmnSub() {
  namespace cs = zel::cmnsub;
  // The table is taken out first so new callers find null, but it is kept alive here for the
  // library's own exit call, which must come before the unload. With nothing bound, a repeated
  // call ends at once.
  std::unique_ptr<cs::Procs> bound(cs::table.exchange(nullptr));
  if (!bound) return;
  bound->CommSubRoutinesExit();
  cs::module.unload();
}

}  // namespace zel::bindings

namespace zel::anncv {

void lineDrawOffsets(const II_ANNOFIG& figure, int32_t a[2], int32_t b[2]) {
  // Zeroed first, so an unbound library yields no offsets rather than stray values.
  a[0] = a[1] = b[0] = b[1] = 0;
  if (const cmnsub::Procs* p = cmnsub::procs()) p->AnnotationCalculateDrawSizeOfLineItem(&figure, a, b);
}

}  // namespace zel::anncv

namespace cs = zel::cmnsub;

NV_ENTRY int32_t ZelCmmLibInitCmnSub(const char* libraryPath, const char* configPath) {
  return plat::guardedEntry(ZEL_CMNSUB_NO_MEMORY, [&] {
    return zel::bindings::initCmnSub(libraryPath ? libraryPath : "", configPath ? configPath : "");
  });
}

NV_ENTRY void ZelCmmLibExitCmnSub(void) {
  plat::guardedEntry([] { zel::bindings::exitCmnSub(); });
}

// The forwarders do nothing while the library is unbound (its callers bind
// it first; a stray call must not reach a null entry).
NV_ENTRY void ZelCmmLibTWAPProcInit(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, void* buffer) {
  plat::guardedEntry([&] {
    if (const cs::Procs* p = cs::procs()) p->TWAPProcInit(scanParam, appInfo, buffer);
  });
}

NV_ENTRY void ZelCmmLibTWAPProcEnd(HWND window) {
  plat::guardedEntry([&] {
    if (const cs::Procs* p = cs::procs()) p->TWAPProcEnd(window);
  });
}

NV_ENTRY void ZelCmmLibTWAPProcSelectDS(HWND window) {
  plat::guardedEntry([&] {
    if (const cs::Procs* p = cs::procs()) p->TWAPProcSelectDS(window);
  });
}

NV_ENTRY void ZelCmmLibTWAPScanImage(HWND window, uint16_t mode, const TWAP_SCANPARAM* scanParam) {
  plat::guardedEntry([&] {
    if (const cs::Procs* p = cs::procs()) p->TWAPScanImage(window, mode, scanParam);
  });
}

// An unbound library answers 0, the same as the guard's fallback value.
NV_ENTRY int32_t ZelCmmLibTWAPProcMessage(const void* message, HWND window) {
  return plat::guardedEntry(0, [&] {
    const cs::Procs* p = cs::procs();
    return p ? p->TWAPProcMessage(message, window) : 0;
  });
}

NV_ENTRY uintptr_t ZelCmmLibGetPluginIcon(uint32_t n, int32_t small) {
  return plat::guardedEntry<uintptr_t>(0, [&]() -> uintptr_t {
    const cs::Procs* p = cs::procs();
    if (!p) return 0;
    // Any nonzero small picks the 16 icon, zero the 32 one.
    return small ? p->PluginWndGetPluginApplicationIcon16(n) : p->PluginWndGetPluginApplicationIcon32(n);
  });
}

NV_ENTRY int32_t ZelCmmLibGetUpdateMode(uint32_t n) {
  return plat::guardedEntry(0, [&] {
    const cs::Procs* p = cs::procs();
    // Only the low byte of the flag counts, and any nonzero value there becomes 1.
    return p && uint8_t(p->PluginWndGetPluginApplicationImageUpdateFlag(n)) != 0 ? 1 : 0;
  });
}
