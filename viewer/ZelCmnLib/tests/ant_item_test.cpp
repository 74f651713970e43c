// Annotation items: creation of each kind, the oriented rectangle of
// lines, hit tests, quarter turns, bookmark labels and the records' text
// fields.
#include <gtest/gtest.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <string>

#include "records/ant_block.h"
#include "ant_test_support.h"

namespace {

using zeltest::creation;

// One row of the table below: a kind number and which of the four part pointers must be non-null
// once the item is made. The field order matters, since the rows are written as plain positional
// values.
struct KindCase {
  int32_t kind;
  bool text, draw, stamp, active;
};

class CreateByKind : public ::testing::TestWithParam<KindCase> {};

// Every kind gets the same record, with a bitmap, a link target and text all filled in. Kinds that
// need one of these find it, and the others must still leave the matching part pointer null.
TEST_P(CreateByKind, GivesTheKindItsParts) {
  const KindCase& c = GetParam();
  zeltest::Info info = zeltest::pageInfo();
  zeltest::Handle stamp = zeltest::bitmap(8, 8);
  testkit::TempFolder folder;
  std::string target = folder.at("link.txt");
  // The link target has to exist before the item is created, because a missing one makes creation
  // fail with 2203, as the next test shows.
  testkit::writeFile(target, "linked");
  ZelCreateAntInfo r = creation(c.kind, 100, 50, 300, 250);
  r.bitmap = stamp.get();
  r.linkTitle = "link";
  r.linkTarget = target.c_str();
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0) << c.kind;
  EXPECT_EQ(item->kind, c.kind);
  EXPECT_EQ(item->text != nullptr, c.text);
  EXPECT_EQ(item->draw != nullptr, c.draw);
  EXPECT_EQ(item->stamp != nullptr, c.stamp);
  EXPECT_EQ(item->active != nullptr, c.active);
  EXPECT_EQ(item->owner, info.get());
  EXPECT_EQ(std::string(item->title), "title");
  // The record gives two corners, but the item stores a corner and an extent: 300 - 100 = 200 wide
  // and 250 - 50 = 200 high. At 400 dpi and zoom 10000 the numbers pass through unscaled.
  EXPECT_EQ((std::vector<int32_t>{item->x, item->y, item->width, item->height}),
            (std::vector<int32_t>{100, 50, 200, 200}));
  // The record carries no date, so a plausible year shows that creation filled it in. A lower
  // bound keeps the test independent of the day it runs.
  if (c.kind == ZEL_ANT_DATE) {
    EXPECT_GE(item->text->year, 2020);
  }
  // These two kinds override the caller's look: the record asks for line style 1 and fill colour
  // 0x00FF00, yet the part must come out with style 6 and pure white or pure black.
  if (c.kind == ZEL_ANT_WHITE || c.kind == ZEL_ANT_BLACK) {
    EXPECT_EQ(item->draw->lineStyle, 6);
    EXPECT_EQ(item->draw->fillMode, 1);
    EXPECT_EQ(item->draw->fillColor, c.kind == ZEL_ANT_WHITE ? 0xFFFFFFu : 0u);
  }
}

// Kind 12 is absent because creation refuses it, as checked below. Kinds 7 and 13 are the two that
// get a pair of parts: text with draw, and draw with active.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateByKind,
    ::testing::Values(KindCase{1, true, false, false, false}, KindCase{2, false, true, false, false},
                      KindCase{3, false, true, false, false}, KindCase{4, false, true, false, false},
                      KindCase{5, false, true, false, false}, KindCase{6, false, true, false, false},
                      KindCase{7, true, true, false, false}, KindCase{8, false, true, false, false},
                      KindCase{9, false, false, true, false}, KindCase{10, true, false, false, false},
                      KindCase{11, true, false, false, false}, KindCase{13, false, true, false, true}));

