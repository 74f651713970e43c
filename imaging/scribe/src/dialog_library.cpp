// Loading of the dialog library on the first dialog.
#include "dialog_library.h"

#include <scribe/bindings.h>

#include <plat/library.h>
#include <scribe/scribe.h>

namespace scribe {

namespace {

// Loaded once and kept for the process: its windows may outlive a call.
const plat::Library& dialogLibrary() {
  static const plat::Library lib = plat::Library::load(libraryLoadPath(kDialogLibrary));
  return lib;
}

template <class Entry>
Entry dialogEntry(const char* name) {
  const plat::Library& lib = dialogLibrary();
  return lib.loaded() ? lib.function<Entry>(name) : nullptr;
}

}  // namespace

int8_t showOpenDialog(Frame& f, ScribeOpenDlgParam& request, ScribeOpenParam* files) {
  auto entry = dialogEntry<OpenNameEntry>(kOpenNameEntry);
  if (!entry) {
    f.log("ScribeSelectOpenName()", "the dialog library could not be loaded");
    return FIER_ERROR;
  }
  return entry(&f, &request, files);
}

int8_t showSaveDialog(Frame& f, ScribeSaveDlgParam& request, ScribeOpenParam* pages) {
  auto entry = dialogEntry<SaveNameEntry>(kSaveNameEntry);
  if (!entry) {
    f.log("ScribeSelectSaveName()", "the dialog library could not be loaded");
    return FIER_ERROR;
  }
  return entry(&f, &request, pages);
}

}  // namespace scribe
