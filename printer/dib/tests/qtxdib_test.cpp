// The bitmap conversion on real files: inputs made by ImageMagick, outputs
// read back by ImageMagick, with the boxes of failing steps and the files
// that must stay as they were; and the spooler document the library starts.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <qtxdib/qtxdib.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <testkit/spool_fixture.h>

namespace {

class DibTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    testkit::qtApp();
    source_ = testkit::colourPage(64, 48, 11, testkit::ColourOrder::RGB);
    ASSERT_TRUE(testkit::writePnm(source_, rootPath("source.ppm")));
  }
  // The source picture as a file made by ImageMagick (`type` e.g. "BMP3:x.bmp").
  std::string make(const std::string& target, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{"/usr/bin/convert", rootPath("source.ppm")};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto colon = target.find(':');
    const std::string path = rootPath(colon == std::string::npos ? target : target.substr(colon + 1));
    argv.push_back(colon == std::string::npos ? path : target.substr(0, colon + 1) + path);
    EXPECT_TRUE(testkit::runTool(argv).ok()) << target;
    return path;
  }
  // A file as ImageMagick reads it, as RGB.
  static testkit::Page read(const std::string& file) {
    testkit::Page p;
    const std::string ppm = file + ".ppm";
    EXPECT_TRUE(testkit::runTool({"/usr/bin/convert", file, "-depth", "8", "-type", "TrueColor", "ppm:" + ppm}).ok());
    EXPECT_TRUE(testkit::readPnm(ppm, p) && p.bitsPerPixel == 24);
    return p;
  }
  static std::string identify(const std::string& file, const char* format) {
    return testkit::runTool({"/usr/bin/identify", "-format", format, file}).out;
  }
  // The source cut at (col, row, w, h) and scaled to sw x sh by nearest pixel.
  testkit::Page expected(int col, int row, int w, int h, int sw, int sh) const {
    testkit::Page p = testkit::blankPage(sw, sh, 24);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        std::memcpy(p.row(y) + 3 * x, source_.row(row + y * h / sh) + 3 * (col + x * w / sw), 3);
    return p;
  }
  static int maxDifference(const testkit::Page& a, const testkit::Page& b) {
    if (a.width != b.width || a.height != b.height) return 1000;
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
      for (size_t i = 0; i < a.rowBytes(); ++i) worst = std::max(worst, std::abs(int(a.row(y)[i]) - b.row(y)[i]));
    return worst;
  }
  static ConvBitmapRecord record(int16_t x, int16_t y, int16_t w, int16_t h, int16_t tc, int16_t tr, int16_t tw,
                                 int16_t th, std::array<int32_t, 4> clip = {-32768, -32768, 32767, 32767}) {
    return ConvBitmapRecord{0, x, y, w, h, tc, tr, tw, th, 0, {clip[0], clip[1], clip[2], clip[3]}};
  }
  testkit::Page source_;
};

TEST_F(DibTest, CutScaledAndClippedColourKeepsItsPixels) {
  struct Case {
    const char* name;
    ConvBitmapRecord r;
    int col, row, w, h;  // the expected cut-out of the source and its size
    int sw, sh;
  } cases[] = {
      // Trim size equal to the size: no scaling.
      {"cut", record(100, 200, 40, 30, 10, 5, 40, 30), 10, 5, 40, 30, 40, 30},
      {"scaled", record(100, 200, 20, 60, 10, 5, 40, 30), 10, 5, 40, 30, 20, 60},
      // The clip leaves the lower right 20 x 20 of the 40 x 30 area.
      {"clipped", record(100, 200, 40, 30, 10, 5, 40, 30, {120, 210, 1000, 1000}), 30, 15, 20, 20, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = make("BMP3:in.bmp");
    plat::ui::script::Script noBoxes;
    ConvBitmapRecord r = c.r;
    ASSERT_EQ(LEAD_ConvBitmap3232(file.c_str(), &r, kDibFormatPng, 24, 0), kDibSuccess);
    EXPECT_TRUE(noBoxes.asked().empty());
    EXPECT_EQ(identify(file, "%m"), "PNG");
    testkit::Page want = expected(c.col, c.row, c.w, c.h, c.sw, c.sh);
    if (c.sw != c.w) {
      // Scaling: the cut-out is taken first, then scaled.
      testkit::Page cut = expected(c.col, c.row, c.w, c.h, c.w, c.h);
      for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x) std::memcpy(want.row(y) + 3 * x, cut.row(y * c.h / c.sh) + 3 * (x * c.w / c.sw), 3);
    }
    EXPECT_EQ(maxDifference(read(file), want), 0);
  }
}

