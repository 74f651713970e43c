// The sample fax document end to end: the program writes it into the suite
// root, and libtiff and its tools read it cleanly, page for page the pixels
// that were drawn.
#include <gtest/gtest.h>
#include <libtiff_files.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <tiffio.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "sample_pages.h"

namespace {

std::string sampleFax() { return plat::path::join(plat::path::programFolder(), "SampleFax"); }

class SampleFaxTest : public testkit::SuiteRootTest {};

TEST(SamplePages, AreLettersOfInkOnWhite) {
  for (int n = 1; n <= kSamplePages; ++n) {
    const FaxPage page = samplePage(n);
    ASSERT_EQ(page.width, 1728);
    ASSERT_EQ(page.height, 2287);
    size_t black = 0, inkedRows = 0;
    for (int y = 0; y < page.height; ++y) {
      size_t row = 0;
      // A set bit is a black pixel, so adding up the bits of each byte gives the row's ink.
      for (size_t i = 0; i < page.stride; ++i) row += size_t(__builtin_popcount(page.row(y)[i]));
      black += row;
      inkedRows += row > 0;
    }
    // Text covers a few percent of a letter page, spread over many lines.
    const double share = double(black) / (double(page.width) * page.height);
    // A page has 1728 x 2287 = 3,951,936 pixels, so the bounds are about 19,760 and 395,194 black
    // ones: a blank page falls below them, and one with black and white swapped lands far above.
    EXPECT_GT(share, 0.005) << n;
    EXPECT_LT(share, 0.10) << n;
    EXPECT_GT(inkedRows, 200u) << n;
  }
  // The numbers next to the range on both sides, 0 and 4, give a page without pixels.
  EXPECT_TRUE(samplePage(0).bits.empty());
  EXPECT_TRUE(samplePage(kSamplePages + 1).bits.empty());
}

TEST_F(SampleFaxTest, WritesTheDocumentIntoTheSuiteRoot) {
  testkit::ToolRun run = testkit::runTool({sampleFax()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string file = rootPath("c/Norvalent/Samples/SampleFax.tif");
  std::regex expected("Sample fax document: " + file +
                      "\n"
                      "Page 1: 1728 x 2287 pixels, 204 x 196 dpi, MH, [0-9]+ bytes\n"
                      "Page 2: 1728 x 2287 pixels, 204 x 196 dpi, MR, [0-9]+ bytes\n"
                      "Page 3: 1728 x 2287 pixels, 204 x 196 dpi, MMR, [0-9]+ bytes\n");
  EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out;

  // Made before the open and compared after the close, so that messages from the whole reading
  // count.
  reference::LibtiffMessages messages;
  TIFF* t = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
  // In TIFF, compression 3 is Group 3 and 4 is Group 4. In the Group 3 options bit 0 marks
  // two-dimensional coding and bit 2 fill bits before the end-of-line codes, so 4 is the MH page
  // and 4 + 1 = 5 the MR page.
  const uint16_t compression[3] = {3, 3, 4};
  const uint32_t options[3] = {4, 5, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(TIFFSetDirectory(t, tdir_t(i)));
    uint16_t c = 0, fill = 0;
    // No page expects 99, so a read that leaves the value unset fails the comparison.
    uint32_t o = 99;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
    TIFFGetField(t, TIFFTAG_FILLORDER, &fill);
    TIFFGetField(t, c == 4 ? TIFFTAG_GROUP4OPTIONS : TIFFTAG_GROUP3OPTIONS, &o);
    EXPECT_EQ(c, compression[i]);
    EXPECT_EQ(o, options[i]);
    EXPECT_EQ(fill, 2);
    const FaxPage page = samplePage(i + 1);
    std::vector<uint8_t> row(page.stride);
    int wrong = 0;
    for (int y = 0; y < page.height; ++y) {
      ASSERT_EQ(TIFFReadScanline(t, row.data(), uint32_t(y), 0), 1);
      // Differing rows are counted, so a bad page gives one failure with a number instead of up to
      // 2287.
      wrong += std::memcmp(row.data(), page.row(y), page.stride) != 0;
    }
    EXPECT_EQ(wrong, 0);
  }
  TIFFClose(t);
  EXPECT_EQ(messages.joined(), "");

  // With -D the tool decodes the image data as well as reading the tags.
  testkit::ToolRun info = testkit::runTool({"tiffinfo", "-D", file});
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_EQ(info.err, "");
}

TEST_F(SampleFaxTest, WritesToAFileItIsGiven) {
  std::string file = rootPath("elsewhere.tif");
  testkit::ToolRun run = testkit::runTool({sampleFax(), file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Sample fax document: " + file);
  EXPECT_TRUE(plat::path::exists(file));
}

}  // namespace
