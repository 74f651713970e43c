#pragma once
// The arithmetic of arranging and lining up the tiles of the document
// area, kept apart from the windows: the sort records and their key
// chains, the reading order of the line-up, the flow placement and the
// rubber band's overlap.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/pane_operations.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace paperdesk {

// Order keys of the area (shared by the Arrange commands and the list
// form's columns): 0 name, 1 number of pages, 2 size, 3 type, 4 date.
enum OrderKey : int { kOrderName = 0, kOrderPages = 1, kOrderSize = 2, kOrderType = 3, kOrderDate = 4 };
// The key an Arrange request stands for: 2, 3 and 4 as they are, anything
// else the name.
int arrangeKeyOf(int requested);
// The list sort code of an order key and direction (name 2/1, pages 6/5,
// size 8/7, type 11/9, date 13/12 ascending/descending).
int sortCodeOf(int key, bool ascending);

// One tile as the arrangement sorts it.
struct ArrangeRecord {
  uint32_t slot = 0;
  std::string name;
  uint32_t pages = 0, size = 0, typeCode = 8;
  DocumentDate date;
  int32_t width = 0, height = 0;  // the tile's
};
// 1 to 7 for one image type (bit n of the set: n + 1), 8 for several or none.
uint32_t typeCodeOf(uint32_t imageTypes);
// Compares two records through the key's chain (name: name, pages, size,
// type, date; pages: pages, name, size, type, date; size: size, name, pages, type, date; type: type, name,
// pages, size, date; date: date, name, pages, size, type): -1, 0 or 1.
int compareArrange(const ArrangeRecord& a, const ArrangeRecord& b, int key);
// The order key and direction of a list sort code; false for a code the
// list does not know.
bool orderOfSortCode(int code, int& key, bool& ascending);
// Sorts by the key and direction; records equal in every key keep their
// slot order.
void sortForArrange(std::vector<ArrangeRecord>& records, int key, bool ascending);

// One tile as the line-up reads it.
struct LineupRecord {
  uint32_t slot = 0;
  TileRect rect;
};
// The reading order: rows from the top (a tile belongs to the row of the
// tiles above it while its top lies above the row's lowest edge), each row
// from the left; ties in slot order.
void sortForLineup(std::vector<LineupRecord>& records);

// A step of the arrow keys from the tile at `from` to the nearest tile
// that way: among the tiles whose centre lies beyond `from`'s centre in
// that direction, the one nearest along it, each pixel aside counting
// twice, so that the neighbour in the same row or column comes before a
// nearer one out of line; ties in reading order (top, then left, then
// slot).  The slot of the tile reached, none when no tile lies that way.
enum class StepWay { Left, Right, Up, Down };
std::optional<uint32_t> tileOneStepAway(const std::vector<LineupRecord>& tiles, const TileRect& from, StepWay way);

// The places of tiles of the given sizes flowing in rows across a client
// `width` wide, with `gapX` and `gapY` between them and at the margins.
struct TileSize {
  int32_t width = 0, height = 0;
};
struct TilePlace {
  int32_t left = 0, top = 0;
};
std::vector<TilePlace> flowPlacement(const std::vector<TileSize>& sizes, int32_t width, int32_t gapX, int32_t gapY);

// Whether any two of the tiles overlap (edges that only touch do not).
bool anyTilesMeet(std::vector<TileRect> rects);

// Whether a tile meets the rubber band (both closed intervals: touching
// edges meet); the band may be given with its corners in any order.
bool bandMeets(const TileRect& tile, TileRect band);

}  // namespace paperdesk
