// The page view's pictures in every rotation, the zoom steps, scrolling,
// printed sizes and the help path.
#include <plat/bytes.h>
#include "picture.h"
#include "support.h"
#include "viewer.h"

using pageglass::BuildBilevelView;
using pageglass::BuildGreyView;
using pageglass::greyBitmap;
using pageglass::greyTable;
using pageglass::helpPath;
using pageglass::nextZoomIn;
using pageglass::nextZoomOut;
using pageglass::PageFacts;
using pageglass::Picture;
using pageglass::PictureSource;
using pageglass::PrintedSize;
using pageglass::printedSize;
using pageglass::rawLineBytes;
using pageglass::ScrollAxis;
using pageglass::UpdateScrollRanges;
using pageglass::ViewerState;
using pageglass::zoomFactor;
using pageglass::zoomForResolution;
using testkit::Page;

namespace {

// Rows are padded with zero bytes from rowBytes() up to rawLineBytes(), so the file holds height
// times that length, which is the size readRawPage() insists on. A zero bit is white, so the
// padding adds no black.
void writeRaw(const Page& page, const std::string& path) {
  std::string data;
  const size_t line = rawLineBytes(size_t(page.width));
  for (int y = 0; y < page.height; ++y) {
    std::string l(reinterpret_cast<const char*>(page.row(y)), page.rowBytes());
    l.resize(line, '\0');
    data += l;
  }
  testkit::writeFile(path, data);
}

// Where pixel (x, y) of a w x h page lands when the page is turned clockwise.
void turned(int rotation, int w, int h, int x, int y, int& tx, int& ty) {
  // Coordinates start at 0, so the far edge is w - 1 or h - 1. On a 37 x 21 page turned by 90, (0,
  // 0) goes to (20, 0) and (36, 20) goes to (0, 36): the result is 21 wide and 37 high.
  switch (rotation) {
    case 90: tx = h - 1 - y, ty = x; break;
    case 180: tx = w - 1 - x, ty = h - 1 - y; break;
    case 270: tx = y, ty = w - 1 - x; break;
    default: tx = x, ty = y;
  }
}

}  // namespace

// Neither 37 nor 21 is a multiple of 8, so the lines end inside a byte whichever way the page is
// turned. The page's place is read from padLeft and padTop, so the test does not fix where the
// padding goes.
TEST(Pictures, BilevelPictureInEveryRotation) {
  testkit::TempFolder dir;
  const Page page = pgtest::smallPage(37, 21, 8);
  writeRaw(page, dir.at("p.raw"));
  PageFacts facts{37, 21, 200, 200, 200};
  pageglass::Boxes boxes;
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    PictureSource src{pgtest::codec(), pgtest::libraries().toneFit(), boxes, dir.at("p.raw"), facts, rotation, 2};
    Picture pic;
    ASSERT_TRUE(BuildBilevelView(src, pic));
    ASSERT_TRUE(pic.valid());
    EXPECT_FALSE(pic.grey);
    int black = 0;
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 37; ++x) {
        int tx, ty;
        turned(rotation, 37, 21, x, y, tx, ty);
        ASSERT_EQ(pic.pixel(pic.padLeft + tx, pic.padTop + ty), page.black(x, y) ? 1 : 0) << x << "," << y;
        black += page.black(x, y);
      }
    }
    // The loop above has matched the page's own pixels, so a black pixel too many here can only
    // lie in the padding.
    int total = 0;
    for (int y = 0; y < pic.rows; ++y)
      for (int x = 0; x < pic.columns; ++x) total += pic.pixel(x, y);
    EXPECT_EQ(total, black) << "the padding stays white";
  }
}

TEST(Pictures, GreyPictureInEveryRotation) {
  testkit::TempFolder dir;
  Page page = testkit::blankPage(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) page.setBlack(x, y);  // the left half black
  writeRaw(page, dir.at("p.raw"));
  PageFacts facts{64, 32, 200, 100, 200};
  pageglass::Boxes boxes;
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    PictureSource src{pgtest::codec(), pgtest::libraries().toneFit(), boxes, dir.at("p.raw"), facts, rotation, 2};
    Picture pic;
    ASSERT_TRUE(BuildGreyView(src, 2, pic));
    ASSERT_TRUE(pic.grey);
    EXPECT_EQ(pic.columns % 8, 0);
    EXPECT_EQ(pic.rows % (rotation % 180 ? 16 : 8), 0);
    // The points keep clear of the border at x = 32, so a 2 x 2 cell around one has a single
    // colour and the grey value is exactly 15 or 0. Turned by 90, (20, 28) goes to (3, 20), which
    // is read at (1, 10) after halving.
    for (auto [x, y] : {std::pair{4, 4}, {20, 28}, {40, 4}, {60, 28}}) {
      int tx, ty;
      turned(rotation, 64, 32, x, y, tx, ty);
      EXPECT_EQ(pic.pixel(pic.padLeft + tx / 2, pic.padTop + ty / 2), x < 32 ? 15 : 0) << x << "," << y;
    }
    // The bitmap header: 4 bits, pixels per metre from the reduced resolutions, 16 colours.
    const uint8_t* h = pic.header.data();
    // 40 bytes of header and 16 palette entries of 4 bytes make 104.
    ASSERT_EQ(pic.header.size(), 104u);
    EXPECT_EQ(plat::bytes::le32(h), 40u);
    EXPECT_EQ(plat::bytes::le32(h + 4), uint32_t(pic.columns));
    EXPECT_EQ(plat::bytes::le32(h + 8), uint32_t(pic.rows));
    EXPECT_EQ(plat::bytes::le16(h + 14), 4);
    EXPECT_EQ(plat::bytes::le32(h + 20), uint32_t(pic.bits.size()));
    // Dots per inch times 5000 / 127 gives dots per metre. The reduction by 2 leaves 100 and 50
    // dpi, so the fields hold 3937 + 1 = 3938 and 1968 + 1 = 1969.
    EXPECT_EQ(plat::bytes::le32(h + 24), 100u * 5000 / 127 + 1);
    EXPECT_EQ(plat::bytes::le32(h + 28), 50u * 5000 / 127 + 1);
    EXPECT_EQ(plat::bytes::le32(h + 32), 16u);
    // Entry 0 is white and entry 15 black, so a pixel value rises with darkness, as the samples
    // above expect.
    EXPECT_EQ(h[40], 255);
    EXPECT_EQ(h[40 + 15 * 4], 0);
    EXPECT_EQ(greyBitmap(pic).size(), 104 + pic.bits.size());
  }
}

