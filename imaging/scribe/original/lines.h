#pragma once
// Page lines as the format back-ends move them: line copies between images
// of either orientation and channel order, and thumbnails fitted from a
// stored thumbnail or made from a whole page.
#include <scribe/bindings.h>

#include <scribe/records.h>

#include <cstdint>

namespace scribe {

// One side of a line copy: a buffer of `lines` rows of `lineBytes` bytes,
// of which only the first `capacity` bytes may be touched.
struct LineSide {
  uint8_t* bits = nullptr;
  uint64_t capacity = 0;
  uint32_t lineBytes = 0;
  uint32_t lines = 0;
  bool bottomUp = false;
};

// Copies `count` lines: line fromFirst + i of `from` to line toFirst + i of
// `to`, each side finding its line by its own orientation, each line the
// smaller of the two lengths; with `swap` the first and third byte of each
// whole 3-byte pixel are exchanged.  Lines outside either buffer are skipped.
void copyLines(const LineSide& from, uint32_t fromFirst, const LineSide& to, uint32_t toFirst, uint32_t count,
               bool swap);

// A page buffer in global memory: dwSize and dwKind, then the fields of
// an II_PGIMGINFO from dwImgType to dwNumLines, a byte, then the lines.
// Read from its fifth byte the head is an II_PGIMGINFO (its dwSize is the
// buffer's dwKind).
inline constexpr uint32_t kPageBufferHead = 825;   // bytes before the lines
inline constexpr uint32_t kPageBufferExtra = 827;  // head and the 2-byte tail
inline II_PGIMGINFO* pageBufferHead(void* block) {
  return reinterpret_cast<II_PGIMGINFO*>(static_cast<uint8_t*>(block) + 4);
}
inline uint8_t* pageBufferBits(void* block) { return static_cast<uint8_t*>(block) + kPageBufferHead; }
inline LineSide pageBufferSide(void* block) {
  II_PGIMGINFO* h = pageBufferHead(block);
  return {pageBufferBits(block), h->dwImgSize, h->dwLineBytes, h->dwNumLines, h->dwBottomUp != 0};
}
// Copies type, depth, resolutions, size and palette (at most 256 entries,
// the rest cleared).
void copyPageHeadFields(II_PGIMGINFO& to, const II_PGIMGINFO& from);

// Bytes of an unpadded line: width/8 rounded up for 1 bit per pixel,
// width/2 rounded up for 4, width for 8, 3 x width for any other depth.
uint64_t unpaddedLineBytes(uint32_t bpp, uint32_t width);

// Bits per pixel of an image type.
uint32_t bppOfType(uint32_t type);

// The page image of a block call and its lines as a copy side; null when
// the call has no page image block.
II_PGIMGINFO* callerPageImage(ScribeAccessParam& p, LineSide& side);

// A page image header of unpadded top-down lines, 24-bit pixels blue,
// green, red, with no palette.
II_PGIMGINFO plainPageHeader(uint32_t type, uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes);

// Fits a stored thumbnail (an II_TMBINFO head and its lines, `size` bytes
// in all) into the box the caller's block asks for, keeping its shape, and
// puts the result into the block.  False for a thumbnail without pixels.
bool fitStoredThumbnail(const ScribeBindings& b, const uint8_t* stored, uint64_t size, II_MEMBLK& out);

// Makes a thumbnail of a page for the box and type of `request` into a
// new global block (an II_TMBINFO head and its lines); null on failure.
// A resolution of 0 counts as 72.
void* makePageThumbnail(const ScribeBindings& b, const II_PGIMGINFO& page, const uint8_t* bits, uint64_t bitsSize,
                        const II_TMBINFO& request);

// Copies a thumbnail made by makePageThumbnail into the caller's block, at
// the line length and line count the request gives.
bool deliverThumbnail(const void* thumbnail, II_MEMBLK& out);

}  // namespace scribe