TEST(CreateItem, RefusesWhatCannotBeCreatedAndLeavesNothing) {
  zeltest::Info info = zeltest::pageInfo();
  for (int32_t kind : {0, 12, 14, -1}) {
    ZelCreateAntInfo r = creation(kind, 0, 0, 10, 10);
    // The pointer starts as a non-null dummy, so finding null afterwards proves that the failing
    // call itself cleared it.
    ZelAntItem* item = reinterpret_cast<ZelAntItem*>(1);
    EXPECT_EQ(AntCreateItemByKind(info.get(), &item, &r), 602) << kind;
    EXPECT_EQ(item, nullptr);
  }
  ZelCreateAntInfo stamp = creation(ZEL_ANT_STAMP, 0, 0, 10, 10);  // no bitmap
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateItemByKind(info.get(), &item, &stamp), 608);
  // The record is still the stamp without a bitmap, so getting 802 instead of 608 shows that the
  // missing page record is noticed before the missing bitmap.
  EXPECT_EQ(AntCreateItemByKind(nullptr, &item, &stamp), 802);
  EXPECT_EQ(AntCreateItemByKind(info.get(), &item, nullptr), 602);
  // A link to a file that is not there.
  ZelCreateAntInfo link = creation(ZEL_ANT_ACTIVE, 0, 0, 10, 10);
  link.linkTarget = "/nonexistent/target.txt";
  EXPECT_EQ(AntCreateItemByKind(info.get(), &item, &link), 2203);
  // Out of memory for the item record after its part was made.
  ZelCreateAntInfo rect = creation(ZEL_ANT_RECT, 0, 0, 10, 10);
  // The argument selects which coming allocation fails: 1 would hit the draw part, 2 lets that
  // succeed and hits the item record. Creation then has to free the part it already holds.
  zel::block::failAllocation(2);
  EXPECT_EQ(AntCreateItemByKind(info.get(), &item, &rect), 601);
  // Zero switches the forced failure off, so it cannot reach the calls and tests that follow.
  zel::block::failAllocation(0);
  int32_t count = -1;
  AntGetItemCount(info.get(), &count);
  EXPECT_EQ(count, 0);
  // Both counts look at the library's whole temporary folder by name prefix, so they also notice
  // files that an earlier test left behind.
  EXPECT_EQ(zeltest::stampFiles(), 0u);
  EXPECT_EQ(zeltest::linkCopies(), 0u);
}

// The two numbers differ in meaning: order grows with each creation and stays with the item, while
// listPosition is the current place counted from the top. Adding the second item therefore moves
// the first from place 1 to 2 but leaves its order at 1.
TEST(CreateItem, NewItemsGoOnTopWithTheNextOrder) {
  zeltest::Info info = zeltest::pageInfo();
  ZelCreateAntInfo r = creation(ZEL_ANT_RECT, 0, 0, 10, 10);
  ZelAntItem *first = nullptr, *second = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &first, &r), 0);
  EXPECT_EQ(first->order, 1);
  EXPECT_EQ(first->listPosition, 1);
  ASSERT_EQ(AntCreateItemByKind(info.get(), &second, &r), 0);
  EXPECT_EQ(second->order, 2);
  EXPECT_EQ(second->listPosition, 1);
  EXPECT_EQ(first->listPosition, 2);
}

TEST(CreateItem, StampWithoutExtentTakesTheBitmapsSizeAtTheZoom) {
  zeltest::Info info = zeltest::pageInfo();
  zeltest::Handle bmp = zeltest::bitmap(101, 40);
  // Both corners are the same point, and this empty box is what makes creation take the size from
  // the bitmap.
  ZelCreateAntInfo r = creation(ZEL_ANT_STAMP, 10, 20, 10, 20);
  r.zoom = 5000;
  r.bitmap = bmp.get();
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0);
  // Creation writes the computed corner back into the caller's record. Zoom 5000 is half size, so
  // 101 pixels give 50.5, rounded to 51, and 40 give 20.
  EXPECT_EQ(r.x2, 10 + 51);
  EXPECT_EQ(r.y2, 20 + 20);
  int32_t w = 0, h = 0;
  AntGetItemSize(item, &w, &h, 400, 400, 5000);
  EXPECT_EQ(w, 51);
  EXPECT_EQ(h, 20);
  // The stamp file holds the bitmap.
  ZelBmpHandle* loaded = nullptr;
  // The width read back is 101, not 51: the zoom affects only the item's extent, never the stored
  // pixels. The loaded handle belongs to the caller, who deletes it.
  ASSERT_EQ(AntLoadStampBitmap(item->stamp, &loaded), 0);
  int32_t bw = 0, bh = 0;
  ZelBmpGetRectSize(loaded, &bw, &bh);
  EXPECT_EQ(bw, 101);
  ZelBmpDeleteHandle(loaded);
}

