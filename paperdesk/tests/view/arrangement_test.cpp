// The arithmetic of the area: the arrange key chains, the line-up's
// reading order, the flow placement, the next free place, the rubber
// band, and the list form's cell texts.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/profile.h>

#include "area_order.h"
#include "area_texts.h"
#include "arrangement.h"

namespace pdtest {
namespace {

namespace order = paperdesk::order;
using paperdesk::arrangeKeyOf;
using paperdesk::anyTilesMeet;
using paperdesk::ArrangeRecord;
using paperdesk::bandMeets;
using paperdesk::compareArrange;
using paperdesk::flowPlacement;
using paperdesk::groupedNumber;
using paperdesk::kOrderDate;
using paperdesk::kOrderName;
using paperdesk::kOrderPages;
using paperdesk::kOrderSize;
using paperdesk::kOrderType;
using paperdesk::LineupRecord;
using paperdesk::nameHasRefusedCharacter;
using paperdesk::orderOfSortCode;
using paperdesk::sizeText;
using paperdesk::sortCodeOf;
using paperdesk::sortForArrange;
using paperdesk::sortForLineup;
using paperdesk::TilePlace;
using paperdesk::TileRect;
using paperdesk::TileSize;
using paperdesk::typeCodeOf;

ArrangeRecord rec(uint32_t slot, const char* name, uint32_t pages, uint32_t size, uint32_t type, uint16_t day) {
  ArrangeRecord r;
  r.slot = slot;
  r.name = name;
  r.pages = pages;
  r.size = size;
  r.typeCode = type;
  r.date = {2024, 1, day, 0, 0, 0, 0};
  return r;
}

std::vector<uint32_t> slotsOf(const std::vector<ArrangeRecord>& v) {
  std::vector<uint32_t> out;
  for (const ArrangeRecord& r : v) out.push_back(r.slot);
  return out;
}

TEST(Arrange, KeyChainsAndDirections) {
  const std::vector<ArrangeRecord> base = {
      rec(0, "b", 2, 100, 1, 3), rec(1, "a", 1, 100, 7, 1), rec(2, "a", 1, 50, 8, 2),
      rec(3, "c", 5, 100, 1, 1), rec(4, "a", 1, 50, 8, 2),  // equal to slot 2 in every key
  };
  struct Case {
    int key;
    bool ascending;
    std::vector<uint32_t> order;
  };
  const Case cases[] = {
      {kOrderName, true, {2, 4, 1, 0, 3}},    // name, then size for the three "a"
      {kOrderName, false, {3, 0, 1, 2, 4}},   // reversed, equal records keep their slot order
      {kOrderSize, true, {2, 4, 1, 0, 3}},    // size, then name
      {kOrderType, true, {0, 3, 1, 2, 4}},    // monochrome, full colour, mixed
      {kOrderDate, true, {1, 3, 2, 4, 0}},    // date, then name
      {kOrderPages, true, {2, 4, 1, 0, 3}},   // pages, then name, size
  };
  for (const Case& c : cases) {
    std::vector<ArrangeRecord> v = base;
    sortForArrange(v, c.key, c.ascending);
    EXPECT_EQ(slotsOf(v), c.order) << "key " << c.key << (c.ascending ? " up" : " down");
  }
  EXPECT_EQ(compareArrange(base[2], base[4], kOrderName), 0);
}

TEST(Arrange, NamesSortAsTheirOneByOneComparison) {
  // The sort takes each name's collation key once; its order is the one the
  // records' own comparison gives, with names that are not UTF-8 too.
  const std::vector<std::vector<const char*>> sets = {
      {"Letter 10", "Letter 2", "letter 1", "Letter 1", "\xc3\x84rger", "Zebra", "zebra", "Letter 10", ""},
      {"Letter 10", "caf\xe9", "Letter 2", "cafe"},  // one name in Windows-1252
  };
  for (const auto& names : sets)
    for (const int key : {kOrderName, kOrderPages})
      for (const bool up : {true, false}) {
        std::vector<ArrangeRecord> v;
        for (uint32_t i = 0; i < names.size(); ++i) v.push_back(rec(i, names[i], 1 + i % 2, 10, 1, 1));
        std::vector<ArrangeRecord> expected = v;
        std::stable_sort(expected.begin(), expected.end(), [&](const ArrangeRecord& a, const ArrangeRecord& b) {
          const int c = compareArrange(a, b, key);
          return up ? c < 0 : c > 0;
        });
        sortForArrange(v, key, up);
        EXPECT_EQ(slotsOf(v), slotsOf(expected)) << names[0] << " key " << key << (up ? " up" : " down");
      }
}

TEST(Arrange, TilesMeetInTallAndWideFolders) {
  // Rows of three tiles 10 apart, 40 rows (tall), and the same transposed (wide).
  std::vector<TileRect> apart;
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 3; ++col) apart.push_back({10 + col * 110, 10 + row * 160, 110 + col * 110, 160 + row * 160});
  std::vector<TileRect> touching = apart;  // edges that touch do not meet
  touching[4].left = touching[3].right;
  std::vector<TileRect> over = apart;  // the last tile onto the first row's middle one
  over.back() = {over[1].left + 5, over[1].top + 5, over[1].right + 5, over[1].bottom + 5};
  const auto transposed = [](std::vector<TileRect> v) {
    for (TileRect& r : v) r = {r.top, r.left, r.bottom, r.right};
    return v;
  };
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "tall");
    EXPECT_FALSE(anyTilesMeet(wide ? transposed(apart) : apart));
    EXPECT_FALSE(anyTilesMeet(wide ? transposed(touching) : touching));
    EXPECT_TRUE(anyTilesMeet(wide ? transposed(over) : over));
  }
  EXPECT_FALSE(anyTilesMeet({}));
  EXPECT_FALSE(anyTilesMeet({{0, 0, 10, 10}}));
}

