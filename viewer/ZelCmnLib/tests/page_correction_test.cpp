// Corrections of pages of documents read through the real image file
// library: each correction changes the page, rebuilds its thumbnail and
// hands back the list that undoes it to the byte; failures and conversions
// a page does not need leave the page and the caller's list alone; quarter
// turns and inversion against netpbm; the annotations turn with the page.
#include <testkit/tools.h>
#include <zelcmn/annotation.h>
#include <zelcmn/page_correction.h>

#include <functional>
#include <string>
#include <vector>

#include "ant_test_support.h"
#include "correction_test_support.h"
#include "page_test_support.h"

namespace page_correction_test {

using zeltest::Image;

// Helpers for looking at a corrected page: its type, its grey levels, and what a netpbm tool makes
// of the same levels. Each helper that reads the image loads it first, because the page's block
// may be unmapped.
class PageCorrection : public zeltest::PageTest {
 protected:
  static uint32_t typeOf(ZelImgHandle* image, int32_t n) {
    ZelPageImg* p = pageOf(image, n);
    EXPECT_EQ(zel::page::load(p, 1, nullptr), 0);
    return zel::pgmem::pageHead(p->full)->dwImgType;
  }
  static uint32_t count(ZelIdxInfo* list) {
    uint32_t n = 0;
    EXPECT_EQ(ZelILGetUndoListCount(list, &n), 0);
    return n;
  }
  // The grey levels of an 8-bit page, top row first.
  static std::vector<uint8_t> greys(ZelImgHandle* image, int32_t n) {
    ZelPageImg* p = pageOf(image, n);
    EXPECT_EQ(zel::page::load(p, 1, nullptr), 0);
    const II_PGIMGINFO& h = *zel::pgmem::pageHead(p->full);
    // The bits follow the record's header at a fixed offset, not at the size of the structure.
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(&h) + II_PGIMGINFO_BITS;
    std::vector<uint8_t> out;
    // Rows are stored bottom first, so they are read from the last to the first. The index is
    // signed, since an unsigned one would never fall below 0. Only dwNumHPxl bytes of a row are
    // taken: a page 30 pixels wide has rows of 32 bytes, and the last 2 are padding.
    for (int64_t r = int64_t(h.dwNumVPxl) - 1; r >= 0; --r)
      out.insert(out.end(), bits + r * h.dwLineBytes, bits + r * h.dwLineBytes + h.dwNumHPxl);
    return out;
  }
  // Gives the reference picture: the levels are written as a PGM file, the tool runs with that
  // file as its last argument, and its output is read back. filter[0] names the tool if the run
  // fails.
  std::vector<uint8_t> through(const std::vector<uint8_t>& levels, int32_t width, int32_t height,
                               const std::vector<std::string>& filter) {
    const std::string in = rootPath("in.pgm"), out = rootPath("out.pgm");
    zeltest::writePgm(in, width, height, levels);
    std::vector<std::string> argv = filter;
    argv.push_back(in);
    EXPECT_TRUE(testkit::runTool(argv, out).ok()) << filter[0];
    return zeltest::readPgm(out);
  }
};

using Correction = std::function<int32_t(ZelImgHandle*, int32_t, ZelIdxInfo**)>;

const IC_FRACTION kLevel{30, 100}, kNone{0, 100};

// The rows share three images, and each row undoes its correction before the next begins. A
// correction that was not undone exactly would therefore also spoil the rows after it.
TEST_F(PageCorrection, EachCorrectionChangesThePageAndItsListUndoesItExactly) {
  Image bw = open(0, "bw.pdk"), grey = open(2, "grey.pdk"), colour = open(6, "colour.pdk");
  // The first member chooses the method: 1 for the dither, 2 for the diffusion, 0 for the
  // threshold. The lambdas below hold these by reference, so they must live as long as the rows.
  const ZelBWMethodInfo dither{1, 2, 0, 100, 0}, diffusion{2, 0, 0, 100, 0}, threshold{0, 0, 0, 100, -20};
  struct Row {
    const char* what;
    ZelImgHandle* image;
    Correction run;
    uint32_t type;  // the page's type afterwards
  };
  const std::vector<Row> rows = {
      {"colour", colour.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) {
         return ZelILColorCorrection(i, n, &kLevel, &kLevel, &kLevel, u, nullptr);
       },
       6},
      {"gamma", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) {
         return ZelILGammaCorrection(i, n, &kLevel, &kLevel, &kNone, &kNone, &kNone, u, nullptr);
       },
       2},
      {"sharpening", colour.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILMTFCorrection(i, n, 1, 8, u, nullptr); }, 6},
      {"median", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILMedianFiltering(i, n, 3, u, nullptr); }, 2},
      {"quarter turn", bw.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILRotation(i, n, 1, u, nullptr); }, 0},
      {"dithered black and white", grey.get(),
       [&](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertToBW(i, n, &dither, u, nullptr); }, 0},
      {"diffused black and white of colour", colour.get(),
       [&](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertToBW(i, n, &diffusion, u, nullptr); }, 0},
      {"threshold black and white", grey.get(),
       [&](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertToBW(i, n, &threshold, u, nullptr); }, 0},
      {"256 greys of black and white", bw.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertTo256Gray(i, n, u, nullptr); }, 2},
      {"256 greys of colour", colour.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertTo256Gray(i, n, u, nullptr); }, 2},
      {"16M colours", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertTo16MRGB(i, n, u, nullptr); }, 6},
      {"inversion", bw.get(), [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILInvert(i, n, u, nullptr); },
       0},
      {"angle", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILRotationByAngle(i, n, 7.5, u, nullptr); }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The pair holds the hash of the full image first and that of the thumbnail second.
    const auto before = hashes(row.image, 2);
    // The list of files is compared after undoing, so a snapshot file left behind would be found.
    const auto files = filesOf(row.image);
    // A null list makes the correction create one.
    ZelIdxInfo* list = nullptr;
    ASSERT_EQ(row.run(row.image, 2, &list), 0);
    ASSERT_NE(list, nullptr);
    const auto after = hashes(row.image, 2);
    EXPECT_NE(after.first, before.first);
    EXPECT_NE(after.second, before.second);
    EXPECT_EQ(typeOf(row.image, 2), row.type);
    // The flag is checked before undoing, while the correction still stands.
    EXPECT_TRUE(pageOf(row.image, 2)->flags & zel::page::kChanged);
    ASSERT_EQ(ZelILUndoList(row.image, list), 0);
    // Comparing hashes means that the image and the thumbnail come back to the byte, not just
    // alike in appearance.
    EXPECT_EQ(hashes(row.image, 2), before);
    EXPECT_EQ(filesOf(row.image), files);
  }
}

