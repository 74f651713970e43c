#pragma once
// The two libraries the sample document needs, loaded and bound by name at
// run time: the fax codec library and the TIFF library.
#include <fxpages/fxpages.h>
#include <pack32c/pack32c.h>
#include <plat/library.h>

#include <string>

struct FaxLibraries {
  plat::Library pack32c;
  plat::Library fxpages;
  decltype(&COMPRESS) compress = nullptr;
  decltype(&TIFOpen) open = nullptr;
  decltype(&TIFSetField) setField = nullptr;
  decltype(&TIFWriteRaw) writeRaw = nullptr;
  decltype(&TIFClose) close = nullptr;
  decltype(&TIFGetTotalPage) totalPages = nullptr;
  decltype(&TIFGetPageAttr) pageAttr = nullptr;
  decltype(&TIFPageSeek) pageSeek = nullptr;
  decltype(&TIFGetField) getField = nullptr;

  // Loads "Pack32C.dll" and "FxPages.dll" and binds every entry; false with
  // `error` naming the library or entry that is missing.
  bool bind(std::string& error);
};