TEST(CreateItem, TitlesAreCutAtACharacterBoundaryToTheField) {
  zeltest::Info info = zeltest::pageInfo();
  // The title is 258 + 3 = 261 bytes. A plain cut at 259 would keep only the first byte of the
  // last character, so the whole character has to go and 258 bytes remain.
  std::string title(258, 'a');
  title += "\xE3\x81\x82";  // a three-byte character across the 259-byte limit
  ZelCreateAntInfo r = creation(ZEL_ANT_RECT, 0, 0, 10, 10);
  r.title = title.c_str();
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0);
  EXPECT_EQ(std::string(item->title), std::string(258, 'a'));
  // With one-byte characters every position is a boundary, so the full 259 bytes are used.
  ASSERT_EQ(AntSetItemTitle(item, std::string(400, 'b').c_str()), 0);
  EXPECT_EQ(std::strlen(item->title), 259u);
}

TEST(LineItem, KeepsItsDirectionThroughEveryRotation) {
  zeltest::Info info = zeltest::pageInfo();
  // The second corner lies up and to the left of the first. The item's box is normalised to (20,
  // 10) with size 80 by 40, and the direction survives only in the draw part: start (80, 40)
  // inside the box, run (-80, -40).
  ZelCreateAntInfo r = creation(ZEL_ANT_LINE, 100, 50, 20, 10);
  ZelAntItem* line = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &line, &r), 0);
  EXPECT_EQ((std::vector<int32_t>{line->x, line->y, line->width, line->height}),
            (std::vector<int32_t>{20, 10, 80, 40}));
  EXPECT_EQ((std::vector<int32_t>{line->draw->startX, line->draw->startY, line->draw->runX, line->draw->runY}),
            (std::vector<int32_t>{80, 40, -80, -40}));
  for (int32_t rotation = 0; rotation < 4; ++rotation) {
    // The field is set directly, so this exercises only how the setter and getter map coordinates
    // under a rotation, without turning the item itself.
    line->rotation = rotation;
    // The four sign pairs cover each diagonal direction. Position (100, 50) is the line's start,
    // not its left top corner, so negative extents must come back with their sign.
    for (auto [w, h] : {std::pair{-80, -40}, std::pair{80, -40}, std::pair{-80, 40}, std::pair{80, 40}}) {
      ASSERT_EQ(AntSetItemRect(line, 100, 50, w, h, 400, 400, 3400, 4400, 10000), 0);
      int32_t x = 0, y = 0, gw = 0, gh = 0;
      ASSERT_EQ(AntGetItemRect(line, &x, &y, &gw, &gh, 400, 400, 3400, 4400, 10000), 0);
      EXPECT_EQ((std::vector<int32_t>{x, y, gw, gh}), (std::vector<int32_t>{100, 50, w, h})) << "rotation " << rotation;
    }
  }
}

TEST(ItemGeometry, HitTestsIncludeTheEdgesOnly) {
  zeltest::Info info = zeltest::pageInfo();
  ZelCreateAntInfo r = creation(ZEL_ANT_RECT, 100, 100, 200, 150);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0);
  struct Point {
    int32_t x, y, hit;
  };
  // The box spans 100 to 200 by 100 to 150 with both ends included, and points inside count too.
  // One pixel further, at 201, 151 or 99, is a miss.
  for (Point p : {Point{100, 100, 1}, Point{200, 150, 1}, Point{150, 120, 1}, Point{201, 150, 0}, Point{200, 151, 0},
                  Point{99, 120, 0}}) {
    EXPECT_EQ(AntItemAtPoint(item, p.x, p.y, 400, 400, 3400, 4400, 10000), p.hit) << p.x << "," << p.y;
  }
  // The item must lie wholly within the rectangle. An exact fit counts, while shifting the
  // rectangle right by one leaves out the item's left edge and gives 0.
  EXPECT_EQ(AntItemInRect(item, 100, 100, 100, 50, 400, 400, 3400, 4400, 10000), 1);
  EXPECT_EQ(AntItemInRect(item, 101, 100, 100, 50, 400, 400, 3400, 4400, 10000), 0);
  // A null item is reported as a miss, not as an error code.
  EXPECT_EQ(AntItemAtPoint(nullptr, 0, 0, 400, 400, 0, 0, 10000), 0);
}

