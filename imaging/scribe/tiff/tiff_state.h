#pragma once
// Inside the TIFF back-end: the page coder and the helpers its halves share.
#include <scribe/bindings.h>

#include <cstdint>
#include <string>

namespace scribe::tiffio {

// Compression 3, 4, 9 or 34661: the fax codings this back-end handles.
bool faxCompression(uint16_t compression);
// True when a page fits the codec record's 16-bit width, line counts and
// line pitch (in bits).
bool codecLimits(uint32_t width, uint32_t lines, uint32_t lineBytes);
// Bytes of a decoded line: width / 8 rounded up, then to a multiple of 4.
uint32_t paddedLineBytes(uint32_t width);
// A zeroed page buffer of `lines` lines of `lineBytes`, its sizes filled in.
void* newPageBuffer(uint32_t lineBytes, uint32_t lines);
void invertLines(void* buffer);
// Two palette entries: black, then white.
void blackWhitePalette(II_PGIMGINFO& head);
// Codes the page (bit 1 black) with coding 0 MH, 1 MR, 2 MMR, 3 JBIG, sets
// its tags and appends it to `t` as one strip.  0, kFierLowMemory or kFierError.
uint8_t encodePage(const ScribeBindings& b, TIFHANDLE* t, uint8_t coding, const std::string& software, void* buffer);

}  // namespace scribe::tiffio