TEST(Arrange, KeysTypeCodesAndSortCodes) {
  EXPECT_EQ(arrangeKeyOf(1), kOrderName);
  EXPECT_EQ(arrangeKeyOf(0), kOrderName);
  EXPECT_EQ(arrangeKeyOf(7), kOrderName);
  EXPECT_EQ(arrangeKeyOf(3), kOrderType);
  const std::pair<uint32_t, uint32_t> types[] = {{1, 1}, {2, 2}, {4, 3}, {64, 7}, {65, 8}, {0, 8}, {0x80, 8}};
  for (auto [bits, code] : types) EXPECT_EQ(typeCodeOf(bits), code) << bits;
  const int codes[][3] = {{kOrderName, 2, 1}, {kOrderPages, 6, 5}, {kOrderSize, 8, 7}, {kOrderType, 11, 9},
                          {kOrderDate, 13, 12}};
  for (const auto& c : codes) {
    EXPECT_EQ(sortCodeOf(c[0], true), c[1]);
    EXPECT_EQ(sortCodeOf(c[0], false), c[2]);
    int key = -1;
    bool up = false;
    ASSERT_TRUE(orderOfSortCode(c[1], key, up));
    EXPECT_EQ(key, c[0]);
    EXPECT_TRUE(up);
  }
  int key = 0;
  bool up = true;
  for (int code : {0, 3, 4, 10, 14}) EXPECT_FALSE(orderOfSortCode(code, key, up)) << code;
}

TEST(Lineup, ReadingOrderByRowsThenFromTheLeft) {
  // A tall tile at the left of the first row, a small tile beside it lower
  // down but left of a third one, and a second row.
  std::vector<LineupRecord> v = {
      {0, {300, 10, 400, 110}},   // first row, right
      {1, {10, 10, 100, 300}},    // tall, first row, left
      {2, {150, 200, 250, 260}},  // small: above the tall tile's lower edge
      {3, {10, 400, 100, 500}},   // second row
      {4, {120, 400, 200, 500}},
  };
  sortForLineup(v);
  std::vector<uint32_t> order;
  for (const LineupRecord& r : v) order.push_back(r.slot);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 3, 4}));
}

TEST(ArrowStep, TheNearestTileThatWayWithTheSameRowOrColumnFirst) {
  using paperdesk::StepWay;
  // Two rows of 100 x 150 tiles 20 apart, the second row one tile short,
  // and a stray tile lower right.
  const std::vector<LineupRecord> tiles = {
      {0, {20, 20, 120, 170}},   {1, {140, 20, 240, 170}},  {2, {260, 20, 360, 170}},
      {3, {20, 190, 120, 340}},  {4, {140, 190, 240, 340}}, {5, {400, 500, 500, 650}},
  };
  struct Case {
    uint32_t from;
    StepWay way;
    std::optional<uint32_t> reached;
  };
  for (const Case& c : {
           Case{0, StepWay::Right, 1}, Case{1, StepWay::Left, 0}, Case{0, StepWay::Down, 3},
           Case{4, StepWay::Up, 1},
           // Nothing further that way: the tile stays.
           Case{0, StepWay::Left, std::nullopt}, Case{1, StepWay::Up, std::nullopt},
           // The end of a row steps down to the nearest below, not back.
           Case{2, StepWay::Down, 4}, Case{4, StepWay::Right, 2},
           // From the stray tile, a step aside weighs twice a step along.
           Case{4, StepWay::Down, 5}, Case{5, StepWay::Up, 2}, Case{5, StepWay::Left, 4},
       }) {
    EXPECT_EQ(paperdesk::tileOneStepAway(tiles, tiles[c.from].rect, c.way), c.reached)
        << c.from << " " << int(c.way);
  }
  // Ties go in reading order: the upper, then the left one.
  const std::vector<LineupRecord> tied = {
      {0, {200, 200, 300, 300}}, {1, {400, 100, 500, 200}}, {2, {400, 300, 500, 400}}, {3, {100, 400, 200, 500}},
      {4, {300, 400, 400, 500}}};
  EXPECT_EQ(paperdesk::tileOneStepAway(tied, tied[0].rect, StepWay::Right), 1u);
  EXPECT_EQ(paperdesk::tileOneStepAway(tied, tied[0].rect, StepWay::Down), 3u);
  EXPECT_EQ(paperdesk::tileOneStepAway({}, tied[0].rect, StepWay::Down), std::nullopt);
}

