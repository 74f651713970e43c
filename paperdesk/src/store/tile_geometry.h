#pragma once
// The geometry of a document tile as pure functions: where the thumbnail
// box, the back sheets, the attachment icons, the page-turn strip and the
// open marks go, what counts as a click, and whether a tile lies in view.
#include <paperdesk/fdr_doc_ctrl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace paperdesk::tile {

// The thumbnail box: the thumbnail's size plus 6 for a document of two or
// more pages (room for the back sheets) and 2 otherwise, centred across
// `frame`, its top one pixel below the name band.
TileRect thumbnailBox(const TileRect& frame, int bandHeight, uint32_t thumbWidth, uint32_t thumbHeight, uint32_t pages);

// The offsets of the back sheets behind the front one, drawn in this order:
// none for one page, 4 for two, 4 then 2 for three or more.
std::vector<int> backSheetOffsets(uint32_t pages);

// The attached-file icons of a page along the bottom of the image frame J
// (the image grown by one pixel): `icons` of them from right to left, the
// first with its left edge at `firstLeft`, each next 18 pixels further left;
// with `dots` the three-dot mark stands at (dotsLeft, dotsTop) first,
// because not all fit.
struct IconRow {
  bool dots = false;
  uint32_t icons = 0;
  int firstLeft = 0;
  int dotsLeft = 0, dotsTop = 0;
};
IconRow attachmentIcons(uint32_t files, const TileRect& frameJ);

// A release this close to the press (5 pixels each way) is a click.
inline bool isClick(int pressX, int pressY, int releaseX, int releaseY) {
  const int dx = releaseX - pressX, dy = releaseY - pressY;
  return dx >= -5 && dx <= 5 && dy >= -5 && dy <= 5;
}

// The tile width a name `nameWidth` pixels wide asks for: its width + 8,
// at most twice `baseWidth` (the tile's width for its thumbnail): a longer
// name is cut to the tile with "..." (`tile::shownName`) and shown whole in
// the tile's tooltip, so that one long name does not span the area.
inline int32_t nameTileWidth(int32_t nameWidth, int32_t baseWidth) {
  return nameWidth + 8 < 2 * baseWidth ? nameWidth + 8 : 2 * baseWidth;
}

// A stored tile width that a whole long name gave, before names were cut:
// wider than any name now makes it and wider than the tile's texts make it
// now (`nowWidth()`, asked only of a tile that wide), so that a tile a long
// page-count text made wide is not sized again at every start.  Such a
// tile is sized again.
template <class NowWidth>
bool sizedForAWholeLongName(uint32_t width, uint32_t thumbWidth, uint32_t pages, NowWidth nowWidth) {
  const uint32_t base = thumbWidth + (pages > 1 ? 18 : 14);
  if (width <= 2 * base || width <= 160) return false;
  const int32_t now = nowWidth();
  return now > 0 && width > uint32_t(now);
}

// The height of the name as one line in the tile's font (an empty name is
// measured as a blank): the name band is that plus 2.
int nameBandTextHeight(const std::string& name);

// The spacing of the strike-through lines of an opened tile: a tenth of
// its width, at least 10.
inline int strikeSpacing(int width) { return width / 10 < 10 ? 10 : width / 10; }

// The page-turn strip of a tile of width w and height h: the previous-page
// button, the page-number display and the next-page button, in a mark of
// `markWidth` centred across the tile along its bottom.
void pageControlRects(int32_t w, int32_t h, int32_t markWidth, TileRect out[3]);

// The test area around the visible part of the area (origin x0, y0, pane
// width and height): half a tile beyond every edge, never left of or
// above 0; a tile touching it counts as in view.
bool inView(const TileRect& tile, int32_t x0, int32_t y0, int32_t paneWidth, int32_t paneHeight);

}  // namespace paperdesk::tile
