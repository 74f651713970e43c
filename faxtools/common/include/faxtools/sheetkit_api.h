#pragma once
// The page helpers of SheetKit and the two network calls of Ledger, bound
// by name at run time as the fax sender calls them.
#include <sheetkit/sheetkit.h>

#include <plat/library.h>

#include <string>

namespace dispatcher {

struct SheetKitApi {
  plat::Library library;
  decltype(&ImgGetInstallDirectory) getInstallDirectory = nullptr;
  decltype(&ImgGetDevcStatus) getDevcStatus = nullptr;
  decltype(&GetSystemFreeSpace) systemFreeSpace = nullptr;
  decltype(&ImgCreateObject) createObject = nullptr;
  decltype(&ImgReleaseObject) releaseObject = nullptr;
  decltype(&ImgTiffCheck) tiffCheck = nullptr;
  decltype(&ImgTiffMerge) tiffMerge = nullptr;
  decltype(&ImgTiffPageGet) tiffPageGet = nullptr;
  decltype(&ImgPsfToTiff) psfToTiff = nullptr;
  decltype(&ImgCmmtChk) cmmtChk = nullptr;
  decltype(&ImgFineToStd) fineToStd = nullptr;
  decltype(&ImgReadTiffTag) readTiffTag = nullptr;

  // Loads "SheetKit.dll" from the program folder; false (with `why`) when
  // it or an entry is missing.
  bool load(std::string& why);
};

// MfpSetNetwork and MfpReleaseNetwork of "Ledger.dll"; calls that cannot
// be made are skipped, as their results are not looked at.
struct NetworkApi {
  plat::Library library;
  int32_t (*setNetwork)() = nullptr;
  int32_t (*releaseNetwork)() = nullptr;
  void load();
  // MfpSetNetwork's result (0: the user's identity cannot be taken); 1 without the library.
  int32_t set() const { return setNetwork ? setNetwork() : 1; }
  void release() const {
    if (releaseNetwork) releaseNetwork();
  }
};

}  // namespace dispatcher
