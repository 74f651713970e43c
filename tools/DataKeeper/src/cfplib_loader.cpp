#include "datakeeper/cfplib_loader.h"

#include "datakeeper/trace.h"

#include <faxproto/faxproto.h>

#include <plat/last_error.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <unistd.h>

#include <mutex>
#include <string>

namespace datakeeper {

namespace {

// What all loaders share: the library, the lock that guards it and how many
// loaders there are.
struct LoaderShared {
  std::mutex lock;
  plat::Library library;
  int instances = 0;
};

LoaderShared& Shared() {
  static LoaderShared shared;
  return shared;
}

// The folder that holds the library, or "" (traced).
std::string LibraryFolder() {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    DkTrace("Failed to get current directory!\n");
    return {};
  }
  const std::string cfg = plat::path::join(cwd, kMfpCtrlCfgName);
  char subkey[1024] = {};
  plat::profile::getString("initialization", "subkey", "", subkey, sizeof subkey, cfg);
  plat::registry::Key key;
  if (subkey[0] == '\0' ||
      plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, key) != plat::registry::Result::Ok) {
    DkTrace("Failed to Open RegSubKey!\n");
    return {};
  }
  std::string folder;
  if (key.queryString("Directory Path", folder) != plat::registry::Result::Ok || folder.empty()) {
    DkTrace("Failed to get dll dir\n");
    return {};
  }
  return folder;
}

template <class Fn, class... Args>
int32_t Call(void* entry, int32_t failure, Args... args) {
  return entry ? reinterpret_cast<Fn>(entry)(args...) : failure;
}

}  // namespace

CCfplibDelayLoader::CCfplibDelayLoader() {
  LoaderShared& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  ++s.instances;
}

CCfplibDelayLoader::~CCfplibDelayLoader() {
  LoaderShared& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  if (--s.instances == 0 && s.library) {
    s.library.unload();
    DkTrace("FreeLibrary[%s] done.\n", kFaxProtoName);
  }
}

int CCfplibDelayLoader::LoadLib() {
  LoaderShared& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.library) return 1;
  const std::string folder = LibraryFolder();
  if (folder.empty()) return 0;
  const std::string file = plat::path::join(folder, kFaxProtoName);
  s.library = plat::Library::load(file);
  if (!s.library) {
    DkTrace("LoadLibrary[%s] failed. %s\n", file.c_str(), s.library.error().c_str());
    return 0;
  }
  DkTrace("LoadLibrary[%s] done.\n", s.library.file().c_str());
  return 1;
}

void CCfplibDelayLoader::UnloadLib() {
  LoaderShared& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.library) return;
  s.library.unload();
  DkTrace("FreeLibrary[%s] done.\n", kFaxProtoName);
}

void* CCfplibDelayLoader::Resolve(const char* name) {
  if (!LoadLib()) return nullptr;
  void* entry = nullptr;
  {
    LoaderShared& s = Shared();
    std::lock_guard<std::mutex> g(s.lock);
    entry = s.library.symbol(name);
  }
  if (!entry) {
    plat::SetLastError(plat::winerr::ERROR_PROC_NOT_FOUND);
    DkTrace("GetProcAddress[%s] failed. %u\n", name, plat::winerr::ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  DkTrace("-- calling %s --\n", name);
  return entry;
}

int32_t CCfplibDelayLoader::MfpCtlStart() { return Call<faxproto::MfpCtlStartFn>(Resolve("MfpCtlStart"), -1); }

int32_t CCfplibDelayLoader::MfpCtlEnd() { return Call<faxproto::MfpCtlEndFn>(Resolve("MfpCtlEnd"), -1); }

int32_t CCfplibDelayLoader::MfpCtlDCOpen(uint16_t* job, uint32_t format, uint32_t* bufferSize) {
  return Call<faxproto::MfpCtlDCOpenFn>(Resolve("MfpCtlDCOpen"), -1, job, format, bufferSize);
}

int32_t CCfplibDelayLoader::MfpCtlDCTransfer(uint16_t job, faxproto::MfpDcTransfer* block) {
  return Call<faxproto::MfpCtlDCTransferFn>(Resolve("MfpCtlDCTransfer"), -1, uint32_t{job}, block);
}

int32_t CCfplibDelayLoader::MfpCtlDCClose(uint16_t job) {
  return Call<faxproto::MfpCtlDCCloseFn>(Resolve("MfpCtlDCClose"), -1, uint32_t{job});
}

int32_t CCfplibDelayLoader::MfpCtlGetDevStatus() {
  return Call<faxproto::MfpCtlGetDevStatusFn>(Resolve("MfpCtlGetDevStatus"), faxproto::RMCDS_ERROR);
}

int32_t CCfplibDelayLoader::MfpCtlFaxRcvReq() {
  return Call<faxproto::MfpCtlFaxRcvReqFn>(Resolve("MfpCtlFaxRcvReq"), -1);
}

int32_t CCfplibDelayLoader::MfpCtlPowerSave(uint16_t mode) {
  return Call<faxproto::MfpCtlPowerSaveFn>(Resolve("MfpCtlPowerSave"), -1, uint32_t{mode});
}

int32_t CCfplibDelayLoader::MfpCtlGetPowerSave() {
  return Call<faxproto::MfpCtlGetPowerSaveFn>(Resolve("MfpCtlGetPowerSave"), -1);
}

}  // namespace datakeeper
