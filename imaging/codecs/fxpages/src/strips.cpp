// Strips of the current page: the strip tables, and the coded bytes read in
// one piece or in pieces.
#include <algorithm>
#include <cstring>

#include "handle.h"

namespace fxpages {
namespace {

// Loads one strip array (StripOffsets or StripByteCounts).  Arrays of SHORT
// and LONG values are both taken; a single value is its own array.
uint16_t loadStripArray(const TIFHANDLE& h, uint32_t tag, std::vector<uint32_t>& table) {
  // Points into h.tags, so it is good only while the current directory stays loaded.
  const uint8_t* stored = findEntry(h, h.tags.data(), h.entryCount, tag);
  if (!stored) return TIF_ERR_NO_TAG;
  const Entry e = entryAt(h.order(), stored);
  if (e.type != kShort && e.type != kLong) return TIF_ERR_TAG;
  return readNumbers(plat::tiff::FileSource(h.file), h.order(), e, table) == ValueRead::Ok ? TIF_OK : TIF_ERR_READ;
}

uint16_t loadStripTables(TIFHANDLE& h) {
  // The old tables go first and the new ones are swapped in only after both arrays have loaded and
  // agree in length. A failed load thus leaves no tables rather than an unmatched pair.
  dropStripTables(h);
  std::vector<uint32_t> offsets, counts;
  uint16_t rc = loadStripArray(h, kStripOffsets, offsets);
  if (rc == TIF_OK) rc = loadStripArray(h, kStripByteCounts, counts);
  if (rc != TIF_OK) return rc;
  if (counts.size() != offsets.size() || offsets.empty()) return TIF_ERR_SEEK;
  h.stripOffsets.swap(offsets);
  h.stripByteCounts.swap(counts);
  h.stripCount = static_cast<uint32_t>(h.stripOffsets.size());
  h.currentStrip = 0;
  return TIF_OK;
}

// Fails with TIF_ERR_SEEK while no tables are loaded, since stripCount is then 0 and every strip
// number is too large.
uint16_t stripAt(const TIFHANDLE& h, uint32_t strip, uint32_t& offset, uint32_t& count) {
  if (strip >= h.stripCount || h.stripOffsets.empty() || h.stripByteCounts.empty()) {
    return TIF_ERR_SEEK;
  }
  offset = h.stripOffsets[strip];
  count = h.stripByteCounts[strip];
  return TIF_OK;
}

// The current strip of the page, or its only strip.
uint16_t locateStrip(TIFHANDLE& h, uint32_t& offset, uint32_t& count) {
  uint32_t strips = 0;
  uint16_t rc = currentCount(h, kStripOffsets, strips);
  if (rc != TIF_OK) return rc;
  // A single strip is read straight from the two entries, without loading tables or looking at
  // currentStrip.
  if (strips == 1) {
    if ((rc = currentNumber(h, kStripOffsets, offset)) != TIF_OK) return rc;
    return currentNumber(h, kStripByteCounts, count);
  }
  // A stripCount of 0 means the tables are not loaded yet; they are loaded on first use and then
  // serve the later strips of the page.
  if (h.stripCount == 0 && (rc = loadStripTables(h)) != TIF_OK) return rc;
  return stripAt(h, h.currentStrip, offset, count);
}

void nextStrip(TIFHANDLE& h) {
  // Stops at the last strip: with three strips the index goes 0, 1, 2 and stays at 2, so further
  // reads give the last strip again.
  if (h.stripCount > 1 && h.currentStrip + 1 < h.stripCount) ++h.currentStrip;
}

}  // namespace
}  // namespace fxpages

using fxpages::currentCount;
using fxpages::fileSize;
using fxpages::guarded;
using fxpages::kFileOk;
using fxpages::kReading;
using fxpages::kStripOffsets;
using fxpages::loadStripTables;
using fxpages::locateStrip;
using fxpages::nextStrip;
using fxpages::stripAt;

