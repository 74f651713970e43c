// The document-access bridge.
#include "bridges/fleacs.h"

#include <plat/export.h>
#include <plat/library.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <memory>
#include <new>

namespace zel::fleacs {
namespace {

constexpr const char* kEntryNames[] = {
    "QmbOpenInterface",     "QmbCloseInterface",      "QmbMvpfOpen",         "QmbMvpfClose",
    "QmbMvpfGetRecCount",   "QmbMvpfGetRecStr",       "QmbMvpfGetKeywordStr", "QmbMvpfGetTitleStr",
    "QmbMvpfGetJampPage",   "QmbMvpfGetVpfPath",      "QmbVpfOpen",          "QmbVpfNewOpen",
    "QmbVpfClose",          "QmbVpfGetPageCount",     "QmbVpfGetFleCommandStr", "QmbVpfSetFleCommandStr",
    "QmbAcsLoadImageFile",  "QmbGetPageData",         "QmbAcsLoadImageFileEx", "QmbAcsLoadRqtnFile",
    "QmbAcsUpdateRqtnFile", "QmbAcsUpdateVpfFile"};
constexpr size_t kEntryCount = sizeof kEntryNames / sizeof kEntryNames[0];
static_assert(kEntryCount == 22 && kEntryCount * sizeof(void*) == sizeof(Entries));

struct Binding {
  plat::Library module;
  Entries entries{};
  void* iface = nullptr;  // the open interface, or null
};
Binding* binding = nullptr;

}  // namespace

const Entries* bound() { return binding ? &binding->entries : nullptr; }

int32_t init(const std::string& libraryPath) {
  exit();
  auto made = std::unique_ptr<Binding>(new (std::nothrow) Binding);
  if (!made) return ZEL_FLEACS_NO_MEMORY;
  made->module = plat::Library::load(libraryPath);
  if (!made->module) return ZEL_FLEACS_NOT_LOADED;
  void* entries[kEntryCount];
  for (size_t i = 0; i < kEntryCount; ++i) {
    entries[i] = made->module.symbol(kEntryNames[i]);
    if (!entries[i]) return ZEL_FLEACS_NO_ENTRY;
  }
  std::memcpy(&made->entries, entries, sizeof entries);
  binding = made.release();
  return 0;
}

void exit() {
  if (!binding) return;
  if (binding->iface) binding->entries.closeInterface(binding->iface);
  delete binding;
  binding = nullptr;
}

}  // namespace zel::fleacs

namespace fleacs = zel::fleacs;

NV_ENTRY int32_t ZelFleAcsInit(const char* libraryPath) {
  return plat::guardedEntry(ZEL_FLEACS_NOT_LOADED, [&] { return fleacs::init(libraryPath ? libraryPath : ""); });
}

NV_ENTRY void ZelFleAcsExit(void) { plat::guardedEntry([] { fleacs::exit(); }); }

NV_ENTRY int32_t ZelFleAcsIsConnected(void) { return fleacs::binding && fleacs::binding->iface ? 1 : 0; }

NV_ENTRY int32_t ZelFleAcsOpenInterface(void* context, const char* documentPath) {
  return plat::guardedEntry(ZEL_FLEACS_OPEN_REFUSED, [&] {
    if (!fleacs::binding) return ZEL_FLEACS_NOT_BOUND;
    if (fleacs::binding->iface) return 0;
    void* iface = nullptr;
    if (fleacs::binding->entries.openInterface(context, documentPath ? documentPath : "", &iface) != 0 || !iface)
      return ZEL_FLEACS_OPEN_REFUSED;
    fleacs::binding->iface = iface;
    return 0;
  });
}

NV_ENTRY int32_t ZelFleAcsCloseInterface(void) {
  return plat::guardedEntry(ZEL_FLEACS_CLOSE_REFUSED, [&] {
    if (!fleacs::binding || !fleacs::binding->iface) return 0;
    int32_t r = fleacs::binding->entries.closeInterface(fleacs::binding->iface);
    fleacs::binding->iface = nullptr;
    return r == 0 ? 0 : ZEL_FLEACS_CLOSE_REFUSED;
  });
}