TEST_F(DibTest, LowDepthsBecomeGreyOrBilevel) {
  struct Case {
    const char* input;
    std::vector<std::string> options;
    int16_t format, depth;
    const char* wantFormat;
  } cases[] = {
      {"in.jpg", {}, kDibFormatJpeg444, 8, "JPEG"},
      {"BMP3:in.bmp", {}, kDibFormatBmp, 1, "BMP3"},    // grey before the cut-out, then one bit
      {"BMP3:mono.bmp", {"-type", "Bilevel"}, kDibFormatPng, 8, "PNG"},  // a one-bit file made grey after it
      {"BMP3:deep.bmp", {}, kDibFormatPng, 24, "PNG"},  // 24 or more: never grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string file = make(c.input, c.options);
    ConvBitmapRecord r = record(0, 0, 32, 24, 8, 8, 32, 24);
    ASSERT_EQ(LEAD_ConvBitmap3232(file.c_str(), &r, c.format, c.depth, 2), kDibSuccess);
    EXPECT_EQ(identify(file, "%m %w %h"), std::string(c.wantFormat) + " 32 24");
    if (c.depth == 1) {
      EXPECT_EQ(identify(file, "%z"), "1");
    }
    const testkit::Page got = read(file);
    bool grey = true;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        const uint8_t* p = got.row(y) + 3 * x;
        grey &= p[0] == p[1] && p[1] == p[2];
        if (c.depth == 1) {
          EXPECT_TRUE(p[0] == 0 || p[0] == 255) << x << "," << y;
        }
      }
    EXPECT_EQ(grey, c.depth < 24) << identify(file, "%[type]");
    if (c.depth == 8 && c.options.empty()) {
      // Luminance of the cut-out, within the JPEG's error.
      const testkit::Page want = expected(8, 8, 32, 24, 32, 24);
      int worst = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
          const uint8_t* s = want.row(y) + 3 * x;
          const double lum = 0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2];
          worst = std::max(worst, int(std::lround(std::abs(lum - got.row(y)[3 * x]))));
        }
      EXPECT_LE(worst, 24);
    }
  }
}

TEST_F(DibTest, FailingStepsShowTheirBoxesAndKeepTheFile) {
  const std::string bmp = make("BMP3:in.bmp");
  const std::string original = testkit::readFile(bmp);
  {
    SCOPED_TRACE("area outside the clip");
    plat::ui::script::Script s;
    s.messageBox(1, "IsRectEmpty");
    ConvBitmapRecord r = record(0, 0, 40, 30, 0, 0, 40, 30, {50, 50, 100, 100});
    EXPECT_EQ(LEAD_ConvBitmap3232(bmp.c_str(), &r, kDibFormatPng, 24, 0), kDibSuccess);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, "QTXDIB32");
    EXPECT_EQ(testkit::readFile(bmp), original);
  }
  {
    SCOPED_TRACE("unknown format code");
    plat::ui::script::Script s;
    s.messageBox(1, std::to_string(kDibBadFormatCode));
    ConvBitmapRecord r = record(0, 0, 40, 30, 0, 0, 40, 30);
    EXPECT_EQ(LEAD_ConvBitmap3232(bmp.c_str(), &r, 99, 24, 0), kDibBadFormatCode);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, "L_SaveBitmap");
    EXPECT_EQ(s.asked()[0].style, plat::ui::mb::IconError);
    EXPECT_EQ(testkit::readFile(bmp), original);
  }
  {
    SCOPED_TRACE("a cut-out beyond the bitmap: reported, and the conversion goes on");
    const std::string file = make("BMP3:wide.bmp");
    plat::ui::script::Script s;
    s.messageBox(1, std::to_string(kDibBadParameter));
    ConvBitmapRecord r = record(0, 0, 64, 48, 40, 0, 64, 48);
    EXPECT_EQ(LEAD_ConvBitmap3232(file.c_str(), &r, kDibFormatPng, 24, 0), kDibSuccess);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, "L_TrimBitmap");
    EXPECT_EQ(maxDifference(read(file), source_), 0);
  }
  // A file that does not load is never saved over.
  struct Bad {
    const char* name;
    const char* content;  // null: no file
    int32_t result;
  } bad[] = {{"missing.bmp", nullptr, kDibFileNotFound}, {"notes.bmp", "not a picture at all\n", kDibFileFormat}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    const std::string file = rootPath(b.name);
    if (b.content) {
      ASSERT_TRUE(testkit::writeFile(file, b.content));
    }
    plat::ui::script::Script s;
    s.messageBox(1, std::to_string(b.result));
    ConvBitmapRecord r = record(0, 0, 40, 30, 0, 0, 40, 30);
    EXPECT_EQ(LEAD_ConvBitmap3232(file.c_str(), &r, kDibFormatBmp, 24, 0), b.result);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, "L_LoadBitmap");
    if (b.content) {
      EXPECT_EQ(testkit::readFile(file), b.content);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
}

class DibSpoolTest : public spooltest::SpoolTest {};

TEST_F(DibSpoolTest, StartsADocumentOnTheOpenPrinter) {
  addDriver();
  const std::string port = addPrinter("Dib Printer");
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Dib Printer", h), 0u);
  EXPECT_EQ(HOOK_StartDocPrinter(nullptr, "doc", nullptr, "RAW"), 0u);
  const uint32_t job = HOOK_StartDocPrinter(h, "older driver page", nullptr, "RAW");
  ASSERT_NE(job, 0u);
  ASSERT_EQ(plat::spool::startPagePrinter(h), 0u);
  const std::string bytes = "page bytes\n";
  uint32_t written = 0;
  ASSERT_EQ(plat::spool::writePrinter(h, bytes.data(), uint32_t(bytes.size()), &written), 0u);
  ASSERT_EQ(plat::spool::endPagePrinter(h), 0u);
  ASSERT_EQ(plat::spool::endDocPrinter(h), 0u);
  EXPECT_NE(waitForJob(h, job) & plat::spool::kJobPrinted, 0u);
  plat::spool::JobInfo info;
  ASSERT_EQ(plat::spool::getJob(h, job, info), 0u);
  EXPECT_EQ(info.document, "older driver page");
  EXPECT_EQ(testkit::readFile(port), bytes);
  plat::spool::closePrinter(h);
}

}  // namespace
