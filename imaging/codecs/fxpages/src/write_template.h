#pragma once
// The directory template of each write kind: the head of one page (entries,
// next-directory field and value area) in the file's byte order, moved from
// page to page and changed by TIFSetField and TIFResetField.
#include <cstdint>
#include <vector>

#include "handle.h"

namespace fxpages {

struct KindLayout {
  uint16_t entries;
  uint32_t headSize;  // entry count, entries, next-directory field and value area
};

// The layout of a write kind, or null for a kind that does not exist.
const KindLayout* layoutOf(uint16_t kind);

// The template of the handle's kind for a page whose directory is at `ifd`.
void initTemplate(TIFHANDLE& h, uint32_t ifd);
// Points every offset of a head (held without its entry count) at the value
// area and strip of a directory at `ifd`.
void moveHead(const TIFHANDLE& h, uint8_t* head, uint32_t ifd);

// The offset of the next-directory field inside a head.
inline uint32_t nextFieldOf(const KindLayout& k) { return uint32_t(k.entries) * kEntryBytes; }

// Changes a tag in a head the way TIFSetField (reset false) or TIFResetField
// (reset true) does: TIF_ERR_TAG for a tag the kind does not take that way or
// an over-long text.
uint16_t applyField(const TIFHANDLE& h, uint8_t* head, uint32_t ifd, uint32_t tag, const void* value, bool reset);

// Sets a LONG entry or a SHORT pair of a head directly (the page writers' own tags).
void putLong(const TIFHANDLE& h, uint8_t* head, uint16_t tag, uint32_t value);
void putShortPair(const TIFHANDLE& h, uint8_t* head, uint16_t tag, uint16_t first, uint16_t second);

}  // namespace fxpages
