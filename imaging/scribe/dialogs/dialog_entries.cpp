// The entries of the dialog library: the open and save dialogs over the
// frame of the image file library that loaded it.
#include <plat/export.h>

#include "dialog_library.h"
#include "dialogs.h"

using scribe::Frame;

NV_ENTRY int8_t ScribeDlgSelectOpenName(Frame* f, ScribeOpenDlgParam* request, ScribeOpenParam* files) {
  return plat::guardedEntry(int8_t{FIER_ERROR}, [&] { return scribe::selectOpenName(*f, *request, files); });
}

NV_ENTRY int8_t ScribeDlgSelectSaveName(Frame* f, ScribeSaveDlgParam* request, ScribeOpenParam* pages) {
  return plat::guardedEntry(int8_t{FIER_ERROR}, [&] { return scribe::selectSaveName(*f, *request, pages); });
}
