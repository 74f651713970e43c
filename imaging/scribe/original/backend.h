#pragma once
// The Original back-end: the pages, thumbnails, annotations and file
// information of ".pdk" documents, kept in the image information file.
#include <scribe/frame.h>
#include "store.h"

namespace scribe {

const Backend& originalBackend();

// The record store of an entry's document; false when the entry names no
// Original document.
bool originalStore(const Frame& f, const ScribeOpenParam& rec, pdk::Store& out);

// Deletes page n of the document: its page file (a plain name in the
// document's folder only), its record, and the document itself when no
// page is left.  False only when the document's path is not usable.
bool deleteOriginalPage(const pdk::Store& store, uint32_t n);

}  // namespace scribe
