// Cover sheets: every kind of frame drawn from a template into a one-page fax
// TIFF (compared with small golden pages), the page sizes, the required
// keys, the comment check, pictures, particulars and the date text.
#include <cover_date.h>
#include <cover_render.h>
#include <psf_template.h>
#include <plat/gfx.h>
#include <plat/path.h>
#include <testkit/golden.h>
#include <testkit/tools.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bmp_test.h"
#include "support.h"

namespace {

using sktest::monoBmp;
using sktest::readFaxTiff;
using sktest::SheetKitTest;
using sktest::TiffPage;
using sktest::writeBytes;
using plat::gfx::Rect;

const std::string kFixtures = SHEETKIT_FIXTURES;

// Fields are given by their position, 0 to 11 in the order of the offsets, and the number isn't
// checked. Texts are copied as bare bytes with no zero after them, so a field ends in the blanks
// of the fill below.
CoverFieldRecord record(std::initializer_list<std::pair<int, const char*>> fields) {
  CoverFieldRecord r;
  // Blanks stand for an empty field: coverField() reads an untouched field as an empty text.
  std::memset(&r, ' ', sizeof r);
  char* base = reinterpret_cast<char*>(&r);
  const size_t offsets[12] = {offsetof(CoverFieldRecord, name),        offsetof(CoverFieldRecord, companyname),
                              offsetof(CoverFieldRecord, address),     offsetof(CoverFieldRecord, syozoku),
                              offsetof(CoverFieldRecord, yakusyoku),   offsetof(CoverFieldRecord, naisentel),
                              offsetof(CoverFieldRecord, gaisentel),   offsetof(CoverFieldRecord, naisenfax),
                              offsetof(CoverFieldRecord, gaisenfax),   offsetof(CoverFieldRecord, mailaddress),
                              offsetof(CoverFieldRecord, countryno),   offsetof(CoverFieldRecord, keisyou)};
  // Widths are in characters, in the same order as the offsets; both tables must change together
  // when a field is added or moved.
  const size_t widths[12] = {32, 64, 64, 32, 32, 64, 64, 64, 64, 64, 4, 32};
  for (auto [field, text] : fields) {
    // A text longer than its field is cut by bytes here, so that it can't run into the next field.
    // The cut after a number of characters is left to coverField().
    size_t n = std::min(std::strlen(text), widths[field] * kCoverFieldCharacterBytes);
    std::memcpy(base + offsets[field], text, n);
  }
  return r;
}

// The right column and the bottom row are outside the area, so frames that touch don't count each
// other's ink. The area is clipped to the page, and one wholly outside it counts 0.
int blackIn(const testkit::Page& p, const Rect& r) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, p.height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, p.width); ++x) n += p.black(x, y);
  return n;
}

// Unlike blackIn() this doesn't clip, so the area must lie on the page. That is why tests assert
// the page size before they compare areas.
testkit::Page crop(const testkit::Page& p, const Rect& r) {
  testkit::Page out = testkit::blankPage(r.width(), r.height());
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      if (p.black(r.left + x, r.top + y)) out.setBlack(x, y);
  return out;
}

