// FxPages against an independent TIFF implementation: files libtiff writes
// are read here, and files written here open in libtiff and its tools
// without a warning and decode to the pixels that were coded.
#include <testkit/pages.h>
#include <testkit/tools.h>

#include "fxpages_test_util.h"
#include <libtiff_files.h>
#include <testkit/tiff_builder.h>

namespace {

using fxtest::Handle;
using reference::LibtiffSpec;

// The second argument of textPage differs for each page, 11, 12 and 13 for three pages, so a
// reader or writer that mixes pages up can be caught when strips or pixels are compared.
std::vector<testkit::Page> samplePages(int n, int height = 480) {
  std::vector<testkit::Page> pages;
  for (int i = 0; i < n; ++i) pages.push_back(testkit::textPage({1728, height}, uint32_t(11 + i)));
  return pages;
}

class InteropTest : public testkit::SuiteRootTest {};

TEST_F(InteropTest, ReadsFilesOfAnIndependentWriter) {
  // The spec values run in the order byte order, compression, coding options, fill order, rows per
  // strip, then resolutions and texts. A row count of 0 makes the whole page one strip. With 480
  // rows, 64 rows a strip give 8 strips with the last half full, 100 give 5 and 32 give 15, so
  // short last strips are covered too.
  struct Case {
    const char* what;
    LibtiffSpec spec;
  } cases[] = {
      {"MH, II, one strip", {false, 3, 0, 1, 0}},
      {"MH with fill bits, MM, LSB first, strips", {true, 3, 4, 2, 64}},
      {"MR, II, LSB first, strips", {false, 3, 5, 2, 100}},
      {"MMR, MM", {true, 4, 0, 1, 0}},
      {"MMR, II, LSB first, strips", {false, 4, 0, 2, 32}},
      {"uncompressed, MM, strips", {true, 1, 0, 1, 50}},
      {"TIFF-FX style MMR at 400 dpi with texts", {false, 4, 0, 1, 0, 400, 400, true}},
  };
  auto pages = samplePages(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the same file name. The handle is destroyed at the end of each pass, so the
    // file is closed before libtiff writes the next one over it.
    std::string path = rootPath("libtiff.tif");
    ASSERT_TRUE(reference::writeWithLibtiff(path, pages, c.spec));
    // The expected bytes are indexed by page, then by strip, and are still coded. Comparing them
    // shows that strips come through unchanged, without any decoder taking part.
    auto expected = reference::stripsByLibtiff(path);
    ASSERT_EQ(expected.size(), 3u);

    Handle h(fxtest::openRead(path));
    ASSERT_TRUE(h.get());
    uint16_t count = 0;
    ASSERT_EQ(TIFGetTotalPage(h, &count), TIF_OK);
    ASSERT_EQ(count, 3);
    for (uint16_t p = 0; p < count; ++p) {
      TIFPAGEATTR a;
      ASSERT_EQ(TIFGetPageAttr(h, p, &a), TIF_OK);
      // The unary plus makes a value of the field. EXPECT_EQ takes its arguments by reference,
      // which a packed field does not allow, and a small integer is promoted so that a failure
      // prints a number.
      EXPECT_EQ(+a.width, 1728u);
      EXPECT_EQ(+a.length, 480u);
      EXPECT_EQ(+a.xResolution, c.spec.xResolution);
      EXPECT_EQ(+a.yResolution, c.spec.yResolution);
      EXPECT_EQ(+a.compression, c.spec.compression);
      EXPECT_EQ(+a.codingOptions, c.spec.options);
      EXPECT_EQ(+a.fillOrder, c.spec.fillOrder);
      EXPECT_EQ(+a.photometric, 0);
      EXPECT_EQ(size_t(a.strips), expected[p].size());
      EXPECT_EQ(fxtest::readPageStrips(h, p), expected[p]);
      // The same bytes through a small buffer, strip after strip.
      ASSERT_EQ(TIFPageSeek(h, p), TIF_OK);
      // Nothing seeks between strips. The call that delivers 0 bytes ends one strip, and the next
      // TIF_PHASE_START is expected to begin the following one. The page seek above is needed
      // because readPageStrips has already gone through to the last strip.
      for (const std::string& strip : expected[p]) EXPECT_EQ(fxtest::readStripInPieces(h, 1000), strip);
    }
    if (c.spec.texts) {
      // TIFGetField is given no buffer size, so a text tag needs a buffer of TIF_TEXT_ROOM bytes.
      char text[TIF_TEXT_ROOM];
      EXPECT_EQ(TIFGetField(h, 270, text), TIF_OK);
      EXPECT_STREQ(text, "TIFF-FX image");
    }
  }
}

TEST_F(InteropTest, ReadsTiffFxProfilePagesWithTheirOwnTags) {
  // A TIFF-FX page as a fax machine's writer lays it out: the profile tags
  // (BYTE and LONG values this library does not convert) beside the strip.
  testkit::Page page = testkit::textPage({1728, 300}, 3);
  LibtiffSpec mmr;
  mmr.compression = 4;
  std::string strip = reference::codeWithLibtiff(page, mmr, rootPath("scratch.tif"));
  ASSERT_FALSE(strip.empty());
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    testkit::TiffBuilder b(big);
    // Values shorter than four bytes sit at the start of an entry's value field, so the number
    // passed to raw depends on the byte order. A BYTE 3 is 0x03000000 in an MM file and 3 in an II
    // file; the text 1998 is the bytes 31 39 39 38 in both.
    b.faxPage(1728, 300, strip, 4)
        .raw(401, 4, 1, 1)                                 // ProfileType
        .raw(402, 1, 1, big ? 0x03000000u : 3u)            // FaxProfile, a BYTE
        .raw(403, 4, 1, 4)                                 // CodingMethods
        .raw(404, 1, 4, big ? 0x31393938u : 0x38393931u);  // VersionYear "1998"
    ASSERT_TRUE(testkit::writeFile(rootPath("fx.tif"), b.build()));
    Handle r(fxtest::openRead(rootPath("fx.tif")));
    ASSERT_TRUE(r.get());
    TIFPAGEATTR a;
    ASSERT_EQ(TIFGetPageAttr(r, 0, &a), TIF_OK);
    EXPECT_EQ(+a.compression, 4);
    EXPECT_EQ(+a.yResolution, 196);
    uint32_t v = 0;
    EXPECT_EQ(TIFGetField(r, 403, &v), TIF_OK);
    EXPECT_EQ(v, 4u);
    // A BYTE entry is refused with a code, while the LONG entry 403 above is delivered. Neither
    // may keep the page from being read.
    EXPECT_EQ(TIFGetField(r, 402, &v), TIF_ERR_TAG);
    EXPECT_EQ(fxtest::readPageStrips(r, 0), std::vector<std::string>{strip});
  }
}