TEST(Pictures, MissingPageFile) {
  pageglass::Boxes owner;
  pgtest::Boxes boxes;
  // The answer has to be queued before the build, and the destructor of boxes fails the test if
  // the message was not shown.
  boxes.ok("File Not Found !");
  PageFacts facts{64, 32, 200, 200, 200};
  PictureSource src{pgtest::codec(), pgtest::libraries().toneFit(), owner, "/no/such.raw", facts, 0, 2};
  Picture pic;
  EXPECT_FALSE(BuildBilevelView(src, pic));
  EXPECT_FALSE(pic.valid());
}

TEST(ViewGeometry, ZoomSteps) {
  // Scales are in ten-thousandths: 10000 is 1/1 and 2500 is 1/4. A step past either end, 313 or
  // 10000, returns the scale it was given.
  EXPECT_EQ(nextZoomOut(313), 313);
  EXPECT_EQ(nextZoomIn(5000), 10000);
  EXPECT_EQ(nextZoomIn(10000), 10000);
  EXPECT_EQ(nextZoomIn(1666), 2500);
  EXPECT_EQ(nextZoomOut(1250), 625);
  EXPECT_EQ(zoomFactor(3333), 3);
  EXPECT_EQ(zoomForResolution(300), 42);
  EXPECT_EQ(zoomForResolution(200), 41);
  EXPECT_EQ(zoomForResolution(100), 40);
  EXPECT_EQ(zoomForResolution(400), 43);
  EXPECT_EQ(zoomForResolution(600), 44);
  EXPECT_EQ(zoomForResolution(1200), 45);
  EXPECT_EQ(greyTable(2, 4), nullptr);
  EXPECT_EQ(greyTable(1, 8)[0], 0);
  EXPECT_EQ(greyTable(1, 8)[1], 2);
}

TEST(ViewGeometry, ScrollRangesAndCentring) {
  ViewerState s;
  s.page = {1728, 2287, 200, 200, 200};
  s.scale = 2500;  // 432 x 571
  ScrollAxis h, v;
  // Both axes start with a position left over from a larger view. The page is narrower than the
  // 600 wide view, so 500 falls back to 0, while 50 lies within the vertical range of 171 and
  // stays.
  h.position = 500;
  v.position = 50;
  UpdateScrollRanges(s, 600, 400, h, v);
  EXPECT_EQ(h.range, 0);
  EXPECT_EQ(h.offset, (600 - 432) / 2);
  EXPECT_EQ(h.position, 0);
  EXPECT_EQ(v.range, 571 - 400);
  EXPECT_EQ(v.offset, 0);
  EXPECT_EQ(v.position, 50);
  s.rotation = 90;  // 571 x 432
  // The vertical position is still 50 from the call before. The turned page is 432 high, which
  // leaves a range of 32, and the position is pulled back to it.
  UpdateScrollRanges(s, 600, 400, h, v);
  EXPECT_EQ(h.range, 0);
  EXPECT_EQ(v.range, 32);
  EXPECT_EQ(v.position, 32);
}

TEST(ViewGeometry, PrintedAtTrueSize) {
  PageFacts page{1728, 2200, 200, 200, 200};
  // At 600 dpi the page would be 600 * 1728 / 200 = 5184 wide, more than the 4800 there is, so the
  // width is cut to 4800 and the height follows as 4800 * 2200 / 1728 = 6111.
  PrintedSize s = printedSize(600, 4800, 7000, page);
  EXPECT_EQ(s.width, 4800);
  EXPECT_EQ(s.height, 6111);
  s = printedSize(600, 4800, 6000, page);  // too tall: the height decides
  EXPECT_EQ(s.height, 6000);
  EXPECT_EQ(s.width, 200 * (6000 * 1728 / 2200) / 200);
  // The resolutions differ, so the height is stretched by 204 / 98 to keep the shape: the width is
  // 2541, 2541 * 1100 / 1728 gives 1617, and 204 * 1617 / 98 gives 3366.
  PageFacts standard{1728, 1100, 204, 98, 204};
  s = printedSize(300, 3000, 4000, standard);
  EXPECT_EQ(s.width, 300 * 1728 / 204);
  EXPECT_EQ(s.height, 204 * (s.width * 1100 / 1728) / 98);
}

TEST(ViewGeometry, HelpPath) {
  EXPECT_EQ(helpPath("/opt/nv/bin"), "/opt/nv/bin/pageglass.hlp");
  // "/pageglass.hlp" adds 14 characters. A folder of 120 would make 134 and gets "/?" instead,
  // while one of 113 makes 127 and still fits.
  std::string folder(119, 'f');
  folder = "/" + folder;  // 120 characters
  EXPECT_EQ(helpPath(folder), folder + "/?");
  std::string fits(113, 'f');
  EXPECT_EQ(helpPath(fits).size(), 127u);
}
