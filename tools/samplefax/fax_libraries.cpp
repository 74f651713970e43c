/*
 * Loads two libraries and fills a set of typed function pointers by name, each library before its
 * own entries, stopping at the first step that fails and passing on the library's message.
 */
#include "fax_libraries.h"

namespace {

template <class F>
bool bindEntry(const plat::Library& lib, const char* name, F& entry, std::string& error) {
  entry = lib.function<F>(name);
  if (!entry) error = lib.error();
  return entry != nullptr;
}

bool load(plat::Library& lib, const char* name, std::string& error) {
  lib = plat::Library::load(name);
  if (!lib) error = lib.error();
  return lib.loaded();
}

}  // namespace

// After a failure the pointers bound so far stay set and the later ones are untouched, so only a
// true result allows calls through them.
bool FaxLibraries::bind(std::string& error) {
  return load(pack32c, "Pack32C.dll", error) && bindEntry(pack32c, "COMPRESS", compress, error) &&
         load(fxpages, "FxPages.dll", error) && bindEntry(fxpages, "TIFOpen", open, error) &&
         bindEntry(fxpages, "TIFSetField", setField, error) && bindEntry(fxpages, "TIFWriteRaw", writeRaw, error) &&
         bindEntry(fxpages, "TIFClose", close, error) && bindEntry(fxpages, "TIFGetTotalPage", totalPages, error) &&
         bindEntry(fxpages, "TIFGetPageAttr", pageAttr, error) && bindEntry(fxpages, "TIFPageSeek", pageSeek, error) &&
         bindEntry(fxpages, "TIFGetField", getField, error);
}
