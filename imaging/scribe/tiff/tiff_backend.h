#pragma once
// The TIFF back-end: black-and-white TIFF and TIFF-FX pages coded MH, MR,
// MMR or JBIG, found with the TIFF library and coded with the fax codec
// library.  A page is decoded whole at its open and handed out from that
// buffer; a page written is gathered whole and coded at its last block.
// Everything else (other depths, other codings, files the TIFF library
// cannot walk, pages wider or longer than the codec's 16-bit fields) is
// handed to the imaging-kit back-end through the same operations, so the
// frame never sees which of the two served a page.
//
// Files are never rewritten in place: every page write builds a new file
// beside the target and moves it over the target in one step at the close,
// so a failed or unfinished write leaves the old file as it was.
#include <scribe/frame.h>

#include <cstdint>
#include <string>

namespace scribe {

const Backend& tiffBackend();

namespace tiffio {

// Result codes of the page coder and decoder.
inline constexpr uint8_t kFierFile = 254;
inline constexpr uint8_t kFierLowMemory = 248;
inline constexpr uint8_t kFierError = 245;

// Decodes page `page` (from 1) of an open reading handle into a new page
// buffer (layout of pageBufferHead): black then white, the leftmost pixel
// in the most significant bit, lines padded to 4 bytes.  0 or a code above.
uint8_t decodePage(const ScribeBindings& b, TIFHANDLE* h, uint32_t page, void*& out);

// The paper size and fax resolution a TIFF-FX option byte stands for;
// false for a paper field without a size.
struct FxPaper {
  uint32_t xRes, yRes, width, length;
};
bool fxPaperOf(uint8_t option, FxPaper& out);

}  // namespace tiffio
}  // namespace scribe