// Loads the tables afresh, which also makes strip 0 the current one.
NV_ENTRY uint16_t TIFStripRead(TIFHANDLE* h) {
  if (!h || h->state != kReading) return TIF_ERR_STATE;
  return guarded([&] { return loadStripTables(*h); });
}

// Answers from the loaded tables alone and never reads the file, so TIFStripRead or another call
// that loads them has to come first.
NV_ENTRY uint16_t TIFStripGet(TIFHANDLE* h, uint32_t strip, uint32_t* offset, uint32_t* byteCount) {
  if (!h || !offset || !byteCount) return TIF_ERR_STATE;
  return stripAt(*h, strip, *offset, *byteCount);
}

NV_ENTRY uint16_t TIFStripSeek(TIFHANDLE* h, uint32_t strip) {
  if (!h || h->state != kReading) return TIF_ERR_STATE;
  return guarded([&] {
    uint32_t strips = 0;
    uint16_t rc = currentCount(*h, kStripOffsets, strips);
    if (rc != TIF_OK) return rc;
    // A page with one strip has nothing to seek to, so even strip 0 is refused.
    if (strips == 1) return TIF_ERR_SEEK;
    if (h->stripCount == 0 && (rc = loadStripTables(*h)) != TIF_OK) return rc;
    if (strip >= h->stripCount) return TIF_ERR_SEEK;
    h->currentStrip = strip;
    // Ends a read in pieces that was under way; the next one must begin with TIF_PHASE_START to
    // pick up the new strip.
    h->readRemaining = 0;
    return TIF_OK;
  });
}

// Reads the whole current strip and moves to the next. The buffer must hold the strip's full byte
// count, as no size is passed. After an error the same strip stays current.
NV_ENTRY uint16_t TIFReadRaw(TIFHANDLE* h, void* buffer) {
  if (!h || h->state != kReading || !buffer) return TIF_ERR_STATE;
  return guarded([&] {
    uint32_t offset = 0, count = 0;
    uint16_t rc = locateStrip(*h, offset, count);
    if (rc != TIF_OK) return rc;
    // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the
    // check. A file size that cannot be told counts as 0, so a strip with any bytes is then
    // refused.
    if (uint64_t(offset) + count > fileSize(*h) || h->file.readAt(offset, buffer, count) != kFileOk) {
      return TIF_ERR_READ;
    }
    nextStrip(*h);
    return TIF_OK;
  });
}

// The start phase finds the strip and delivers its first piece in the same call; the other phases
// all just continue. A strip of 10000 bytes read through a 4096-byte buffer gives 4096, 4096, 1808
// and then 0.
NV_ENTRY uint16_t TIFReadRawCont(TIFHANDLE* h, uint32_t phase, void* buffer, uint32_t bufferSize, uint32_t* delivered) {
  if (!h || h->state != kReading || !delivered) return TIF_ERR_STATE;
  phase &= 0xFFFF;
  if (phase > TIF_PHASE_END) return TIF_ERR_STATE;
  return guarded([&] {
    if (phase == TIF_PHASE_START) {
      uint32_t offset = 0, count = 0;
      uint16_t rc = locateStrip(*h, offset, count);
      if (rc != TIF_OK) return rc;
      h->readPosition = offset;
      h->readRemaining = count;
    }
    // Only this empty delivery moves to the next strip. A caller that stops after the last full
    // piece stays on the strip it has read.
    if (h->readRemaining == 0) {
      *delivered = 0;
      nextStrip(*h);
      return TIF_OK;
    }
    if (bufferSize == 0 || !buffer) return TIF_ERR_READ;
    uint32_t n = std::min(h->readRemaining, bufferSize);
    if (h->file.readAt(h->readPosition, buffer, n) != kFileOk) return TIF_ERR_READ;
    *delivered = n;
    // Moved on only after the read succeeded, so a failed call can be repeated for the same piece.
    h->readPosition += n;
    h->readRemaining -= n;
    return TIF_OK;
  });
}
