#pragma once
// The document area's order and plane as pure functions: the type rank
// and the sort codes of the list, the size text of the list form, the
// plane's extent, centring a tile, the origin that shows a tile, a tile moved by an offset, and the
// grid place of a new tile.
#include <paperdesk/fdr_doc_ctrl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace paperdesk::order {

// The orders of CompareDocument.
enum Order : int { ByName = 1, ByPages = 2, BySize = 3, ByType = 4, ByDate = 5 };

// A document's type rank from its page image types: 1 to 7 for one type
// (monochrome to full colour), 8 for several.  A document without page
// types ranks 8, but in the name order 9 when it holds attached files
// only and its first file has a type name, 8 when that has none, and 10
// for any other document.
struct RankFacts {
  uint32_t imageTypes = 0;
  bool attachedOnly = false;  // type 1 without pages
  bool firstFileTypeName = false;
};
uint32_t typeRank(const RankFacts& facts, bool nameOrder);

// The order and direction of a list sort code; false for a code that
// orders nothing.
bool sortOfCode(int code, Order& order, bool& descending);

// The size cell text: below 1025 bytes the bytes and `byteUnit`, else the
// kilobytes (rounded up above half a kilobyte) and `kiloUnit`, the digits
// grouped by three with "," whatever the locale.
std::string sizeText(uint32_t bytes, const std::string& byteUnit, const std::string& kiloUnit);

// The plane's extent over the tiles' rectangles: the largest right and
// bottom (from 0), each with the scroll bar's width added when above 0.
std::pair<int32_t, int32_t> planeExtent(const std::vector<TileRect>& tiles, int32_t barWidth, int32_t barHeight);

// The scroll origin that centres tile `t` in a client area of the given
// size over a plane of the given extent.
std::pair<int32_t, int32_t> centredOrigin(const TileRect& t, int32_t clientWidth, int32_t clientHeight,
                                          int32_t extentWidth, int32_t extentHeight);

// The origin that shows the first tile (the topmost, of those the
// leftmost) when no tile of `tiles` shows in a client area of the given
// size at `origin`: on each axis 0 when the tile shows whole from there,
// else the tile's start less the scroll bar's size.  `origin` itself while
// a tile shows (or there is none): a plane whose tiles all lie beyond its
// first screen (a large delete, another program's removals) must not look
// empty.
std::pair<int32_t, int32_t> originShowingTiles(const std::vector<TileRect>& tiles, std::pair<int32_t, int32_t> origin,
                                               int32_t clientWidth, int32_t clientHeight, int32_t barWidth,
                                               int32_t barHeight);

// `r` moved by (dx, dy), kept right of the vertical scroll bar's width and
// below the horizontal one's height, its size unchanged.
TileRect movedTile(const TileRect& r, int32_t dx, int32_t dy, int32_t barWidth, int32_t barHeight);

// The place of a new tile of `width` x `height` among `tiles` (those with
// a readable rectangle, in list order): right of the last tile of the
// lowest row, or at the start of a new row below the deepest tile when it
// would not fit before `visibleRight` or a tile lies beyond the last.
TileRect newTilePlace(const std::vector<TileRect>& tiles, int32_t width, int32_t height, int32_t barWidth,
                      int32_t barHeight, int32_t visibleRight);

// What the image operations accept of a set of page image types.
bool slantCorrectable(uint32_t types);
bool edgeEnhanceable(uint32_t types);
bool noiseEliminatable(uint32_t types);
bool invertible(uint32_t types);

}  // namespace paperdesk::order
