#pragma once
// The page image corrections of the document area, one page at a time:
// quarter, half and three-quarter turns (the page's annotations turn with
// it), slant correction, edge enhancement, noise elimination and
// inversion, each through the image correction library.  A page is read
// from its tile with its pixels, corrected into a new page image (the
// inversion changes the read image itself), given a new thumbnail and
// written back; a page that cannot be read, corrected or given a
// thumbnail stays as it was.
#include <retouch/ic_types.h>
#include <scribe/records.h>

#include <cstdint>
#include <utility>

namespace paperdesk {

class CFdrDocCtrl;

enum class Correction { Rotation, Slant, EdgeEnhancement, NoiseElimination, Inversion };

// Whether the correction works on pages of the image type (others are
// passed over): rotation and slant correction any type, edge enhancement
// 256 greys and full colour, noise elimination black and white, 256
// greys, eight colours and full colour, inversion black and white, 256
// greys and full colour.
bool correctsImageType(Correction c, uint32_t imgType);

// The turns: 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counter-clockwise; each undone by its inverse.
inline bool validRotation(uint32_t code) { return code >= 1 && code <= 3; }
inline uint32_t inverseRotation(uint32_t code) { return code == 1 ? 3 : code == 3 ? 1 : code; }

// A page's pixel size and resolutions after a turn (exchanged for
// quarter turns).
struct PageGeometry {
  uint32_t width = 0, height = 0, xRes = 0, yRes = 0;
};
PageGeometry turnedGeometry(uint32_t code, const II_PGIMGINFO& page);
// The turned page in square pixels of its higher resolution, the size the
// annotations are turned in (halves rounded up).
std::pair<int32_t, int32_t> annotationPageSize(const PageGeometry& turned);

// The byte a straightened page is prefilled with, so that what the turned
// page no longer covers is white: 0xFF unless the palette names a white
// entry (at 1 bit only entry 0 counts, giving 0x00; at 4 bits the index in
// both halves; at 8 bits the index; the last white entry wins).
uint8_t backgroundFillByte(const II_PGIMGINFO& page);

// The library's view of a page image.
IC_IMAGE icImageOf(II_PGIMGINFO& page);

// One page-sized block kept across the pages of one operation: each page
// is corrected into it in turn (reading as a new zeroed block does), so
// that only the first page touches fresh memory, which is what a
// page-sized block costs most.  It grows to the largest page asked for and
// is freed with the object.
class CorrectionBlock {
 public:
  CorrectionBlock() = default;
  CorrectionBlock(const CorrectionBlock&) = delete;
  CorrectionBlock& operator=(const CorrectionBlock&) = delete;
  ~CorrectionBlock();
  // A zeroed block of at least `bytes`; none when it cannot be had.
  void* zeroed(uint64_t bytes);
  // A block for a page image of `lines` lines of `lineBytes` bytes (an
  // II_PGIMGINFO head and its lines) whose correction writes the first
  // `pixelBytes` bytes of every line: all else is zeroed (the head, the
  // rest of each line, what lies past the image), so that once those bytes
  // are written the block reads as a zeroed one would.  None when it cannot
  // be had.
  void* forWrittenLines(uint32_t lineBytes, uint32_t pixelBytes, uint32_t lines);

 private:
  void* block_ = nullptr;
  uint64_t bytes_ = 0;
  uint64_t used_ = 0;  // bytes that may have been written since the block was zero
  bool grow(uint64_t bytes);
};

// Corrects page `page` of the tile's document (rotation by `code`); true
// when the page was rewritten.  The corrected image goes into `block`
// when one is given, else into a block of its own.
bool correctPage(CFdrDocCtrl& tile, uint32_t page, Correction c, uint32_t code = 0, CorrectionBlock* block = nullptr);

}  // namespace paperdesk