struct Coding {
  const char* name;
  uint16_t compression;
  uint32_t options;
};
// MH and MR share compression 3 and differ only in T4Options: 4 asks for fill bits alone, 5 adds
// bit 0 for two-dimensional coding. MMR has its own compression and no option bits.
constexpr Coding kMH{"MH", 3, 4}, kMR{"MR", 3, 5}, kMMR{"MMR", 4, 0};

// Codes the pages with libtiff, one coding a page, and writes them with
// FxPages as one document.
void writeDocument(const std::string& path, const std::vector<testkit::Page>& pages, const std::vector<Coding>& codings,
                   uint16_t kind, uint16_t order, const std::string& scratch, bool piecewise, uint16_t fill) {
  // A failed ASSERT returns from this function only, so the caller goes on. The handle's
  // destructor still closes the file then.
  Handle h(fxtest::openWrite(path, kind, order));
  ASSERT_TRUE(h.get());
  for (size_t i = 0; i < pages.size(); ++i) {
    const Coding& c = codings[i % codings.size()];
    LibtiffSpec spec;
    spec.compression = c.compression;
    spec.options = c.options;
    spec.fillOrder = fill;
    // The spec that codes the page also supplies the tags set below. If the two differed, libtiff
    // would decode the strip by the wrong rules.
    std::string data = reference::codeWithLibtiff(pages[i], spec, scratch);
    ASSERT_FALSE(data.empty());
    uint32_t width = uint32_t(pages[i].width), length = uint32_t(pages[i].height);
    uint16_t bits = 1, photometric = 0;
    uint32_t xres[2] = {204, 1}, yres[2] = {196, 1};
    // The head moves on from page to page with its values, so whatever varies between pages, such
    // as compression and options, has to be set again before each write.
    ASSERT_EQ(TIFSetField(h, 256, &width), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 257, &length), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 259, &c.compression), TIF_OK);
    // The options go to T6Options (293) for compression 4 and to T4Options (292) otherwise.
    ASSERT_EQ(TIFSetField(h, c.compression == 4 ? 293 : 292, &c.options), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 262, &photometric), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 266, &fill), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 282, xres), TIF_OK);
    ASSERT_EQ(TIFSetField(h, 283, yres), TIF_OK);
    // TIFSetField gives TIF_ERR_TAG for a tag the write kind does not take, so these three are set
    // only for kinds other than TIF_KIND_FAX.
    if (kind != TIF_KIND_FAX) {
      ASSERT_EQ(TIFSetField(h, 258, &bits), TIF_OK);
      ASSERT_EQ(TIFSetField(h, 270, "TIFF-FX image"), TIF_OK);
      ASSERT_EQ(TIFSetField(h, 305, "Norvalent"), TIF_OK);
    }
    if (piecewise) {
      // An odd size leaves the larger part for the end phase: 7 bytes go as 3 and 4. The data must
      // have at least 2 bytes, since the start phase refuses an empty piece.
      uint32_t half = uint32_t(data.size() / 2);
      ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, data.data(), half), TIF_OK);
      ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_END, data.data() + half, uint32_t(data.size()) - half), TIF_OK);
    } else {
      ASSERT_EQ(TIFWriteRaw(h, data.data(), uint32_t(data.size())), TIF_OK);
    }
  }
  uint16_t count = 0;
  // Closing here rather than in the destructor lets the result and the page count be checked.
  ASSERT_EQ(h.close(nullptr, &count), TIF_OK);
  ASSERT_EQ(count, pages.size());
}