TEST(ItemGeometry, FourQuarterTurnsRestoreTheItem) {
  zeltest::Info info = zeltest::pageInfo();
  ZelCreateAntInfo r = creation(ZEL_ANT_TEXT, 100, 200, 400, 300);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0);
  int32_t w = 3400, h = 4400;
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_EQ(AntRotateItem(item, w, h, 1), 0);
    // A quarter turn swaps the page's sides, so the next call must be given the page as it now
    // lies; with stale sizes the item would not return to its place.
    std::swap(w, h);
    EXPECT_EQ(item->rotation, (turn + 1) % 4);
  }
  EXPECT_EQ((std::vector<int32_t>{item->x, item->y, item->width, item->height}),
            (std::vector<int32_t>{100, 200, 300, 100}));
  // A half turn, then a whole page at once.
  ASSERT_EQ(AntRotateItem(item, 3400, 4400, 2), 0);
  // Measured from the opposite corner: 3400 - 100 - 300 = 3000 and 4400 - 200 - 100 = 4100.
  EXPECT_EQ((std::vector<int32_t>{item->x, item->y}), (std::vector<int32_t>{3000, 4100}));
  ASSERT_EQ(AntRotateAll(info.get(), 3), 0);
  EXPECT_EQ((std::vector<int32_t>{info->areaWidth, info->areaHeight}), (std::vector<int32_t>{4400, 3400}));
  // The half turn left rotation 2, and three more quarters give (2 + 3) % 4 = 1. An odd number of
  // quarters also swaps the page record's own width and height.
  EXPECT_EQ(item->rotation, 1);
  // A turn count of 7 is accepted but does nothing; taken modulo 4 it would have changed the
  // rotation from 1 to 0.
  EXPECT_EQ(AntRotateItem(item, 1, 1, 7), 0);
  EXPECT_EQ(item->rotation, 1);
}

TEST(BookmarkLabel, IsPlacedInPointsFromThePagesBottomEdge) {
  ZelCreateAntInfo r = creation(ZEL_ANT_BOOKMARK, 0, 0, 50, 20);
  r.xres = r.yres = 100;
  r.pageWidth = 850, r.pageHeight = 1100;
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateBookmarkItem(&item, &r), 0);
  // A label made this way sits in no page record, so nothing else would free it.
  zeltest::Item owned(item);
  EXPECT_EQ(item->owner, nullptr);
  // The page is 1100 pixels at 100 dpi, which is 11 inches or 792 points. The top of the view, y
  // 0, is therefore stored as 792 above the bottom edge.
  EXPECT_EQ(item->y, 792);
  EXPECT_EQ(item->text->backColor, 0xFFFFFFu);
  int32_t x = -1, y = -1;
  ASSERT_EQ(AntGetItemPos(item, &x, &y, 100, 100, 850, 1100, 5000), 0);
  EXPECT_EQ(y, 0);
  // Stored positions beyond the page are held at its edges.
  item->y = -10;
  AntGetItemPos(item, &x, &y, 100, 100, 850, 1100, 10000);
  EXPECT_EQ(y, 1100);
  item->y = 5000;
  AntGetItemPos(item, &x, &y, 100, 100, 850, 1100, 10000);
  EXPECT_EQ(y, 0);
  // Its size is its title's on the screen, at every zoom.
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  ASSERT_EQ(AntGetItemSize(item, &w1, &h1, 100, 100, 10000), 0);
  ASSERT_EQ(AntGetItemSize(item, &w2, &h2, 100, 100, 5000), 0);
  EXPECT_GT(w1, 8);
  EXPECT_GT(h1, 8);
  // One pixel of tolerance allows for rounding at the two zooms.
  EXPECT_NEAR(w1, w2, 1);
  EXPECT_NEAR(h1, h2, 1);
}

