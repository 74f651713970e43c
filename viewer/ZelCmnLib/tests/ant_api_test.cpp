// The annotation API over image handles: records of pages and of the common
// bands, items in view coordinates, selections by index list, the z-order
// of selections, the clipboard, and the factory records.
#include <gtest/gtest.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include <string>
#include <vector>

#include "ant_test_support.h"
#include "doc_test_support.h"
#include "draw_test_support.h"

namespace {

using zeltest::Image;

// The order numbers of a record's items from the top.
std::vector<int32_t> orderOf(ZelAntInfo* info) {
  ZelAntItemList* list = nullptr;
  AntGetInfoItemList(info, &list);
  return zeltest::checkedOrder(list);
}

std::vector<int32_t> rectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// An index list of the record's items at the positions.
ZelIdxInfo* selection(ZelAntInfo* info, const std::vector<int32_t>& positions) {
  ZelIdxInfo* list = nullptr;
  EXPECT_EQ(ZelILCreateIdxInfo(&list), 0);
  for (int32_t p : positions) {
    ZelAntItem* item = nullptr;
    EXPECT_EQ(ZelILGetAntItem(info, p, &item), 0);
    uint32_t n = 0;
    ZelILGetIdxItemCount(list, &n);
    EXPECT_EQ(ZelILInsertIdxItem(list, int32_t(n) + 1, item), 0);
  }
  return list;
}

class AnnotationApi : public zeltest::ZelDocument {
 protected:
  // An image of one white page of 400 x 300 at 200 dpi.
  Image onePage() {
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
    const std::vector<uint8_t> dib = zeltest::whiteDib(400, 300, 1, 200, 200);
    EXPECT_EQ(ZelILAddPageImgFormDib(made, dib.data(), nullptr), 0);
    return Image(made);
  }
  // A record with `n` rectangles numbered 1..n from the bottom up.
  static zeltest::Info withBoxes(int32_t n) {
    zeltest::Info info = zeltest::pageInfo();
    for (int32_t i = 1; i <= n; ++i) {
      ZelCreateAntInfo r = zeltest::creation(ZEL_ANT_RECT, 10 * i, 10, 10 * i + 5, 20);
      ZelAntItem* item = nullptr;
      EXPECT_EQ(ZelILCreateAntItem(info.get(), &item, &r), 0);
    }
    return info;
  }
};

TEST_F(AnnotationApi, RecordsOfPagesAndCommonBands) {
  Image image = onePage();
  ZelAntInfo* first = nullptr;
  ZelAntInfo* zero = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 1, &first), 0);
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 0, &zero), 0);
  EXPECT_EQ(zero, first);
  EXPECT_EQ(ZelILGetAntInfo(image.get(), 2, &zero), ZEL_PLIST_NO_POSITION);
  ZelAntInfo* header = nullptr;
  ZelAntInfo* footer = nullptr;
  ASSERT_EQ(ZelILGetCmnAntInfo(image.get(), &header, &footer), 0);
  EXPECT_EQ(header, nullptr);
  // The bands by page size: margins, a page narrower than both margins, a
  // page lower than reserve and band; vertical values scaled at 200 x 100.
  struct Case {
    RECT page;
    int32_t margin, reserve, band;
    uint32_t xres, yres;
    RECT header, footer;
  };
  const std::vector<Case> cases = {
      {{0, 0, 400, 300}, 20, 40, 30, 200, 200, {20, 20, 380, 50}, {20, 250, 380, 280}},
      {{0, 0, 30, 300}, 20, 40, 30, 200, 200, {0, 20, 30, 50}, {0, 250, 30, 280}},
      {{0, 0, 400, 60}, 20, 40, 30, 200, 200, {20, 0, 380, 60}, {20, 0, 380, 60}},
      {{10, 10, 410, 310}, 20, 40, 30, 200, 100, {30, 50, 390, 110}, {30, 210, 390, 270}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.right);
    ASSERT_EQ(ZelILCreateCmnAntInfo(image.get(), &header, &footer, &c.page, c.margin, c.reserve, c.band, c.xres,
                                    c.yres, 10000),
              0);
    ZelAntInfo* h = nullptr;
    ZelAntInfo* f = nullptr;
    ASSERT_EQ(ZelILGetCmnAntInfo(image.get(), &h, &f), 0);
    EXPECT_EQ(std::pair(h, f), std::pair(header, footer));
    RECT area{};
    ASSERT_EQ(ZelILGetAntAreaRect(header, &c.page, &area, c.xres, c.yres, 10000), 0);
    EXPECT_EQ(rectOf(area), rectOf(c.header));
    ASSERT_EQ(ZelILGetAntAreaRect(footer, &c.page, &area, c.xres, c.yres, 10000), 0);
    EXPECT_EQ(rectOf(area), rectOf(c.footer));
  }
  // Stored back through the setter (rectangles given in either direction)
  // and read again on another page rectangle: the footer keeps its distance
  // from the bottom.
  const RECT page{0, 0, 400, 300}, moved{0, 0, 400, 500};
  const RECT flipped{380, 60, 20, 40};
  ASSERT_EQ(ZelILSetAntAreaRect(footer, &page, &flipped, 200, 200, 10000), 0);
  RECT area{};
  ASSERT_EQ(ZelILGetAntAreaRect(footer, &moved, &area, 200, 200, 10000), 0);
  EXPECT_EQ(rectOf(area), rectOf({20, 240, 380, 260}));
  ASSERT_EQ(ZelILGetAntAreaRect(first, &moved, &area, 200, 200, 10000), 0);
  EXPECT_EQ(rectOf(area), rectOf(moved));
}

