#include "pack32_binding.h"

#include <plat/library.h>
#include <plat/path.h>

namespace sheetkit {

namespace {

constexpr uint32_t kCompressOrdinal = 2;
constexpr uint32_t kDecompressOrdinal = 3;

// The program folder first, then the folder this library was loaded from.
plat::Library loadPack32() {
  plat::Library lib = plat::Library::load("Pack32.dll");
  if (!lib) {
    static const int anchor = 0;
    lib = plat::Library::load(plat::path::join(plat::path::moduleFolder(&anchor), "Pack32.so"));
  }
  return lib;
}

}  // namespace

const Pack32Entries& pack32() {
  // Bound once; the codec library stays loaded for the life of the process
  // (what it and its own libraries allocate stays valid).
  static const plat::Library* library = new plat::Library(loadPack32());
  static const Pack32Entries entries{library->function<Pack32Entry>(kCompressOrdinal),
                                     library->function<Pack32Entry>(kDecompressOrdinal)};
  return entries;
}

}  // namespace sheetkit