void expectCleanInLibtiffAndItsTools(const std::string& path, const std::vector<testkit::Page>& pages,
                                     const std::string& copy) {
  {
    // Messages are collected only while this object lives, so it has to surround the libtiff
    // calls. The tools run as separate processes and are judged by their stderr instead.
    reference::LibtiffMessages messages;
    ASSERT_EQ(reference::pagesByLibtiff(path), int(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
      testkit::Page decoded;
      ASSERT_TRUE(reference::decodeWithLibtiff(path, int(i), decoded)) << "page " << i;
      EXPECT_TRUE(decoded.samePixels(pages[i])) << "page " << i;
    }
    EXPECT_EQ(messages.joined(), "");
  }
  for (const std::vector<std::string>& tool :
       {std::vector<std::string>{"tiffinfo", "-D", path}, {"tiffdump", path}, {"tiffcp", path, copy}}) {
    testkit::ToolRun run = testkit::runTool(tool);
    // A warning need not change a tool's exit code, so stderr must be empty as well.
    EXPECT_EQ(run.err, "") << tool[0];
    EXPECT_EQ(run.exitCode, 0) << tool[0];
  }
}

TEST_F(InteropTest, WrittenFilesOpenInLibtiffWithoutWarningsAndDecodeToTheCodedPixels) {
  auto pages = samplePages(3);
  // The four cases pair both kinds with both byte orders. Whole-page writes go with fill order 2
  // and piecewise writes with fill order 1.
  struct Case {
    uint16_t kind;
    uint16_t order;
    bool piecewise;
    uint16_t fillOrder;
  } cases[] = {{TIF_KIND_FX, TIF_LITTLE_ENDIAN, false, 2},
               {TIF_KIND_FX, TIF_BIG_ENDIAN, true, 1},
               {TIF_KIND_FAX, TIF_LITTLE_ENDIAN, true, 1},
               {TIF_KIND_FAX, TIF_BIG_ENDIAN, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.order == TIF_BIG_ENDIAN ? " MM" : " II"));
    std::string path = rootPath("fxpages.tif");
    writeDocument(path, pages, {kMH, kMR, kMMR}, c.kind, c.order, rootPath("scratch.tif"), c.piecewise, c.fillOrder);
    expectCleanInLibtiffAndItsTools(path, pages, rootPath("copy.tif"));
    // libtiff's own rewrite of the file reads back here with the same strips.
    Handle h(fxtest::openRead(rootPath("copy.tif")));
    ASSERT_TRUE(h.get());
    // The strips are taken from the copy, not from the coded data, because tiffcp may lay out or
    // code the pages differently.
    auto expected = reference::stripsByLibtiff(rootPath("copy.tif"));
    for (uint16_t p = 0; p < 3; ++p) EXPECT_EQ(fxtest::readPageStrips(h, p), expected[p]);
  }
}