TEST_F(AnnotationApi, ItemsInViewCoordinatesAndTheirParts) {
  zeltest::Info info = zeltest::pageInfo();
  // The creation record's rectangle is made relative to its origin.
  ZelCreateAntInfo r = zeltest::creation(ZEL_ANT_LINE, 150, 160, 110, 190);
  r.pageX = 100, r.pageY = 100;
  ZelAntItem* line = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info.get(), &line, &r), 0);
  EXPECT_EQ(std::pair(r.x1, r.y2), std::pair(50, 90));
  const POINT origin{100, 100};
  RECT got{};
  ASSERT_EQ(ZelILGetAntItemRect(line, origin, &got, 400, 400, 3400, 4400, 10000), 0);
  EXPECT_EQ(rectOf(got), rectOf({150, 160, 110, 190}));  // a line runs from its start to its end
  const RECT placed{200, 210, 160, 260};
  ASSERT_EQ(ZelILSetAntItemRect(line, origin, &placed, 400, 400, 3400, 4400, 10000), 0);
  ASSERT_EQ(ZelILGetAntItemRect(line, origin, &got, 400, 400, 3400, 4400, 10000), 0);
  EXPECT_EQ(rectOf(got), rectOf(placed));
  ZelAntItem* own = nullptr;
  ASSERT_EQ(ZelILGetAntItemInfo(line, &own), 0);
  EXPECT_EQ(own, line);
  // Parts a kind lacks answer their code and change nothing.
  LOGFONTA font{};
  EXPECT_EQ(ZelILSetAntItemTextInfo(line, "x", 0, 0, &font), ZEL_ITEM_NO_TEXT);
  EXPECT_EQ(line->text, nullptr);
  EXPECT_EQ(ZelILGetAntItemStampInfo(line, nullptr, nullptr, nullptr), ZEL_ITEM_NO_STAMP);
  EXPECT_EQ(ZelILGetAntItemActiveInfo(line, nullptr, nullptr), ZEL_ITEM_NO_ACTIVE);
  // The draw values; setting them clears the arrow, not its heads.
  ASSERT_EQ(ZelILSetAntItemDrawInfo(line, 3, 0x123456, 4, 2, 0x654321), 0);
  int32_t style = 0, weight = 0, halftone = 0;
  uint32_t colour = 0, fill = 0;
  ASSERT_EQ(ZelILGetAntItemDrawInfo(line, &style, &colour, &weight, &halftone, &fill), 0);
  EXPECT_EQ(std::vector<uint32_t>({uint32_t(style), colour, uint32_t(weight), uint32_t(halftone), fill}),
            std::vector<uint32_t>({3, 0x123456, 4, 2, 0x654321}));
  EXPECT_EQ(std::vector<int32_t>({line->draw->arrowStyle, line->draw->arrowHalfWidth, line->draw->arrowLength}),
            std::vector<int32_t>({0, 45, 90}));
  // A text item: the length first, then the text; the further value stays.
  ZelCreateAntInfo t = zeltest::creation(ZEL_ANT_TEXT, 10, 10, 200, 60);
  t.hasText = 1, t.alignment = 5;
  ZelAntItem* text = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info.get(), &text, &t), 0);
  font.lfHeight = -20;
  ASSERT_EQ(ZelILSetAntItemTextInfo(text, "Approved", 0x0000FF, 0xFFFFFF, &font), 0);
  int32_t length = 0;
  ASSERT_EQ(ZelILGetAntItemTextInfo(text, nullptr, nullptr, nullptr, nullptr, &length), 0);
  std::string buffer(size_t(length) + 1, '\0');
  uint32_t textColour = 0;
  ASSERT_EQ(ZelILGetAntItemTextInfo(text, buffer.data(), &textColour, nullptr, nullptr, &length), 0);
  EXPECT_EQ(std::string(buffer.c_str()), "Approved");
  EXPECT_EQ(textColour, 0x0000FFu);
  EXPECT_EQ(text->text->alignment, 5);
  // The font scaled from points to the larger resolution and the zoom.
  LOGFONTA scaled{};
  ASSERT_EQ(ZelILGetAntModifyFont(text, 5000, 144, 72, &scaled), 0);
  EXPECT_EQ(scaled.lfHeight, -20);
  EXPECT_EQ(ZelILGetAntModifyFont(line, 10000, 400, 400, &scaled), ZEL_ITEM_NO_TEXT);
}

