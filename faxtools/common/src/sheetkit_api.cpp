// Binding SheetKit and Ledger by name.
#include <faxtools/sheetkit_api.h>

namespace dispatcher {

// True means that each function below was found. A library that does not load replaces the text in
// why, while missing functions are added to it, and binding goes on after a miss so that one
// message names them all.
bool SheetKitApi::load(std::string& why) {
  library = plat::Library::load("SheetKit.dll");
  if (!library) {
    why = library.error();
    return false;
  }
  bool ok = true;
  auto bind = [&](auto& fn, const char* name) {
    // A generic reference parameter makes decltype(fn) a reference type; it is removed to get the
    // plain pointer type.
    fn = library.function<std::remove_reference_t<decltype(fn)>>(name);
    if (fn == nullptr) {
      why += std::string(name) + " missing; ";
      ok = false;
    }
  };
  bind(getInstallDirectory, "ImgGetInstallDirectory");
  bind(getDevcStatus, "ImgGetDevcStatus");
  bind(systemFreeSpace, "GetSystemFreeSpace");
  bind(createObject, "ImgCreateObject");
  bind(releaseObject, "ImgReleaseObject");
  bind(tiffCheck, "ImgTiffCheck");
  bind(tiffMerge, "ImgTiffMerge");
  bind(tiffPageGet, "ImgTiffPageGet");
  bind(psfToTiff, "ImgPsfToTiff");
  bind(cmmtChk, "ImgCmmtChk");
  bind(fineToStd, "ImgFineToStd");
  bind(readTiffTag, "ImgReadTiffTag");
  return ok;
}

// Reports nothing: without the library both pointers stay as they were, so callers have to test
// them before a call.
void NetworkApi::load() {
  library = plat::Library::load("Ledger.dll");
  if (!library) return;
  setNetwork = library.function<int32_t (*)()>("MfpSetNetwork");
  releaseNetwork = library.function<int32_t (*)()>("MfpReleaseNetwork");
}

}  // namespace dispatcher
