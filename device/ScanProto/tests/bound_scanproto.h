/*
 * Resolves the library's operations by name into pointers typed from their declarations in
 * scanproto.h. Call load() first and use the pointers only after it returns true, since they start
 * out null. They lead into the module that lib stands for, so lib belongs together with them.
 */
#pragma once
// ScanProto loaded by name from a program folder, as the scanner device
// interface loads it, with every operation bound.
#include <scanproto/scanproto.h>

#include <plat/library.h>
#include <plat/path.h>

#include <string>

namespace scanproto::testing {

struct BoundScanProto {
  plat::Library lib;
  decltype(&PtlCtlStart) start = nullptr;
  decltype(&PtlCtlEnd) end = nullptr;
  decltype(&PtlCtlGetDevCap) devCap = nullptr;
  decltype(&PtlCtlSetScanPara) setPara = nullptr;
  decltype(&PtlCtlReqPgScan) page = nullptr;
  decltype(&PtlCtlGetScanData) data = nullptr;
  decltype(&PtlCtlReqCancelJob) cancel = nullptr;
  decltype(&PtlCtlGetDevStatus) status = nullptr;
  decltype(&PtlCtlReqRmtCopy) copy = nullptr;
  decltype(&PtlCtlGetCopyStatus) copyStatus = nullptr;

  // False with `error` when the library or one of its operations is missing.
  bool load(const std::string& folder, std::string& error) {
    lib = plat::Library::load(plat::path::join(folder, "ScanProto.dll"));
    // Without a module there is nothing to look up, so load() ends here with the loader's own text
    // and the pointers stay as they were.
    if (!lib) {
      error = lib.error();
      return false;
    }
    start = lib.function<decltype(start)>("PtlCtlStart");
    end = lib.function<decltype(end)>("PtlCtlEnd");
    devCap = lib.function<decltype(devCap)>("PtlCtlGetDevCap");
    setPara = lib.function<decltype(setPara)>("PtlCtlSetScanPara");
    page = lib.function<decltype(page)>("PtlCtlReqPgScan");
    data = lib.function<decltype(data)>("PtlCtlGetScanData");
    cancel = lib.function<decltype(cancel)>("PtlCtlReqCancelJob");
    status = lib.function<decltype(status)>("PtlCtlGetDevStatus");
    copy = lib.function<decltype(copy)>("PtlCtlReqRmtCopy");
    copyStatus = lib.function<decltype(copyStatus)>("PtlCtlGetCopyStatus");
    // One missing name fails the whole load, and the text does not tell which. lib and the
    // operations already found stay set.
    if (!(start && end && devCap && setPara && page && data && cancel && status && copy && copyStatus)) {
      error = "ScanProto lacks an operation";
      return false;
    }
    return true;
  }
};

}  // namespace scanproto::testing