// Runs each refused call twice, with a list that already has an entry and with a null one. The
// first must not grow and the second must stay null, so a caller can go on using its list after a
// failure.
TEST_F(PageCorrection, UnneededConversionsAndFailuresLeaveThePageAndTheCallersList) {
  Image bw = open(0, "bw.pdk"), grey = open(2, "grey.pdk"), colour = open(6, "colour.pdk");
  ZelIdxInfo* list = nullptr;
  // This entry belongs to page 1, while the rows below work on page 2. A count that stays 1 shows
  // that nothing was appended.
  ASSERT_EQ(ZelILInvert(grey.get(), 1, &list, nullptr), 0);
  ASSERT_EQ(count(list), 1u);
  const ZelBWMethodInfo threshold{0, 0, 0, 100, 0};
  struct Row {
    const char* what;
    ZelImgHandle* image;
    Correction run;
    int32_t code;
  };
  // 1005 answers a conversion to the type the page already has, 1104 a page that does not exist,
  // and 1428 a quarter turn outside the accepted values.
  const std::vector<Row> rows = {
      {"256 greys of 256 greys", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertTo256Gray(i, n, u, nullptr); }, 1005},
      {"16M colours of 16M colours", colour.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertTo16MRGB(i, n, u, nullptr); }, 1005},
      {"black and white of black and white", bw.get(),
       [&](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILConvertToBW(i, n, &threshold, u, nullptr); },
       1005},
      {"no such page", grey.get(),
       [](ZelImgHandle* i, int32_t, ZelIdxInfo** u) { return ZelILInvert(i, 9, u, nullptr); }, 1104},
      {"a turn the library refuses", grey.get(),
       [](ZelImgHandle* i, int32_t n, ZelIdxInfo** u) { return ZelILRotation(i, n, 4, u, nullptr); }, 1428},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto before = hashes(row.image, 2);
    const auto files = filesOf(row.image);
    EXPECT_EQ(row.run(row.image, 2, &list), row.code);
    EXPECT_EQ(count(list), 1u);
    EXPECT_EQ(hashes(row.image, 2), before);
    EXPECT_EQ(filesOf(row.image), files);
    ZelIdxInfo* none = nullptr;
    EXPECT_EQ(row.run(row.image, 2, &none), row.code);
    EXPECT_EQ(none, nullptr);
  }
  {
    // Entries that fail: the operation's code, and nothing changed.
    zeltest::StandInRetouch standIn;
    // The calls now reach entries that fail, so the failure comes from inside the operation and
    // not from a check of the arguments. The code names the operation: 1423 for gamma, 1427 for
    // the median.
    zeltest::failEntriesOnly(standIn.table);
    const auto before = hashes(grey.get(), 2);
    const auto files = filesOf(grey.get());
    EXPECT_EQ(ZelILGammaCorrection(grey.get(), 2, &kLevel, &kNone, &kNone, &kNone, &kNone, &list, nullptr), 1423);
    EXPECT_EQ(ZelILMedianFiltering(grey.get(), 2, 3, &list, nullptr), 1427);
    EXPECT_EQ(count(list), 1u);
    EXPECT_EQ(hashes(grey.get(), 2), before);
    EXPECT_EQ(filesOf(grey.get()), files);
  }
  // The inversion of page 1 is never undone, so its list has to be released by hand.
  ZelILDeleteUndoIdx(list);
}