TEST_F(InteropTest, AFileWrittenAgainAfterPageBackStaysCleanInLibtiff) {
  auto pages = samplePages(3, 300);
  std::string path = rootPath("back.tif");
  std::string scratch = rootPath("scratch.tif");
  LibtiffSpec mmr;
  mmr.compression = 4;
  mmr.fillOrder = 2;
  {
    Handle h(fxtest::openWrite(path, TIF_KIND_FX));
    uint32_t width = 1728, length = 300;
    uint16_t compression = 4, fill = 2;
    // These tags are set once and serve all the pages, including the one written after
    // TIFPageBack, because the head is moved rather than built anew.
    TIFSetField(h, 256, &width);
    TIFSetField(h, 257, &length);
    TIFSetField(h, 259, &compression);
    TIFSetField(h, 266, &fill);
    std::string noise = reference::codeWithLibtiff(testkit::noisePage({1728, 300}, 5), mmr, scratch);
    for (const std::string& data : {reference::codeWithLibtiff(pages[0], mmr, scratch),
                                    reference::codeWithLibtiff(pages[1], mmr, scratch), noise}) {
      ASSERT_EQ(TIFWriteRaw(h, data.data(), uint32_t(data.size())), TIF_OK);
    }
    ASSERT_EQ(TIFPageBack(h), TIF_OK);
    std::string last = reference::codeWithLibtiff(pages[2], mmr, scratch);
    // The replacement must be shorter than the noise page it overwrites. Otherwise no old bytes
    // would remain behind it, and the cut at closing would not be tested.
    ASSERT_LT(last.size(), noise.size());
    ASSERT_EQ(TIFWriteRaw(h, last.data(), uint32_t(last.size())), TIF_OK);
  }
  expectCleanInLibtiffAndItsTools(path, pages, rootPath("copy.tif"));
}

TEST_F(InteropTest, JbigPagesCarryTheirTagsCleanly) {
  std::string path = rootPath("jbig.tif");
  {
    Handle h(fxtest::openWrite(path, TIF_KIND_FX_JBIG));
    uint32_t width = 1728, length = 2292;
    TIFSetField(h, 256, &width);
    TIFSetField(h, 257, &length);
    // These ten bytes are not a JBIG image, so the tools below only list the tags: tiffinfo runs
    // without -D, and nothing decodes or copies the page.
    ASSERT_EQ(TIFWriteRaw(h, "jbig bytes", 10), TIF_OK);
  }
  for (const std::vector<std::string>& tool : {std::vector<std::string>{"tiffinfo", path}, {"tiffdump", path}}) {
    testkit::ToolRun run = testkit::runTool(tool);
    EXPECT_EQ(run.err, "") << tool[0];
    EXPECT_EQ(run.exitCode, 0) << tool[0];
  }
}

}  // namespace