// Compares an area with golden/<name>.pbm; areas with text let glyph edges
// differ.  NORVALENT_UPDATE_GOLDENS=1 writes it anew.
::testing::AssertionResult matchesGolden(const testkit::Page& page, const Rect& area, const std::string& name,
                                         bool text) {
  testkit::GoldenTolerance tolerance;
  tolerance.glyphEdges = text;
  std::string mismatch = testkit::goldenMismatch(crop(page, area), kFixtures + "/golden/" + name + ".pbm", tolerance);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

// A checksum (FNV-1a) of an area's pixels, for areas drawn without glyphs.
uint64_t checksum(const testkit::Page& page, const Rect& area) {
  testkit::Page c = crop(page, area);
  uint64_t h = 0xcbf29ce484222325ull;
  // The bytes are hashed in order, so the same ink shifted by a single pixel gives another sum; no
  // tolerance is possible here, unlike in matchesGolden().
  for (uint8_t b : c.bits) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

class Cover : public SheetKitTest {
 protected:
  void SetUp() override {
    SheetKitTest::SetUp();
    // Only these files may supply glyphs, whatever the machine has installed; otherwise the text
    // goldens would differ from one machine to the next. A missing font fails here, and the body
    // of the test is then not run.
    ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"}));
  }
  // Renders a template into out.tif; the page when it was written.
  int32_t render(const std::string& psf, const CoverFieldRecord* recipient, const CoverFieldRecord* sender,
                 const char* comment, const char* subject, int32_t fit, testkit::Page* page = nullptr) {
    // Tests of failures look for out.tif afterwards. A file left by an earlier call in the same
    // test would be taken for output of this one.
    std::remove(at("out.tif").c_str());
    // With fit 1 a comment too long for its frame is refused with IMG_ERR_COMMENT; with 0 it is
    // drawn and cut at the frame.
    int32_t r = kit().psfToTiff(psf.c_str(), at("out.tif").c_str(), recipient, sender, comment, subject, &fit);
    // When the rendering fails the caller's page keeps its old content, so a test that goes on to
    // look at the pixels has to assert IMG_OK first.
    if (r == IMG_OK && page) {
      std::vector<TiffPage> pages;
      std::string error;
      // The ASSERT macros need a function that returns nothing, so these checks only record the
      // failure, and the test for an empty list below keeps pages[0] from being read.
      EXPECT_TRUE(readFaxTiff(at("out.tif"), pages, &error)) << error;
      EXPECT_EQ(pages.size(), 1u);
      if (!pages.empty()) *page = pages[0].page;
    }
    return r;
  }
  // A template of the given INI text with a page section and empty counts
  // unless the text sets them.
  std::string psf(const std::string& body, const std::string& counts = "") {
    // The counts come right after [OBJCOUNT] and the body after them, so the body must open with a
    // section line of its own, and counts must end in a line break. Size=0 gives a page of 1728 x
    // 2287.
    std::string text = "[FILEINFO]\nSize=0\n[OBJCOUNT]\n" + counts;
    // A count that is absent would fail the whole rendering, so those the caller didn't name are
    // set to 0. With "Imagect=1\n", for example, only the other four are added.
    for (const char* key : {"Imagect", "Dateselct", "Freeselct", "Linect", "Shapect"})
      if (counts.find(std::string(key) + "=") == std::string::npos) text += std::string(key) + "=0\n";
    // The name is the same at each call, so a second template in one test replaces the first.
    EXPECT_TRUE(testkit::writeFile(at("sheet.psf"), text + body));
    return at("sheet.psf");
  }
  void writeLogo(const std::string& path) {
    testkit::Page logo = testkit::blankPage(64, 32);
    // A frame 4 pixels thick around a checkerboard of 8-pixel cells, black where the column and
    // row numbers of the cell add up to an odd number. The solid frame gives an exact count of ink
    // after stretching, and the uneven inside shows a picture that is mirrored or shifted.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if (x < 4 || x >= 60 || y < 4 || y >= 28 || (x / 8 + y / 8) % 2) logo.setBlack(x, y);
    writeBytes(path, monoBmp(logo));
  }
};

TEST_F(Cover, EveryKindOfFrameIsDrawn) {
  writeLogo(at("logo.bmp"));
  // Script, punctuation and honorific differ between the two records, so that the recipient's and
  // the sender's frames can't be mistaken for each other in the goldens.
  CoverFieldRecord to =
      record({{0, "山田 太郎"}, {1, "Norvalent Office Supplies"}, {8, "+81 3 1234 5678"}, {10, "81"}, {11, "様"}});
  CoverFieldRecord from = record({{0, "Anna Berg"}, {1, "Berg & Daughters"}, {6, "+46 8 555 0100"}, {11, "Ms"}});
  testkit::Page page;
  ASSERT_EQ(render(kFixtures + "/psf/full.psf", &to, &from, "Three pages follow.\r\nCall me on receipt.  ",
                   "Quarterly order", 1, &page),
            IMG_OK);
  // The areas below are cropped without clipping, so a page of another size has to stop the test
  // here.
  ASSERT_EQ(page.width, 1728);
  ASSERT_EQ(page.height, 2287);
  // The date frame changes every day: only its ink is checked.
  EXPECT_GT(blackIn(page, {100, 60, 650, 115}), 100);
  // Small goldens of the frames; glyphs may differ in a few pixels.
  EXPECT_TRUE(matchesGolden(page, {1280, 40, 1640, 240}, "cover_picture", false));
  // Areas with text pass true and let glyph edges differ; the picture and the corner hold no
  // glyphs and are compared strictly.
  EXPECT_TRUE(matchesGolden(page, {500, 255, 1240, 340}, "cover_title", true));
  EXPECT_TRUE(matchesGolden(page, {280, 470, 1220, 530}, "cover_recipient", true));
  EXPECT_TRUE(matchesGolden(page, {280, 790, 820, 980}, "cover_sender", true));
  EXPECT_TRUE(matchesGolden(page, {80, 1100, 720, 1320}, "cover_subject_comment", true));
  EXPECT_TRUE(matchesGolden(page, {1080, 1590, 1260, 1700}, "cover_corner", false));
  // Lines and shapes are drawn without glyphs: the whole area exactly.
  const Rect art[] = {{80, 430, 1648, 450}, {80, 1050, 1648, 1070}, {80, 1580, 1648, 1870}};
  // One sum for each area of art, in the same order.
  const uint64_t sums[] = {0x6104074979c989d9ull, 0x06e0ab4642450c21ull, 0x6950e4f70b9023d9ull};
  for (size_t i = 0; i < 3; ++i) {
    // In update mode the golden files are written anew, but these sums are only printed: the new
    // values have to be copied into the table by hand. Any value other than "1" leaves the
    // comparison on.
    if (const char* u = std::getenv("NORVALENT_UPDATE_GOLDENS"); u && std::strcmp(u, "1") == 0)
      std::printf("checksum %zu: 0x%016llxull\n", i, static_cast<unsigned long long>(checksum(page, art[i])));
    else EXPECT_EQ(checksum(page, art[i]), sums[i]) << i;
  }
  // Nothing outside the frames.
  EXPECT_EQ(blackIn(page, {0, 1900, 1728, 2287}), 0);
  // The sender's honorific is never drawn; the recipient's is.
  EXPECT_EQ(blackIn(page, {300, 980, 1000, 1030}), 0);
  EXPECT_GT(blackIn(page, {1010, 480, 1210, 530}), 0);
}

TEST_F(Cover, OutputOpensInTheTiffTools) {
  CoverFieldRecord from = record({{0, "Anna Berg"}});
  // Recipient, comment and subject are all null here: a sheet is still written when they aren't
  // given.
  ASSERT_EQ(render(kFixtures + "/psf/full.psf", nullptr, &from, nullptr, nullptr, 0), IMG_OK);
  testkit::ToolRun tiffinfo = testkit::runTool({"tiffinfo", "-D", at("out.tif")});
  ASSERT_TRUE(tiffinfo.ok()) << tiffinfo.err;
  // Both streams are joined, so that a complaint is found whichever one the tool prints it to.
  const std::string info = tiffinfo.out + tiffinfo.err;
  EXPECT_NE(info.find("Image Width: 1728 Image Length: 2287"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("CCITT Group 3"), std::string::npos) << info;
  // Without its first letter the word matches both "Error" and "error".
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  // tiffCheck() answers 1 for a file it accepts; this is not one of the IMG_ codes.
  EXPECT_EQ(kit().tiffCheck(at("out.tif").c_str()), 1);
}

TEST_F(Cover, PaperFollowsTheSizeKey) {
  // In these cases the first digit picks the width, 2048 for 1 and 1728 for 0, 2 and 3, and the
  // other four are the length: 12803 becomes 2048 x 2803. "B4" isn't a number and falls back to
  // 1728 x 2287.
  struct Case {
    const char* size;
    int width, height;
  } const cases[] = {
      {"12803", 2048, 2803}, {"22151", 1728, 2151}, {"32738", 1728, 2738}, {"02287", 1728, 2287}, {"B4", 1728, 2287}};
  for (const Case& c : cases) {
    // The template is written directly because psf() fixes the size at 0.
    ASSERT_TRUE(testkit::writeFile(at("size.psf"),
                                   std::string("[FILEINFO]\nSize=") + c.size +
                                       "\n[OBJCOUNT]\nImagect=0\nDateselct=0\nFreeselct=0\nLinect=0\nShapect=0\n"));
    testkit::Page page;
    ASSERT_EQ(render(at("size.psf"), nullptr, nullptr, nullptr, nullptr, 0, &page), IMG_OK) << c.size;
    EXPECT_EQ(page.width, c.width) << c.size;
    EXPECT_EQ(page.height, c.height) << c.size;
  }
}

TEST_F(Cover, MissingRequiredKeysFailTheRendering) {
  // Complete counts, all zero, so that the first case can fail only for its size.
  const std::string counts = "Imagect=0\nDateselct=0\nFreeselct=0\nLinect=0\nShapect=0\n";
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"no Size", "[OBJCOUNT]\n" + counts},
      {"no Linect", "[FILEINFO]\nSize=0\n[OBJCOUNT]\nImagect=0\nDateselct=0\nFreeselct=0\nShapect=0\n"},
      {"empty BMFILE",
       "[FILEINFO]\nSize=0\n[OBJCOUNT]\nImagect=1\nDateselct=0\nFreeselct=0\nLinect=0\nShapect=0\n"
       "[IMAGE]\nTOP0=1\nLEFT0=1\nWIDTH0=1\nHEIGHT0=1\nBMFILE0=\n"},
      {"line without width",
       "[FILEINFO]\nSize=0\n[OBJCOUNT]\nImagect=0\nDateselct=0\nFreeselct=0\nLinect=1\nShapect=0\n"
       "[LINE]\nSX0=1\nSY0=1\nEX0=9\nEY0=9\nSTYLE0=1\n"},
      {"free text without font",
       "[FILEINFO]\nSize=0\n[OBJCOUNT]\nImagect=0\nDateselct=0\nFreeselct=1\nLinect=0\nShapect=0\n"
       "[FREESEL]\nTOP0=1\nLEFT0=1\nWIDTH0=9\nHEIGHT0=9\nTEXT_C0=0\nSTYLE0=0\nFONTSIZE0=9\n"
       "FONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\n"},
      {"era without start",
       "[FILEINFO]\nSize=0\n[OBJCOUNT]\nImagect=0\nDateselct=1\nFreeselct=0\nLinect=0\nShapect=0\n"
       "[DATESEL]\nTOP0=1\nLEFT0=1\nWIDTH0=9\nHEIGHT0=9\nDATESTYLE0=5\nSTYLE0=0\nFONTSIZE0=9\n"
       "FONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\nFONTNAME0=Arial\nDATESTYLE2ST0=/\n"
       "DATESTYLE3ST0=/\nDATESTYLE1FMT0=yy\nDATESTYLE2FMT0=mm\nDATESTYLE3FMT0=dd\n"},
  };
  // Each text lacks something its kind of frame needs, or gives it empty, and the count for that
  // frame is 1 so that the frame is really read. A bad frame fails the whole sheet; it isn't
  // passed over.
  for (const Case& c : cases) {
    ASSERT_TRUE(testkit::writeFile(at("bad.psf"), c.text));
    EXPECT_EQ(render(at("bad.psf"), nullptr, nullptr, nullptr, nullptr, 0), IMG_ERR_READ) << c.name;
    // A refused template must leave no output behind; render() removed the file of the previous
    // case.
    EXPECT_FALSE(plat::path::exists(at("out.tif"))) << c.name;
  }
  // A template that doesn't exist gives the same code as one that lacks a key.
  EXPECT_EQ(render(at("none.psf"), nullptr, nullptr, nullptr, nullptr, 0), IMG_ERR_READ);
  int32_t fit = 0;
  // Empty names have a code of their own. In the next call bad.psf still holds the last faulty
  // text, yet the answer is IMG_ERR_FILE: the name error wins over the read error.
  EXPECT_EQ(kit().psfToTiff("", "x.tif", nullptr, nullptr, nullptr, nullptr, &fit), IMG_ERR_FILE);
  EXPECT_EQ(kit().psfToTiff(at("bad.psf").c_str(), "", nullptr, nullptr, nullptr, nullptr, &fit), IMG_ERR_FILE);
}

TEST_F(Cover, CommentThatDoesNotFitIsRefusedOnlyWhenAsked) {
  // At 36 pixels a line, the spacing the free text test checks for size 24, the 108 rows hold
  // three lines: two lines fit, and six would need 216.
  const std::string sheet =
      psf("[COMMENT]\nTOP0=100\nLEFT0=100\nWIDTH0=800\nHEIGHT0=108\nSTYLE0=0\nFONTNAME0=Arial\nFONTSIZE0=24\n");
  const char* sixLines = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix";
  const char* twoLines = "one\r\ntwo";
  EXPECT_EQ(render(sheet, nullptr, nullptr, sixLines, nullptr, 1), IMG_ERR_COMMENT);
  // The refusal leaves no file, as with a template that can't be read.
  EXPECT_FALSE(plat::path::exists(at("out.tif")));
  // cmmtChk() gives the same answer as a rendering with fit 1, but needs no output name.
  EXPECT_EQ(kit().cmmtChk(sheet.c_str(), sixLines), IMG_ERR_COMMENT);
  EXPECT_EQ(kit().cmmtChk(sheet.c_str(), twoLines), IMG_OK);
  EXPECT_EQ(kit().cmmtChk(sheet.c_str(), std::string(300, 'w').c_str()), IMG_ERR_COMMENT);  // broken into lines
  EXPECT_EQ(kit().cmmtChk("", twoLines), IMG_ERR_FILE);

  testkit::Page page;
  // The same six lines with fit 0: the sheet is written and the surplus lines are lost. The frame
  // ends at row 208, its top of 100 plus 108.
  ASSERT_EQ(render(sheet, nullptr, nullptr, sixLines, nullptr, 0, &page), IMG_OK);
  EXPECT_GT(blackIn(page, {100, 100, 900, 208}), 0);
  EXPECT_EQ(blackIn(page, {0, 208, 1728, 2287}), 0);  // cut at the frame
  // With fit 1 a comment that fits is drawn as usual, so the flag alone refuses nothing.
  ASSERT_EQ(render(sheet, nullptr, nullptr, twoLines, nullptr, 1, &page), IMG_OK);
  EXPECT_GT(blackIn(page, {100, 100, 900, 208}), 0);
}

TEST_F(Cover, PicturesAreFoundInTheInstallFolderOrSkipped) {
  // The template names the picture with a backslash, while the test stores it under a path with a
  // slash, so the separator has to be converted for the picture to be found.
  const std::string sheet =
      psf("[IMAGE]\nTOP0=100\nLEFT0=100\nWIDTH0=128\nHEIGHT0=64\nBMFILE0=pictures\\logo.bmp\n", "Imagect=1\n");
  testkit::Page page;
  // A picture that can't be found leaves its frame blank and the rendering succeeds, whereas an
  // empty BMFILE key fails it.
  ASSERT_EQ(render(sheet, nullptr, nullptr, nullptr, nullptr, 0, &page), IMG_OK);  // nowhere: skipped
  EXPECT_EQ(blackIn(page, {0, 0, 1728, 2287}), 0);

  // Only in the install folder, which the sender keeps at start-up.
  ASSERT_TRUE(plat::path::ensureFolder(at("program/pictures")));
  writeLogo(at("program/pictures/logo.bmp"));
  // The order matters: the install folder is taken from the current folder, so the test steps into
  // it, has it recorded, and steps back out. Without the step back the picture could be found
  // through the current folder, and the recorded one would go untested.
  ASSERT_EQ(::chdir(at("program").c_str()), 0);
  // Called for what it stores; the result isn't used.
  kit().getInstallDirectory();
  ASSERT_EQ(::chdir(root().c_str()), 0);
  ASSERT_EQ(render(sheet, nullptr, nullptr, nullptr, nullptr, 0, &page), IMG_OK);
  // The 64 x 32 picture stretched to 128 x 64: its frame is black all round.
  EXPECT_EQ(blackIn(page, {100, 100, 228, 108}), 128 * 8);
  // All ink of the page less the ink inside the frame leaves 0, so nothing is drawn outside it.
  EXPECT_EQ(blackIn(page, {0, 0, 1728, 2287}) - blackIn(page, {100, 100, 228, 164}), 0);
}

TEST_F(Cover, RoundedCornersFollowTheirFormula) {
  // Left 100, top 200, width 300 and height 100 give the rectangle 100, 200, 400, 300 drawn below.
  const std::string sheet =
      psf("[SHAPE]\nTOP0=200\nLEFT0=100\nWIDTH0=300\nHEIGHT0=100\nSTYLE0=4\nLWIDTH0=1\n"
          "LSTYLE0=1\nFSTYLE0=1\n",
          "Shapect=1\n");
  testkit::Page page;
  ASSERT_EQ(render(sheet, nullptr, nullptr, nullptr, nullptr, 0, &page), IMG_OK);
  using namespace plat::gfx;
  // The expected page is drawn with the same graphics library, so this test fixes the rectangle
  // and the corner size of 40 x 30 passed to it, not the shape of the arc.
  Surface expected = Surface::create(1728, 2287, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(expected);
  // A hollow brush leaves the inside unpainted; a filled shape would differ in every inner pixel.
  dc.setBrush(Brush::hollow());
  dc.roundRect(Rect{100, 200, 400, 300}, 40, 30);
  testkit::Page want = testkit::blankPage(1728, 2287);
  for (int y = 0; y < 2287; ++y) std::memcpy(want.row(y), expected.row(y), want.rowBytes());
  // The whole page is compared, so a stray pixel far from the shape fails too.
  EXPECT_TRUE(page.samePixels(want));
}

TEST_F(Cover, ParticularsAreDrawnWhenGivenAndShown) {
  // The number at the end of a key is the field's position in record(), so TOP10 places the
  // country number. Particulars have no count in [OBJCOUNT], and these frames name no font, which
  // free text isn't allowed to leave out.
  const std::string frames =
      "TOP0=100\nLEFT0=100\nWIDTH0=600\nHEIGHT0=50\nSTYLE0=0\nFONTSIZE0=24\n"
      "TOP1=-1\nLEFT1=100\nWIDTH1=600\nHEIGHT1=50\nSTYLE1=0\nFONTSIZE1=24\n"
      "TOP10=200\nLEFT10=100\nWIDTH10=600\nHEIGHT10=50\nSTYLE10=0\nFONTSIZE10=24\n"
      "TOP2=300\nLEFT2=100\nWIDTH2=600\nHEIGHT2=50\nSTYLE2=7\nFONTSIZE2=24\n";
  const std::string sheet = psf("[S_SEL]\n" + frames);
  CoverFieldRecord to = record({{0, "Name"}, {1, "Hidden by its frame"}, {10, "-1"}, {2, "Unknown style"}});
  testkit::Page page;
  ASSERT_EQ(render(sheet, &to, nullptr, nullptr, nullptr, 0, &page), IMG_OK);
  EXPECT_GT(blackIn(page, {100, 100, 700, 150}), 0);
  EXPECT_EQ(blackIn(page, {0, 150, 1728, 2287}), 0);  // "-1", a negative TOP and style 7 draw nothing
  // The same frame with a real country number is drawn, which shows that it was the "-1" that kept
  // it blank above.
  to = record({{0, "Name"}, {10, "46"}});
  ASSERT_EQ(render(sheet, &to, nullptr, nullptr, nullptr, 0, &page), IMG_OK);
  EXPECT_GT(blackIn(page, {100, 200, 700, 250}), 0);
  // [S_SEL] is filled from the recipient only: the same record passed as the sender leaves the
  // sheet empty.
  ASSERT_EQ(render(sheet, nullptr, &to, nullptr, nullptr, 0, &page), IMG_OK);  // no recipient record
  EXPECT_EQ(blackIn(page, {0, 0, 1728, 2287}), 0);
}

// A field holds its width in characters of any script; its text ends at
// its first zero byte or after its width.
TEST(CoverParticulars, FieldsHoldTheirWidthInCharacters) {
  // Both texts have exactly 32 characters, the width of their fields, but 96 and 128 bytes. The
  // second comes back whole only if a field has room for four bytes a character.
  std::string cjk32, emoji32;
  for (int i = 0; i < 8; ++i) cjk32 += "株式会社";
  for (int i = 0; i < 32; ++i) emoji32 += "\xF0\x9F\x98\x80";
  // 41 characters in 52 bytes, which fit the field's bytes, so record() copies them all and
  // coverField() has to cut. It must count characters: the first 32 end with the F of the last
  // word, while 32 bytes would end sooner.
  const std::string latin41 = "Zoë Ünïcødé Ærøskøbing-Ålesund Fjørdstrøm";
  CoverFieldRecord r = record({{0, cjk32.c_str()}, {4, latin41.c_str()}, {11, emoji32.c_str()}, {10, "81"}});
  // Written past record() because strlen() would stop at the zero. What follows the zero must not
  // come back.
  std::memcpy(r.syozoku, "Sales\0junk", 10);
  EXPECT_EQ(sheetkit::coverField(r, 0), cjk32);
  EXPECT_EQ(sheetkit::coverField(r, 4), "Zoë Ünïcødé Ærøskøbing-Ålesund F");
  EXPECT_EQ(sheetkit::coverField(r, 11), emoji32);
  EXPECT_EQ(sheetkit::coverField(r, 3), "Sales");
  EXPECT_EQ(sheetkit::coverField(r, 10), "81");
  EXPECT_EQ(sheetkit::coverField(r, 1), "");
}

TEST_F(Cover, FreeTextLinesComeFromTheirKeys) {
  const std::string item =
      "TOP1=100\nLEFT1=100\nWIDTH1=600\nHEIGHT1=40\nTEXT_C1=2\nSTYLE1=0\nFONTNAME1=Arial\nFONTSIZE1=24\n"
      "FONTITALIC1=0\nFONTBOLD1=0\nFONTUNDER1=0\nFONTST1=0\nTEXT10=first\nTEXT11=second\nTEXT12=never\n"
      "TOP0=400\nLEFT0=100\nWIDTH0=600\nHEIGHT0=40\nTEXT_C0=0\nSTYLE0=0\nFONTNAME0=Arial\nFONTSIZE0=24\n"
      "FONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\nTEXT00=not drawn\n";
  testkit::Page page;
  ASSERT_EQ(render(psf("[FREESEL]\n" + item, "Freeselct=2\n"), nullptr, nullptr, nullptr, nullptr, 0, &page), IMG_OK);
  // Lines one cell (36 pixels) apart.
  EXPECT_GT(blackIn(page, {100, 100, 760, 136}), 0);
  // The second line begins at row 136, the top of 100 plus one cell of 36.
  EXPECT_GT(blackIn(page, {100, 136, 760, 172}), 0);
  // Neither the third line nor frame 0, whose top is row 400, leaves any ink.
  EXPECT_EQ(blackIn(page, {0, 172, 1728, 2287}), 0);
}

// A text longer than the reader's room ends at a whole character, with no
// zero bytes after it that would be drawn as a character of their own.
TEST_F(Cover, ALongTextIsCutAtAWholeCharacter) {
  // 257 bytes of one-byte characters, then two characters of three bytes. The first of these would
  // end at byte 260, past the reader's room, so it has to go as a whole.
  const std::string line = std::string(257, 'y') + "\xE6\x97\xA5\xE6\x9C\xAC";
  ASSERT_TRUE(testkit::writeFile(at("long.psf"), "[FREESEL]\nTEXT00=" + line + "\nTEXT01=short\n"));
  const sheetkit::PsfTemplate t(at("long.psf"));
  EXPECT_EQ(t.text("FREESEL", "TEXT00"), std::string(257, 'y'));
  // The next key still reads right, so the rest of the long line isn't taken for a line of its
  // own.
  EXPECT_EQ(t.text("FREESEL", "TEXT01"), "short");
}

TEST(CoverDate, TextsFollowStyleAndFormats) {
  // tm counts years from 1900 and months from 0; the fields that aren't set stay 0.
  auto on = [](int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = m - 1, t.tm_mday = d;
    return t;
  };
  // The year is counted from the start of the era, whose first year is 1: 2001 - 1989 + 1 = 13.
  // This style puts a blank after each part, even before the empty last separator, hence the blank
  // at the end.
  sheetkit::DateStyle era{5, {"H", "/", "/", ""}, {"yy", "mm", "d"}, "1989/01/08"};
  EXPECT_EQ(sheetkit::dateText(era, on(2001, 10, 30)), "H 13 / 10 / 30 ");
  sheetkit::DateStyle parts{31, {"", "/", "/", ""}, {"yyyy", "mm", "dd"}, ""};
  EXPECT_EQ(sheetkit::dateText(parts, on(2001, 10, 5)), "2001/10/05");
  // Outside the era style "yy" is the last two digits of the year, with its zero: 2001 gives 01.
  parts.formats[0] = "yy";
  EXPECT_EQ(sheetkit::dateText(parts, on(2001, 10, 5)), "01/10/05");
  parts.formats[0] = "yyyy", parts.formats[2] = "d";
  EXPECT_EQ(sheetkit::dateText(parts, on(2001, 10, 5)), "2001/10/5");
  // An unknown format such as "x" draws nothing, but the separator before it stays, so the text
  // ends in a point.
  sheetkit::DateStyle dayFirst{32, {"", ".", ".", ""}, {"dd", "mm", "x"}, ""};
  EXPECT_EQ(sheetkit::dateText(dayFirst, on(2001, 3, 7)), "07.03.");
  // The fourth separator follows the last part, and a single "m" gives the month without a leading
  // zero.
  sheetkit::DateStyle calendar{25, {"", "-", "-", "."}, {"yyyy", "m", "dd"}, ""};
  EXPECT_EQ(sheetkit::dateText(calendar, on(2024, 2, 9)), "2024-2-09.");
}

TEST(CoverDate, EveryShippedFormatReadsRight) {
  std::tm day{};
  // Month 11 is December. A day of one digit tells "d" from "dd".
  day.tm_year = 2026 - 1900, day.tm_mon = 11, day.tm_mday = 7;
  // The fax database's date formats as a sheet carries them, the separators
  // with their blanks and without (a sheet file may trim them).
  const struct {
    sheetkit::DateStyle style;
    const char* text;
  } cases[] = {
      {{2, {"令和", "年", "月", "日"}, {"yy", "m", "d"}, "2019-05-01"}, "令和 8 年 12 月 7 日"},
      {{21, {"", "年", "月", "日"}, {"yyyy", "m", "d"}, ""}, "2026年12月7日"},
      {{22, {"", "/", "/", ""}, {"yyyy", "mm", "dd"}, ""}, "2026/12/07"},
      {{23, {"", " ", ", ", ""}, {"mmmm", "d", "yyyy"}, ""}, "December 7, 2026"},
      {{23, {"", "", ",", ""}, {"mmmm", "d", "yyyy"}, ""}, "December 7, 2026"},
      {{24, {"", " ", " ", ""}, {"d", "mmmm", "yyyy"}, ""}, "7 December 2026"},
      {{24, {"", "", "", ""}, {"d", "mmmm", "yyyy"}, ""}, "7 December 2026"},
  };
  // The era of the first case starts in 2019, so 2026 is year 8, and its start date is written
  // with hyphens where the test above uses slashes. Styles 23 and 24 appear twice: blanks around a
  // month's name are put back when the separators lost them, and not doubled when they kept them.
  for (const auto& c : cases) EXPECT_EQ(sheetkit::dateText(c.style, day), c.text) << c.style.style;
}

}  // namespace
