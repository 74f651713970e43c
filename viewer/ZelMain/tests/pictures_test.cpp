// The page view over the real viewer library: golden pictures of a fax
// and a colour page at 25, 100 and 400 percent in gray and speed modes and
// a continuous view; the outside resolution and colour translation
// libraries absent, where the display takes its own roads; a colour page
// through colour management against Little CMS's tificc.
#include <testkit/tools.h>
#include <zelcmn/colour.h>
#include <zelcmn/resolution.h>
#include <zelmain/page_scroll.h>

#include <cstring>

#include "page_scroll_wnd.h"
#include "zelmain_test_support.h"

namespace pictures_test {

using zelmaintest::Host;
using zelmaintest::makePageScroll;
using zelmaintest::matchesGolden;
using zelmaintest::shellDefaults;
using zelmaintest::ViewerLibrary;
using zelmain::CZelPageScrollWnd;

// Renders synthetic pages through the real page view and compares the resulting pixels with stored
// golden pictures or with the output of tificc. A Shot gives the settings and the point to centre,
// and the fixture's open() turns it into a fresh page-scroll window, scrolls it, repaints it and
// hands back the view whose Picture() is compared. The window is replaced by the next open(), so a
// view pointer from an earlier call must not be used after it. The last fixture repeats the work
// with the outside libraries switched off, where speed mode has a golden of its own but the colour
// page must still match the ordinary one.
struct Shot {
  const char* golden;
  // Zoom counts hundredths of a percent: 2500 is 25 percent, 40000 is 400.
  int32_t zoom, speed, gray;
  int32_t x, y;  // the image point brought to the centre
};

class PagePictures : public ViewerLibrary {
 protected:
  // The window goes before the host it was made on, and both before the library is taken down.
  void TearDown() override {
    delete window;
    host.reset();
    ViewerLibrary::TearDown();
  }
  // Deletes the window of the call before but keeps the host, so one test can open many windows in
  // turn over the same host.
  CZelPageScrollWnd* open(ZelImgHandle* image, int w, int h, const Shot& s, bool continuous = false) {
    delete window;
    if (!host) host = std::make_unique<Host>(300, 300);
    ZelPageScrollInfo i = shellDefaults();
    // The Continuous flag is set even for a single-page view, so the false in the record is passed
    // on and not left to the defaults.
    i.flags |= zelpsi::Image | zelpsi::Continuous;
    i.image = image;
    i.zoom = s.zoom, i.speedMode = s.speed, i.grayMode = s.gray;
    i.continuous = continuous;
    window = makePageScroll(*host, w, h, i);
    // A point of 0,0 means no scrolling, so colour_25 stays where the view first puts it.
    if (s.x || s.y) {
      ZelPageScrollInfo at{};
      at.flags = zelpsi::Visible;
      at.visibleLeft = s.x, at.visibleTop = s.y, at.positionMode = 1;
      EXPECT_EQ(ZelPageScrollSetInfo(window, &at), 1);
    }
    window->repaint();
    return zelmain::pageScrollOf(window);
  }
  ZelImgHandle* fax() { return document({testkit::textPage(testkit::kA4Fine, 7)}, 204, 196); }
  ZelImgHandle* colour() { return document({testkit::colourPage(600, 800, 3)}, 150, 150); }
  std::unique_ptr<Host> host;
  QWidget* window = nullptr;
};

TEST_F(PagePictures, FaxAndColourPagesAtTheirZooms) {
  ZelImgHandle* f = fax();
  ZelImgHandle* c = colour();
  ASSERT_TRUE(f && c);
  for (const Shot& s : {Shot{"fax_25_gray", 2500, 0, 1, 300, 300}, Shot{"fax_100", 10000, 0, 1, 400, 300},
                        Shot{"fax_400", 40000, 0, 1, 400, 300}, Shot{"fax_25_speed_gray", 2500, 1, 1, 300, 300},
                        Shot{"fax_25_speed", 2500, 1, 0, 300, 300}, Shot{"colour_25", 2500, 0, 1, 0, 0},
                        Shot{"colour_100", 10000, 0, 1, 300, 400}, Shot{"colour_400", 40000, 1, 1, 300, 400}}) {
    SCOPED_TRACE(s.golden);
    // The golden's name also picks the document: a name starting with "fax" gets the fax page and
    // any other name the colour page.
    CZelPageScrollWnd* w = open(std::string(s.golden).rfind("fax", 0) == 0 ? f : c, 128, 96, s);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(matchesGolden(w->Picture(), s.golden));
  }
}

TEST_F(PagePictures, ContinuousView) {
  std::vector<testkit::Page> pages;
  for (uint32_t k = 0; k < 5; ++k) pages.push_back(testkit::textPage({300, 200}, k));
  ZelImgHandle* d = document(pages, 100, 100);
  // At 25 percent a 300 x 200 page shrinks to 75 x 50, so a view 200 high has room for several
  // pages below the first.
  CZelPageScrollWnd* w = open(d, 128, 200, Shot{"", 2500, 0, 1, 0, 0}, true);
  ASSERT_TRUE(w->ContinuousInForce());
  EXPECT_GT(w->NeighboursBelow(), 1);
  EXPECT_TRUE(matchesGolden(w->Picture(), "continuous_25"));
}

TEST_F(PagePictures, ColourManagementMatchesTificc) {
  ASSERT_EQ(ZelCmmLibLoaded(), 1);
  const testkit::Page page = testkit::colourPage(120, 90, 5);
  ZelImgHandle* d = document({page}, 100, 100);
  CZelPageScrollWnd* w = open(d, 200, 150, Shot{"", 10000, 0, 0, 0, 0});
  ZelPageScrollInfo i{};
  i.flags = zelpsi::ColourManagement;
  const std::string source = "/usr/share/color/icc/sRGB.icc", target = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  // The record starts zeroed and at most size - 1 bytes are copied, so the path stays terminated.
  std::strncpy(i.cmm.sourceProfile, source.c_str(), sizeof i.cmm.sourceProfile - 1);
  std::strncpy(i.cmm.destinationProfile, target.c_str(), sizeof i.cmm.destinationProfile - 1);
  i.cmm.intent = 4;
  i.cmm.enabled = 1;
  // The transform has to exist before the record is handed to the window, and it is deleted only
  // after the last pixel is compared.
  ASSERT_EQ(ZelCmmLibCreateTranform(&i.cmm), 0);
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  window->repaint();
  // The page through tificc with the same profiles (intent 0, perceptual).
  const std::string ppm = rootPath("in.ppm"), tif = rootPath("in.tif"), out = rootPath("out.tif"),
                    back = rootPath("out.ppm");
  ASSERT_TRUE(testkit::writePnm(page, ppm, testkit::ColourOrder::BGR));
  ASSERT_TRUE(testkit::runTool({"pnmtotiff", ppm}, tif).ok());
  const testkit::ToolRun run = testkit::runTool({"tificc", "-i" + source, "-o" + target, "-t0", tif, out});
  ASSERT_TRUE(run.ok()) << run.err;
  ASSERT_TRUE(testkit::runTool({"tifftopnm", out}, back).ok());
  testkit::Page expected;
  ASSERT_TRUE(testkit::readPnm(back, expected));
  const RECT r = w->Display()->PageRect();
  // At 100 percent the page must take exactly 120 x 90 pixels, or the comparison below would pair
  // the wrong points.
  ASSERT_EQ(std::pair(r.right - r.left, r.bottom - r.top), std::pair(120, 90));
  size_t differing = 0;
  // Row 0 and column 0 are left out, so 119 x 89 = 10591 pixels are compared.
  for (int y = 1; y < 90; ++y)
    for (int x = 1; x < 120; ++x) {
      const plat::gfx::Rgb got = w->Picture().pixel(r.left + x, r.top + y);
      const uint8_t* want = expected.row(y) + size_t(x) * 3;
      // Adds one for a pixel however many of its channels differ; a single wrong level is enough
      // to fail.
      differing += got.r != want[0] || got.g != want[1] || got.b != want[2];
    }
  EXPECT_EQ(differing, 0u);
  ZelCmmLibDeleteTranform(&i.cmm.transform);
}

class PagePicturesWithoutOutsideLibraries : public PagePictures {
 protected:
  bool outsideLibraries() const override { return false; }
};

TEST_F(PagePicturesWithoutOutsideLibraries, TheDisplayTakesItsOwnRoads) {
  EXPECT_EQ(ZelTnLibLoaded(), 0);
  EXPECT_EQ(ZelCmmLibLoaded(), 0);
  // Speed mode shows the fax page from its file, stretched.
  ZelImgHandle* f = fax();
  CZelPageScrollWnd* w = open(f, 128, 96, Shot{"fax_25_speed_without_tnlib", 2500, 1, 1, 300, 300});
  EXPECT_TRUE(w->Display()->ImageResolution());
  EXPECT_TRUE(matchesGolden(w->Picture(), "fax_25_speed_without_tnlib"));
  // Colour management asked for without the library shows the page as it is.
  ZelImgHandle* c = colour();
  w = open(c, 128, 96, Shot{"colour_100", 10000, 0, 1, 300, 400});
  ZelPageScrollInfo i{};
  i.flags = zelpsi::ColourManagement;
  i.cmm.enabled = 1;
  EXPECT_EQ(ZelCmmLibCreateTranform(&i.cmm), 2104);
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  window->repaint();
  // The same golden as with the libraries present, so a failed transform must not change the
  // picture.
  EXPECT_TRUE(matchesGolden(w->Picture(), "colour_100"));
}

}  // namespace pictures_test
