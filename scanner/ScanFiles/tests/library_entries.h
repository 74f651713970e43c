/*
 * Loads ScanFiles.so from the program folder and looks up six entry points by name, so that tests
 * call them through function pointers instead of linking to them. The pointers start out null and
 * lead into the library held beside them, so load() has to return true before a call goes through
 * one of them.
 */
#pragma once
// The scanner's image file library as its callers bind it, from the
// program folder.
#include <scanner/image_file.h>

#include <plat/library.h>
#include <plat/path.h>

namespace scanfiles::testing {

using scanner::ScribeCloseFileFn;
using scanner::ScribeDeleteFileFn;
using scanner::ScribeOpenFileFn;
using scanner::ScribeSelectSaveNameFn;
using scanner::ScribeWriteColorMapFn;
using scanner::ScribeWriteFileFn;

struct Entries {
  plat::Library library;
  ScribeOpenFileFn open = nullptr;
  ScribeWriteFileFn write = nullptr;
  ScribeWriteColorMapFn colourMap = nullptr;
  ScribeCloseFileFn close = nullptr;
  ScribeDeleteFileFn remove = nullptr;
  ScribeSelectSaveNameFn saveName = nullptr;

  bool load() {
    library = plat::Library::load(plat::path::programFolder() + "/ScanFiles.so");
    if (!library.loaded()) return false;
    open = reinterpret_cast<ScribeOpenFileFn>(library.symbol("ScribeOpenFile"));
    write = reinterpret_cast<ScribeWriteFileFn>(library.symbol("ScribeWriteFile"));
    colourMap = reinterpret_cast<ScribeWriteColorMapFn>(library.symbol("ScribeWriteColorMap"));
    close = reinterpret_cast<ScribeCloseFileFn>(library.symbol("ScribeCloseFile"));
    remove = reinterpret_cast<ScribeDeleteFileFn>(library.symbol("ScribeDeleteFile"));
    saveName = reinterpret_cast<ScribeSelectSaveNameFn>(library.symbol("ScribeSelectSaveName"));
    // One missing symbol fails the whole load, although the pointers that were found stay set.
    return open && write && colourMap && close && remove && saveName;
  }
};

}  // namespace scanfiles::testing
