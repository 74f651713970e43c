#pragma once
// What the thumbnail control and the page list window share: the layout of
// a grid of equal cells that scrolls vertically by whole pixels, the
// picture rectangle of a thumbnail in its box, the selection rules over
// ascending page-number lists held in index lists, and the frames they
// draw in NOTXOR mode.
#include <plat/gfx/surface.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <vector>

namespace plat::gfx {
class DeviceContext;
}

namespace zelmain {

// A grid laid out for a client area; `range` and `page` are the scroll
// bar's (range 0 to `range`), `first` the first visible cell's number.
struct GridLayout {
  int32_t columns = 1, rows = 1, position = 0, range = 0, page = 0, first = 1;
  bool bar = false;
};

// `width` and `height` the client size without the bar (`barShown` says
// whether it is shown now, `barWidth` its width); the position keeps the
// row of `oldFirst` at the top with the old offset into its row.
GridLayout layOutGrid(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, int32_t count,
                      bool barShown, int32_t barWidth, int32_t oldPosition, int32_t oldFirst);

// The picture of a bitmap of bw x bh in the box: the longer side fills the
// box, the picture centred; without a bitmap (bw or bh 0) a placeholder
// two thirds of the box wide and as high as the box.
RECT pictureRect(const RECT& box, int32_t bw, int32_t bh);

// Selection rules over an ascending list of page numbers.
std::vector<int32_t> toggledSelection(const std::vector<int32_t>& s, int32_t page);
std::vector<int32_t> rangeSelection(const std::vector<int32_t>& s, int32_t page);

// The page numbers an index list holds (as pointer-sized integers).
std::vector<int32_t> numbersOf(ZelIdxInfo* list);
// `list` made to hold the numbers: created when null, deleted (null) for none.
void storeNumbers(ZelIdxInfo*& list, const std::vector<int32_t>& numbers);

// A one-pixel rectangle outline combined with the colour in NOTXOR mode
// (each pixel becomes ~(colour ^ pixel)), clipped to the surface.
void notXorFrame(plat::gfx::Surface& s, const RECT& r, uint32_t colorRef);
// A solid one-pixel rectangle outline.
void frameRect(plat::gfx::DeviceContext& dc, const RECT& r, uint32_t colorRef);

}  // namespace zelmain