// The list is optional: with a null pointer the correction is done all the same, but it cannot be
// undone and leaves no file behind.
TEST_F(PageCorrection, WithoutAListThePageChangesAndNoSnapshotStays) {
  Image bw = open(0, "bw.pdk");
  const auto before = hashes(bw.get(), 1);
  const auto files = filesOf(bw.get());
  ASSERT_EQ(ZelILInvert(bw.get(), 1, nullptr, nullptr), 0);
  EXPECT_NE(hashes(bw.get(), 1).first, before.first);
  EXPECT_EQ(filesOf(bw.get()), files);
  // The 256 greys of a black-and-white page, the skew measure (no change).
  ASSERT_EQ(ZelILConvertTo256Gray(bw.get(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(typeOf(bw.get(), 1), 2u);
  const auto grey = hashes(bw.get(), 1);
  // 99 lies outside the range checked below, so a call that wrote nothing would be noticed.
  double angle = 99;
  ASSERT_EQ(ZelILDetectionSlantAngle(bw.get(), 1, &angle, nullptr), 0);
  EXPECT_LT(std::abs(angle), 45.0);
  // Measuring only reads the page.
  EXPECT_EQ(hashes(bw.get(), 1), grey);
  EXPECT_EQ(ZelILDetectionSlantAngle(bw.get(), 5, &angle, nullptr), 1104);
  // A failed measure sets the angle to 0 and does not leave the earlier result in it.
  EXPECT_EQ(angle, 0);
}

// Checks the direction of the turns against an outside tool: 1 is clockwise, 2 is upside down, 3
// is counter-clockwise.
TEST_F(PageCorrection, QuarterTurnsAndInversionMatchNetpbm) {
  // Unequal sides show whether width and height are swapped, and 30 is no multiple of 4, so the
  // rows have padding that must not get into the levels.
  Image grey = open(2, "grey.pdk", 30, 20);
  const std::vector<uint8_t> start = greys(grey.get(), 1);
  ASSERT_EQ(ZelILInvert(grey.get(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(greys(grey.get(), 1), through(start, 30, 20, {"pnminvert"}));
  // Inverting twice gives back the first levels exactly.
  ASSERT_EQ(ZelILInvert(grey.get(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(greys(grey.get(), 1), start);
  struct Case {
    int32_t turn;
    const char* flip;
  };
  for (const Case& c : {Case{1, "-cw"}, Case{2, "-r180"}, Case{3, "-ccw"}}) {
    SCOPED_TRACE(c.flip);
    // The turns are not undone, so each case starts from the result of the one before. The levels
    // have to be read before the turn.
    const std::vector<uint8_t> levels = greys(grey.get(), 2);
    ASSERT_EQ(ZelILRotation(grey.get(), 2, c.turn, nullptr, nullptr), 0);
    const bool quarter = c.turn != 2;
    // The page as it was before this turn: 30 x 20 after an even number of quarter turns.
    const II_PGIMGINFO& h = *zel::pgmem::pageHead(pageOf(grey.get(), 2)->full);
    // The header shows the size after the turn, so a quarter turn is swapped back. First case: the
    // page is now 20 x 30, which gives 30 x 20 for the input. Second case: no swap, 20 x 30. Third
    // case: now 30 x 20, so the input was 20 x 30.
    const int32_t w = int32_t(quarter ? h.dwNumVPxl : h.dwNumHPxl), ht = int32_t(quarter ? h.dwNumHPxl : h.dwNumVPxl);
    EXPECT_EQ(greys(grey.get(), 2), through(levels, w, ht, {"pamflip", c.flip}));
  }
}

TEST_F(PageCorrection, AnnotationsTurnWithThePageAndComeBackWithIt) {
  Image bw = open(0, "bw.pdk", 64, 48);
  // Page 2 was never loaded: it has no annotations, only the page record.
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(pageOf(bw.get(), 2)->antInfo, nullptr);
  ASSERT_EQ(ZelILRotation(bw.get(), 2, 1, &list, nullptr), 0);
  // Without annotations the turn records one entry; page 1 below, which has them, gets two.
  EXPECT_EQ(count(list), 1u);
  ASSERT_EQ(ZelILUndoList(bw.get(), list), 0);

  ZelPageImg* page = pageOf(bw.get(), 1);
  ASSERT_EQ(zel::page::load(page, 1, nullptr), 0);
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(zel::page::loadAntInfo(page, &info), 0);
  ASSERT_NE(info, nullptr);
  ZelCreateAntInfo record = zeltest::creation(2, 4, 6, 20, 14);
  record.xres = record.yres = 200;
  // The item is placed on a page of 64 x 48, the size the document was written with.
  record.pageWidth = 64, record.pageHeight = 48;
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info, &item, &record), 0);
  // Fetches the annotations anew at each call, so it does not depend on a pointer from before a
  // turn or an undo. The result is the area's width and height, then the first item's x and y.
  auto geometry = [&] {
    ZelAntInfo* now = nullptr;
    EXPECT_EQ(zel::page::loadAntInfo(page, &now), 0);
    ZelAntItem* first = nullptr;
    EXPECT_EQ(AntGetItemAt(now, 1, &first), 0);
    int32_t ax = 0, ay = 0, aw = 0, ah = 0, x = 0, y = 0;
    AntGetInfoRawArea(now, &ax, &ay, &aw, &ah);
    AntGetItemRawPos(first, &x, &y);
    return std::vector<int32_t>{aw, ah, x, y};
  };
  const std::vector<int32_t> before = geometry();
  const auto image = hashes(bw.get(), 1);
  // The first list has been used for undoing. Starting from null keeps its entry out of the count
  // below.
  list = nullptr;
  ASSERT_EQ(ZelILRotation(bw.get(), 1, 1, &list, nullptr), 0);
  ASSERT_EQ(count(list), 2u);
  uint32_t pageNo = 0, kind = 0, operation = 0, area = 0;
  ZelUndoItem* first = nullptr;
  ASSERT_EQ(ZelILGetUndoItem(list, 1, &first), 0);
  ASSERT_EQ(ZelILGetUndoInfo(first, &pageNo, &kind, &operation, &area), 0);
  EXPECT_EQ(kind, 1u);  // the page's record first, the annotations' behind it
  const std::vector<int32_t> turned = geometry();
  // A quarter turn swaps the area's width and height. Of the item only a change of place is
  // required, not an exact position.
  EXPECT_EQ(turned[0], before[1]);
  EXPECT_EQ(turned[1], before[0]);
  EXPECT_NE(std::pair(turned[2], turned[3]), std::pair(before[2], before[3]));
  ASSERT_EQ(ZelILUndoList(bw.get(), list), 0);
  EXPECT_EQ(geometry(), before);
  EXPECT_EQ(hashes(bw.get(), 1), image);
}

}  // namespace page_correction_test

namespace page_correction_test {

// A ".vpf" page with a display image of its own: drawing with "full" 0
// takes the display image, a correction rebuilds it from the corrected
// full image, and undoing puts both back.
TEST_F(PageCorrection, HighResolutionPagesDrawTheirDisplayImageAndRebuildIt) {
  // The two files differ in width, 200 against 50, so the width of a drawn DIB tells which of them
  // it came from.
  writeDocument(rootPath("full.tif"), CFILEFRM_TIFF, 0, 1, 0, 200, 48);
  writeDocument(rootPath("display.tif"), CFILEFRM_TIFF, 0, 1, 0, 50, 12);
  const std::string path = rootPath("Letter.vpf");
  testkit::writeFile(path, "VPF 1\r\nPage=L,full.tif,display.tif\r\n");
  ZelImgHandle* h = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
  Image vpf(h);
  // Draws page 1 without a rectangle or a size and gives the width. The header and the bits are
  // both the caller's here, and the width is read before they are freed. 0 stands for no result.
  auto dibWidth = [&](int32_t full) {
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(ZelILGetBitmapInfoFromImg(h, 1, full, nullptr, 0, 0, &info, &bits, 0, nullptr), 0);
    const int32_t width = info ? info->biWidth : 0;
    iiGlobalFree(info);
    iiGlobalFree(bits);
    return width;
  };
  EXPECT_EQ(dibWidth(1), 200);
  EXPECT_EQ(dibWidth(0), 50);
  ZelPageImg* page = pageOf(h, 1);
  ASSERT_TRUE(page->flags & zel::page::kHighRes);
  const std::string display = hashOf(page->display);
  const auto before = hashes(h, 1);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILInvert(h, 1, &list, nullptr), 0);
  // 2 asks for the display image, as 1 asks for the full one. It is loaded again after the
  // correction, before its hash is taken.
  ASSERT_EQ(zel::page::load(page, 2, nullptr), 0);
  EXPECT_NE(hashOf(page->display), display);
  // The display image made anew at the image's display resolution.
  uint32_t dx = 0, dy = 0;
  zel::image::displayDpi(h, 0, dx, dy);
  // The rebuilt width comes from the full image's 200 pixels at 200 dpi, not from the 50 of the
  // file: at a display resolution of 100 it would be 200 x 100 / 200 = 100.
  EXPECT_EQ(zel::pgmem::pageHead(page->display)->dwNumHPxl, zel::page::atDisplay(200, dx, 200));
  ASSERT_EQ(ZelILUndoList(h, list), 0);
  EXPECT_EQ(hashes(h, 1), before);
  ASSERT_EQ(zel::page::load(page, 2, nullptr), 0);
  // Undoing brings back the display image that was read from the file, not another one made from
  // the full image.
  EXPECT_EQ(hashOf(page->display), display);
}

}  // namespace page_correction_test