TEST_F(AnnotationApi, HitTestsAndListsOfItems) {
  zeltest::Info info = withBoxes(3);
  const POINT origin{5, 5};
  ZelAntItem* hit = nullptr;
  ZelAntItem* top = nullptr;
  ASSERT_EQ(ZelILGetAntItem(info.get(), 1, &top), 0);
  ASSERT_EQ(ZelILGetAntItemByPos(info.get(), origin, 37, 20, 400, 400, 3400, 4400, 10000, &hit), 0);
  EXPECT_EQ(hit, top);
  EXPECT_EQ(ZelILGetAntItemByPos(info.get(), origin, 1000, 1000, 400, 400, 3400, 4400, 10000, &hit), ZEL_INFO_NO_MATCH);
  ZelIdxInfo* list = nullptr;
  EXPECT_EQ(ZelILGetAntItemIdxByPos(info.get(), origin, 1000, 1000, 400, 400, 3400, 4400, 10000, &list),
            ZEL_INFO_NO_MATCH);
  EXPECT_EQ(list, nullptr);
  // A rectangle round the first two boxes; none inside gives no list.
  const RECT around{5, 5, 35, 40}, empty{1000, 1000, 1010, 1010};
  ASSERT_EQ(ZelILGetAntItemIdxByRect(info.get(), origin, &around, 400, 400, 3400, 4400, 10000, &list), 0);
  uint32_t count = 0;
  ASSERT_EQ(ZelILGetAntItemCountFromIdx(list, &count), 0);
  EXPECT_EQ(count, 2u);
  ZelAntItem* first = nullptr;
  ASSERT_EQ(ZelILGetAntItemFromIdx(list, 1, &first), 0);
  EXPECT_EQ(first->order, 2);  // from the top of the z-order down
  // The true bounding rectangle of the listed items.
  RECT bounds{};
  ASSERT_EQ(ZelILGetAntItemRectByIdx(list, origin, &bounds, 400, 400, 3400, 4400, 10000), 0);
  EXPECT_EQ(rectOf(bounds), rectOf({15, 15, 30, 25}));
  ZelILDeleteIdxInfo(list);
  ASSERT_EQ(ZelILGetAntItemIdxByRect(info.get(), origin, &empty, 400, 400, 3400, 4400, 10000, &list), 0);
  EXPECT_EQ(list, nullptr);
  zeltest::Info none = zeltest::pageInfo();
  ASSERT_EQ(ZelILGetAllAntItemIdx(none.get(), &list), 0);
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(ZelILCreateAntItemIdx(none.get(), &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ZelILGetAntItemCountFromIdx(list, &count), ZEL_IDX_EMPTY);
  EXPECT_EQ(count, 0u);
  ZelILDeleteIdxInfo(list);
}

TEST_F(AnnotationApi, SelectionsMoveInTheZOrder) {
  // Five boxes, top first 5 4 3 2 1; the selection is given top first.
  struct Case {
    const char* move;
    std::vector<int32_t> positions;
    std::vector<int32_t> order;
  };
  const std::vector<Case> cases = {
      {"forward", {2, 4}, {4, 5, 2, 3, 1}},  {"forward", {1, 2}, {5, 4, 3, 2, 1}},  // a block on top stays
      {"backward", {2, 4}, {5, 3, 4, 1, 2}}, {"backward", {4, 5}, {5, 4, 3, 2, 1}},
      {"top", {3, 5}, {3, 1, 5, 4, 2}},      {"last", {1, 3}, {4, 2, 1, 5, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.move) + " " + std::to_string(c.positions.front()));
    zeltest::Info info = withBoxes(5);
    ZelIdxInfo* list = selection(info.get(), c.positions);
    const std::string m = c.move;
    const int32_t r = m == "forward"    ? ZelILAntItemToForwardByIdx(list)
                      : m == "backward" ? ZelILAntItemToBackwardByIdx(list)
                      : m == "top"      ? ZelILAntItemToTopByIdx(list)
                                        : ZelILAntItemToLastByIdx(list);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(orderOf(info.get()), c.order);
    ZelILDeleteIdxInfo(list);
  }
}

TEST_F(AnnotationApi, TheClipboardCopiesCutsAndPastes) {
  zeltest::Info info = withBoxes(4);
  ZelIdxInfo* list = selection(info.get(), {1, 3});
  ZelAntInfo* clipboard = nullptr;
  ASSERT_EQ(ZelILCopyAntItemByIdx(list, &clipboard), 0);
  EXPECT_EQ(orderOf(clipboard), std::vector<int32_t>({4, 2}));  // the copies in the list's order
  // Each paste of the same sources lands 20 units further on.
  zeltest::Info target = zeltest::pageInfo();
  ZelIdxInfo* sources = nullptr;
  ASSERT_EQ(ZelILCreateAntItemIdx(clipboard, &sources), 0);
  ZelAntItem* source = nullptr;
  ASSERT_EQ(ZelILGetAntItemFromIdx(sources, 1, &source), 0);
  const int32_t x0 = source->x, y0 = source->y;
  for (int paste = 1; paste <= 2; ++paste) {
    ZelIdxInfo* pasted = nullptr;
    ASSERT_EQ(ZelILPasteAntItemByIdx(target.get(), sources, &pasted), 0);
    ZelAntItem* copy = nullptr;
    ASSERT_EQ(ZelILGetAntItemFromIdx(pasted, 1, &copy), 0);
    EXPECT_EQ(std::pair(copy->x, copy->y), std::pair(x0 + 20 * paste, y0 + 20 * paste));
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->owner, target.get());
    ZelILDeleteIdxInfo(pasted);
  }
  // Each paste on top of the last, in the sources' order (an empty record
  // first, then one with items).
  EXPECT_EQ(orderOf(target.get()), std::vector<int32_t>({4, 2, 4, 2}));
  // Cut: the clipboard gets the copies, the items leave their record.
  ZelAntInfo* cut = nullptr;
  ASSERT_EQ(ZelILCutAntItemByIdx(list, &cut), 0);
  EXPECT_EQ(orderOf(info.get()), std::vector<int32_t>({3, 1}));
  EXPECT_EQ(orderOf(cut), std::vector<int32_t>({4, 2}));
  ZelILDeleteIdxInfo(list);
  ZelILDeleteIdxInfo(sources);
  ZelILDeleteAntInfo(cut);
  ZelILDeleteAntInfo(clipboard);
}