TEST(ItemParts, ChangingAPartKeepsItsGeometryAndMissingOnesAreMadeOnlyOnRequest) {
  zeltest::Info info = zeltest::pageInfo();
  ZelCreateAntInfo r = creation(ZEL_ANT_RECT, 0, 0, 100, 60);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &item, &r), 0);
  ZelAntDraw attrs{};
  // runX is geometry, which the caller may not change this way: 999 must be ignored and the 100
  // from the item's width must stay.
  attrs.lineColor = 0x123456, attrs.lineStyle = 3, attrs.runX = 999;
  ASSERT_EQ(AntSetItemDraw(item, &attrs, 0), 0);
  EXPECT_EQ(item->draw->lineColor, 0x123456u);
  EXPECT_EQ(item->draw->runX, 100);
  ZelAntText text{};
  text.text = const_cast<char*>("note");
  // The last argument decides about a missing part: 0 refuses with the code for that part, 1
  // creates it. The new part takes its size from the item, 100 by 60, not from the zeros in the
  // record passed in.
  EXPECT_EQ(AntSetItemText(item, &text, 0), 604);
  ASSERT_EQ(AntSetItemText(item, &text, 1), 0);
  EXPECT_EQ((std::vector<int32_t>{item->text->width, item->text->height}), (std::vector<int32_t>{100, 60}));
  EXPECT_EQ(AntSetItemStamp(item, 0, 0, nullptr, 0), 605);
  EXPECT_EQ(AntSetItemActive(item, "t", "/nonexistent", 0), 607);
  EXPECT_EQ(AntExecItem(item, 0), 607);
  char buffer[16];
  LOGFONTA font;
  // The pattern makes sure that a zero height afterwards was written by the call and was not there
  // by chance.
  std::memset(&font, 0x55, sizeof font);
  int32_t length = 0;
  ASSERT_EQ(AntGetItemText(item, buffer, nullptr, nullptr, &font, &length), 0);
  EXPECT_EQ(std::string(buffer), "note");
  EXPECT_EQ(font.lfHeight, 0);  // zeroed: the new part has no font
  EXPECT_EQ(length, 4);
}

TEST(TextPart, KeepsBothStringsThroughCopies) {
  ZelAntText* part = nullptr;
  ASSERT_EQ(AntCreateText(&part), 0);
  // The literal is split because C, D, E and F are hex digits and would otherwise be read as part
  // of the escape. Only the first \x12 becomes a terminator between the two strings; the second
  // stays as text, so the length is 2 + 1 + 2 + 1 + 2 = 8.
  ASSERT_EQ(AntSetTextString(part,
                             "AB\x12"
                             "CD\x12"
                             "EF"),
            0);
  EXPECT_EQ(part->length, 8);
  EXPECT_EQ(std::string(part->text, 9), std::string("AB\0CD\x12"
                                                    "EF\0",
                                                    9));
  ZelAntText* copy = nullptr;
  // The copy has to go by the stored length, since copying up to the first terminator would stop
  // after AB.
  ASSERT_EQ(AntReplicateText(part, &copy), 0);
  char out[16];
  ASSERT_EQ(AntGetTextString(copy, out), 0);
  EXPECT_EQ(std::string(out, 9), std::string("AB\0CD\x12"
                                             "EF\0",
                                             9));
  // An empty first string survives too.
  ASSERT_EQ(AntSetTextString(part,
                             "\x12"
                             "MM/DD/YYYY"),
            0);
  // The source comes first and the destination second. The length is the empty string's separator
  // plus ten characters, 11, and the second string starts at offset 1.
  ASSERT_EQ(AntCopyText(part, copy), 0);
  EXPECT_EQ(copy->length, 11);
  EXPECT_EQ(std::string(copy->text + 1), "MM/DD/YYYY");
  // Out of memory for a new text: the part keeps the one it had.
  zel::block::failAllocation(1);
  EXPECT_EQ(AntSetTextString(copy, "other"), 501);
  zel::block::failAllocation(0);
  EXPECT_EQ(std::string(copy->text + 1), "MM/DD/YYYY");
  AntFreeText(part);
  AntFreeText(copy);
}

}  // namespace
