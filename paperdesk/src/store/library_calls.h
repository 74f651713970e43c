#pragma once
// The store's calls into the bound image file library: its entries by
// their own types, the 300-byte path fields, and the request records the
// store allocates for it.
#include <paperdesk/bound_libraries.h>
#include <scribe/records.h>

#include <functional>
#include <string>

#include "store_app.h"

namespace paperdesk {

template <class F>
F scribeCall(ScribeEntry e) {
  return theApp().scribe.entry<F>(e);
}
inline bool scribeBound() { return bool(theApp().scribe.module); }

// `path` into a 300-byte field, cut to 299 bytes.
void putLibraryPath(char* field, const std::string& path);
// A thumbnail request: an 816-byte head asking for the document thumbnail
// size, both layout flags 1 (iiGlobalFree); none without memory.
II_TMBINFO* newThumbnailRequest();
// The file information into an extended write's fields.
void fileInfoInto(ScribeExWriteParam& p, const II_FILEINFO& info);
// A page opened for reading (`opened` as the open returned it) read whole
// into new blocks of `access`: the image in bands of 200 lines, the first
// band with the page's annotations and a thumbnail of the document
// thumbnail size.  `band` hears of each band read.  The blocks stay in
// `access` (the library may have replaced them) for the caller to take or
// free, also when a block cannot be made or a read fails (false).
bool readWholePage(int8_t entry, const ScribeOpenParam& opened, ScribeAccessParam& access,
                   const std::function<void(uint32_t lines, uint32_t first, uint32_t last)>& band = {});
// An empty annotation list (freeAnnotation); none without memory.
II_ANNOINFO* newEmptyAnnotation();

}  // namespace paperdesk