TEST(AnnotationApiRects, ASelectionIsClippedToTheImage) {
  struct Case {
    RECT selection;
    uint32_t zoom;
    RECT result;
  };
  const RECT image{100, 50, 300, 250};
  const std::vector<Case> cases = {{{120, 60, 160, 100}, 10000, {20, 10, 60, 50}},
                                   {{50, 0, 400, 400}, 10000, {0, 0, 200, 200}},
                                   {{120, 60, 160, 100}, 5000, {40, 20, 120, 100}},
                                   {{120, 60, 160, 100}, 0, {200000, 100000, 600000, 500000}},
                                   {{300, 60, 360, 100}, 10000, {0, 0, 0, 0}},  // outside: all zero
                                   {{0, 0, 100, 50}, 10000, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    RECT s = c.selection;
    EXPECT_EQ(ZelILConvertClippingAreaRect(&image, &s, c.zoom), 0);
    EXPECT_EQ(rectOf(s), rectOf(c.result)) << c.selection.left << " " << c.zoom;
  }
}

TEST(AnnotationFactory, CreationAndDefaultRecordsByKind) {
  struct Case {
    int32_t kind;
    bool text, draw, stamp, active;
    int32_t style;
    uint32_t createFill, defaultFill;
    int32_t halftone, arrow;
  };
  const std::vector<Case> cases = {
      {1, true, false, false, false, 6, 0xFFFFFF, 0xFFFFFF, 3, 0},
      {2, false, true, false, false, 1, 0xFFFFFF, 0xFFFFFF, 3, 64},  // the arrowhead at the end
      {5, false, true, false, false, 6, 0xFFFFFF, 0x000000, 1, 0},  // the fills of white and black
      {6, false, true, false, false, 6, 0x000000, 0xFFFFFF, 1, 0},  // differ between the records
      {7, true, true, false, false, 1, 0x00FFFF, 0x00FFFF, 1, 0},
      {8, false, true, false, false, 6, 0x00FFFF, 0x00FFFF, 2, 0},
      {9, false, false, true, false, 6, 0xFFFFFF, 0xFFFFFF, 3, 0},
      {12, true, true, false, false, 1, 0xFFFFFF, 0xFFFFFF, 1, 0},
      {13, false, true, false, true, 6, 0x00FFFF, 0x00FFFF, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ZelCreateAntInfo r{};
    ASSERT_EQ(ZelILGetCreateAntInfo(c.kind, &r), 0);
    EXPECT_EQ(std::vector<int32_t>({r.hasText, r.hasDraw, r.hasStamp, r.hasActive}),
              std::vector<int32_t>({c.text, c.draw, c.stamp, c.active}));
    EXPECT_EQ(std::vector<int64_t>({r.lineStyle, r.fillColor, r.fillMode, r.arrowStyle, r.arrowHalfWidth, r.arrowLength}),
              std::vector<int64_t>({c.style, c.createFill, c.halftone, c.arrow, 45, 90}));
    EXPECT_EQ(std::vector<int32_t>({r.x1, r.x2, r.y1, r.y2, int32_t(r.xres), r.pageWidth, r.pageHeight}),
              std::vector<int32_t>({0, 100, 0, 20, 400, 3456, 4574}));
    ZelDefAntInfo d{};
    ASSERT_EQ(ZelILGetDefAntInfo(c.kind, &d), 0);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_EQ(d.FillColor, c.defaultFill);
    EXPECT_EQ(std::vector<int32_t>({d.LineWeight, d.TransparentRange, int32_t(d.TransparentColor)}),
              std::vector<int32_t>({1, 38, 0xFFFFFF}));
  }
  for (int32_t kind : {0, 14}) {
    ZelCreateAntInfo r{};
    ZelDefAntInfo d{};
    EXPECT_EQ(ZelILGetCreateAntInfo(kind, &r), kind - 1);
    EXPECT_EQ(ZelILGetDefAntInfo(kind, &d), kind - 1);
    EXPECT_EQ(std::pair(r.kind, d.Kind), std::pair(kind, kind));
    EXPECT_EQ(std::pair(r.hasDraw, d.LineStyle), std::pair(0, 0));
    EXPECT_EQ(d.ArrowSize[1], 90);
  }
}

}  // namespace
