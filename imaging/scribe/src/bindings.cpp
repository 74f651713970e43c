// Binding of the sibling libraries by name.
#include <scribe/bindings.h>

#include <scribe/paths.h>

#include <plat/path.h>

#include <cstring>
#include <vector>

namespace scribe {

namespace {

// Fills the function pointers of ScribeBindings from four libraries loaded at run time. Each
// library has a table that pairs an exported name with the address of the field to fill;
// bindLibrary walks the table and copies the found symbols in, and clearSlots walks the same table
// to null them again. In fioLoadLibraries the four succeed together or all are unloaded, while
// fioFreeLibraries gives back two and leaves the other two bound for the next load.
struct BindSlot {
  const char* name;
  void* field;  // address of a function pointer
};

template <class F>
BindSlot bindSlot(const char* name, F& field) {
  // The slot forgets the field's type, and later exactly sizeof(void*) bytes are copied through
  // it, so a field of any other size must not compile.
  static_assert(sizeof(F) == sizeof(void*));
  return {name, &field};
}

// Goes with each unload: a pointer left set would still pass a null test and lead into code that
// is no longer mapped.
void clearSlots(const std::vector<BindSlot>& slots) {
  for (const auto& s : slots) std::memset(s.field, 0, sizeof(void*));
}

// Loads one library and looks its entries up in order; at the first that
// is missing the library is unloaded again.
void bindLibrary(plat::Library& lib, const std::string& path, const std::vector<BindSlot>& slots) {
  // A library kept from an earlier load still has its pointers in place, so it is neither loaded
  // nor looked up again.
  if (lib.loaded()) return;
  lib = plat::Library::load(libraryLoadPath(path));
  if (!lib.loaded()) return;
  for (const auto& s : slots) {
    void* sym = lib.symbol(s.name);
    if (!sym) {
      lib.unload();
      // Entries ahead of the missing one are already stored. If the third name is absent, the
      // first two fields point into the unloaded library until this resets them.
      clearSlots(slots);
      return;
    }
    std::memcpy(s.field, &sym, sizeof sym);
  }
}

std::vector<BindSlot> tiffSlots(ScribeBindings& b) {
  return {bindSlot("TIFIfdRead", b.TIFIfdRead),
          bindSlot("TIFOpen", b.TIFOpen),
          bindSlot("TIFReadDirectory", b.TIFReadDirectory),
          bindSlot("TIFPageBack", b.TIFPageBack),
          bindSlot("TIFGetTotalPage", b.TIFGetTotalPage),
          bindSlot("TIFGetPageAttr", b.TIFGetPageAttr),
          bindSlot("TIFPageSeek", b.TIFPageSeek),
          bindSlot("TIFTempClose", b.TIFTempClose),
          bindSlot("TIFReOpen", b.TIFReOpen),
          bindSlot("TIFClose", b.TIFClose),
          bindSlot("TIFReadRaw", b.TIFReadRaw),
          bindSlot("TIFReadRawCont", b.TIFReadRawCont),
          bindSlot("TIFWriteRaw", b.TIFWriteRaw),
          bindSlot("TIFWriteRawCont", b.TIFWriteRawCont),
          bindSlot("TIFGetField", b.TIFGetField),
          bindSlot("TIFSetField", b.TIFSetField),
          bindSlot("TIFResetField", b.TIFResetField),
          bindSlot("TIFStripGet", b.TIFStripGet),
          bindSlot("TIFStripSeek", b.TIFStripSeek)};
}

std::vector<BindSlot> codecSlots(ScribeBindings& b) {
  return {bindSlot("COMPRESS", b.compress), bindSlot("DECOMPRESS", b.decompress), bindSlot("RAW2ZOOM", b.raw2Zoom),
          bindSlot("RAW2ROTATE", b.raw2Rotate)};
}

std::vector<BindSlot> retouchSlots(ScribeBindings& b) {
  return {bindSlot("icGetColorPalette", b.icGetColorPalette),
          bindSlot("icResolutionConvert", b.icResolutionConvert),
          bindSlot("icGammaCorrection", b.icGammaCorrection),
          bindSlot("icCreateGammaCorrectionTable", b.icCreateGammaCorrectionTable),
          bindSlot("icCreateThubmnailImage", b.icCreateThubmnailImage),
          bindSlot("icCalculateThumbnailMemorySize", b.icCalculateThumbnailMemorySize),
          bindSlot("icCalculateBytesOf1Line", b.icCalculateBytesOf1Line)};
}

std::vector<BindSlot> adjunctSlots(ScribeBindings& b) {
  return {bindSlot("CommSubRoutinesInit", b.CommSubRoutinesInit),
          bindSlot("CommSubRoutinesExit", b.CommSubRoutinesExit), bindSlot("AnnotationDraw", b.AnnotationDraw)};
}

void unloadAll(ScribeBindings& b) {
  plat::Library* libs[] = {&b.tiffLib, &b.codecLib, &b.retouchLib, &b.adjunctLib};
  for (auto* lib : libs) lib->unload();
  clearSlots(tiffSlots(b));
  clearSlots(codecSlots(b));
  clearSlots(retouchSlots(b));
  clearSlots(adjunctSlots(b));
}

}  // namespace

std::string libraryLoadPath(const std::string& configured) {
  bool hasFolder = configured.find('/') != std::string::npos || configured.find('\\') != std::string::npos;
  if (hasFolder) return configured;
  // A bare name never reaches the system's search path: the suite's
  // libraries live in the program folder.
  return plat::path::join(plat::path::programFolder(), configured);
}

// bindLibrary reports nothing itself; a failed one shows as loaded() being false, so all four are
// tried before the result is judged.
bool fioLoadLibraries(const ScribeConfig& config, ScribeBindings& b) {
  bindLibrary(b.tiffLib, config.tiffLibrary, tiffSlots(b));
  bindLibrary(b.codecLib, config.codecLibrary, codecSlots(b));
  bindLibrary(b.retouchLib, config.retouchLibrary, retouchSlots(b));
  bindLibrary(b.adjunctLib, config.adjunctLibrary, adjunctSlots(b));
  if (b.tiffLib.loaded() && b.codecLib.loaded() && b.retouchLib.loaded() && b.adjunctLib.loaded()) return true;
  // This also drops the libraries that did load, including those kept from an earlier call.
  unloadAll(b);
  return false;
}

// The TIFF and codec libraries stay loaded with their pointers intact, and bindLibrary passes over
// them at the next load.
void fioFreeLibraries(ScribeBindings& b) {
  b.adjunctLib.unload();
  clearSlots(adjunctSlots(b));
  b.retouchLib.unload();
  clearSlots(retouchSlots(b));
}

}  // namespace scribe