TEST(FlowPlacement, RowsAcrossTheClientWithTheGaps) {
  const std::vector<TileSize> sizes = {{100, 50}, {100, 80}, {100, 50}, {100, 50}};
  const std::vector<TilePlace> wide = flowPlacement(sizes, 360, 16, 16);
  const std::vector<std::pair<int, int>> expected = {{16, 16}, {132, 16}, {16, 112}, {132, 112}};
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(wide[i].left, expected[i].first) << i;
    EXPECT_EQ(wide[i].top, expected[i].second) << i;
  }
  // Narrower than one tile and two gaps: a row each, at the left gap.
  const std::vector<TilePlace> narrow = flowPlacement(sizes, 120, 16, 16);
  const int tops[] = {16, 82, 178, 244};
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(narrow[i].left, 16) << i;
    EXPECT_EQ(narrow[i].top, tops[i]) << i;
  }
}

TEST(NextFreePlace, RightOfTheLastTileOrANewRow) {
  const TileRect size{0, 0, 100, 60};
  EXPECT_EQ(order::newTilePlace({}, size.width(), size.height(), 16, 16, 800).left, 16);
  std::vector<TileRect> placed = {{16, 16, 116, 76}};
  TileRect r = order::newTilePlace(placed, size.width(), size.height(), 16, 16, 800);
  EXPECT_EQ(r.left, 132);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.width(), 100);
  // No room in the visible part: the start of a row below the deepest tile.
  placed.push_back({132, 16, 232, 120});
  r = order::newTilePlace(placed, size.width(), size.height(), 16, 16, 300);
  EXPECT_EQ(r.left, 16);
  EXPECT_EQ(r.top, 136);
  // Tiles at (0,0) or above the plane do not count.
  EXPECT_EQ(order::newTilePlace({{0, 0, 100, 60}}, size.width(), size.height(), 16, 16, 800).left, 16);
}

TEST(RubberBand, ClosedIntervalsMeet) {
  const TileRect tile{100, 100, 200, 200};
  EXPECT_TRUE(bandMeets(tile, {200, 200, 300, 300}));  // corners touch
  EXPECT_TRUE(bandMeets(tile, {300, 300, 200, 150}));  // dragged up and left
  EXPECT_FALSE(bandMeets(tile, {201, 100, 300, 300}));
  EXPECT_FALSE(bandMeets(tile, {0, 0, 99, 99}));
  EXPECT_TRUE(bandMeets(tile, {150, 150, 150, 150}));
}

TEST(ListCells, SizesTypesAndNames) {
  struct Case {
    uint32_t bytes;
    const char *row, *preview;
  };
  const Case cases[] = {{512, "512B", "512 bytes"}, {1024, "1,024B", "1,024 bytes"}, {1025, "1KB", "1 KB"},
                        {1536, "1KB", "1 KB"},      {1537, "2KB", "2 KB"},           {1048576, "1,024KB", "1,024 KB"},
                        {1500000, "1,465KB", "1,465 KB"}, {0, "0B", "0 bytes"}};
  for (const Case& c : cases) {
    EXPECT_EQ(sizeText(c.bytes, "B", "KB", false), c.row) << c.bytes;
    EXPECT_EQ(sizeText(c.bytes, "bytes", "KB", true), c.preview) << c.bytes;
  }
  EXPECT_EQ(groupedNumber(4294967295u), "4,294,967,295");
  for (const char* bad : {"a/b", "a\\b", "x:y", "a,b", "a;b", "a*", "a?", "\"q\"", "<a", "a>", "a|b"})
    EXPECT_TRUE(nameHasRefusedCharacter(bad)) << bad;
  EXPECT_FALSE(nameHasRefusedCharacter("Report 2024 (final).txt"));
}

// A row's date in the shipped pictures: minutes and seconds of two digits.
TEST(ListCells, DatesKeepTwoDigitMinutesAndSeconds) {
  const std::string shipped = plat::path::join(plat::path::programFolder(), "Paperdesk.cfg");
  const auto setting = [&](const char* key) {
    char out[64] = {};
    plat::profile::getString("Document Information", key, "", out, sizeof out, shipped);
    return std::string(out);
  };
  const paperdesk::DocumentDate d{2026, 12, 27, 23, 1, 5, 0};
  const std::string text = dateText(d, setting("ListViewDateFormat"), setting("ListViewTimeFormat"));
  EXPECT_NE(text.find("11:01:05"), std::string::npos) << text;
}

}  // namespace
}  // namespace pdtest
