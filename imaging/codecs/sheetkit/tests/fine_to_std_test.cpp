// Fine to standard conversion: target sizes, the halving of fine pages, the
// halftone stretch, and the pages of the new file.
#include <fine_to_std.h>
#include <page_decode.h>
#include <plat/gfx.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support.h"

namespace {

using sktest::buildTiff;
using sktest::Bytes;
using sktest::faxFields;
using sktest::Field;
using sktest::readBytes;
using sktest::readFaxTiff;
using sktest::SheetKitTest;
using sktest::testPage;
using sktest::TiffPage;
using sktest::writeBytes;
using sktest::writeFaxTiff;
using plat::gfx::Size;

TEST(TargetSize, FollowsTheModeAndThePageWidth) {
  // The length is the one the decoder delivers, so a page already halved isn't halved again. Mode
  // 402 stretches it from 98 to 100 lines per inch: 1144 * 100 / 98 = 1167. Mode 100 turns 98
  // lines per inch into 196, so 1143 becomes 2286.
  struct Case {
    int32_t mode, width, length, xres, yres;
    Size target;
  } const cases[] = {
      {102, 1728, 1144, 203, 196, {1728, 1144}},  // A4 fine, halved by the decoder
      {402, 1728, 1144, 203, 196, {1728, 1167}},
      {100, 1728, 1143, 203, 98, {1728, 2286}},   // a standard page goes out fine
      {102, 1728, 1143, 203, 98, {1728, 1143}},   // no halving below 100 lines per inch
      {400, 2048, 1000, 200, 200, {2048, 1000}},  // B4 at 200 dpi: 10.24 inches
      {400, 2048, 1000, 203, 200, {1728, 1000}},  // at 203 dpi: 10.09 inches
      {500, 2432, 1000, 200, 200, {2432, 2000}},  // A3
      {0, 1800, 999, 300, 300, {1800, 999}},
  };
  // Whether 2048 pixels stay depends on their size in inches, not on the count alone: at 200 dpi
  // the width is kept, at 203 dpi it falls to 1728.
  for (const Case& c : cases) {
    EXPECT_EQ(sheetkit::targetSize(c.mode, c.width, c.length, c.xres, c.yres), c.target) << c.mode << " " << c.width;
  }
}

class FineToStd : public SheetKitTest {
 protected:
  // What a page should become: the halved page stretched with halftone to
  // the target, drawn `drawnWidth` wide.
  static testkit::Page expected(const testkit::Page& halved, Size target, int drawnWidth) {
    using namespace plat::gfx;
    // The source is copied to a page with its own row layout, row by row because the strides may
    // differ. The surface below draws from these bits, so the page must outlive it.
    testkit::Page padded = testkit::blankPage(halved.width, halved.height, 1, 2);
    for (int y = 0; y < halved.height; ++y) std::memcpy(padded.row(y), halved.row(y), halved.rowBytes());
    Surface src = Surface::wrap(padded.bits.data(), padded.width, padded.height, PixelFormat::Mono1, padded.stride);
    Surface dst = Surface::create(target.width, target.height, PixelFormat::Mono1, RowOrder::TopDown, 1);
    DeviceContext dc(dst);
    // The mode has to be set before the stretch: it decides how lines and columns are merged, and
    // so each pixel compared.
    dc.setStretchMode(StretchMode::Halftone);
    // The drawn width may exceed the surface; what lies beyond its right edge is lost.
    dc.stretchBlt(Rect{0, 0, drawnWidth, target.height}, src, src.bounds(), Rop::SrcCopy);
    testkit::Page out = testkit::blankPage(target.width, target.height);
    for (int y = 0; y < target.height; ++y) std::memcpy(out.row(y), dst.row(y), out.rowBytes());
    return out;
  }
  // Rows 0 and 1 go to row 0, rows 2 and 3 to row 1, and so on. The height is rounded up, so the
  // last row of an odd page stands alone: 9 rows give 5. A set bit is black, so a thin line
  // survives in whichever row it lies.
  static testkit::Page orPairs(const testkit::Page& p) {
    testkit::Page out = testkit::blankPage(p.width, (p.height + 1) / 2);
    for (int y = 0; y < p.height; ++y)
      for (size_t i = 0; i < p.rowBytes(); ++i) out.row(y / 2)[i] |= p.row(y)[i];
    return out;
  }
  // Writes fine.tif, converts it to std.tif and reads that back. The list may be empty after a
  // failure, so callers assert its size before they use a page.
  std::vector<TiffPage> convert(const std::vector<testkit::Page>& pages, float xres, float yres, int32_t mode) {
    EXPECT_TRUE(writeFaxTiff(at("fine.tif"), pages, xres, yres));
    EXPECT_EQ(kit().fineToStd(at("fine.tif").c_str(), at("std.tif").c_str(), mode), IMG_OK);
    std::vector<TiffPage> out;
    std::string error;
    EXPECT_TRUE(readFaxTiff(at("std.tif"), out, &error)) << error;
    return out;
  }
};

TEST_F(FineToStd, FinePageToStandardOrsLinePairsAndWidens) {
  testkit::Page page = testkit::textPage(testkit::kA4Fine, 3);
  std::vector<TiffPage> out = convert({page}, 203, 196, IMG_MODE_203x98_OR);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].width, 1728u);
  EXPECT_EQ(out[0].length, 1144u);
  EXPECT_EQ(out[0].xResolution, 203.0f);
  EXPECT_EQ(out[0].yResolution, 98.0f);
  // The page is drawn 1762 pixels wide on a page of 1728, so the last 34 columns of the stretched
  // picture are cut off.
  EXPECT_TRUE(out[0].page.samePixels(expected(orPairs(page), {1728, 1144}, 1762)));
}

TEST_F(FineToStd, ModesFromFourHundredKeepTheWidth) {
  testkit::Page page = testkit::textPage(testkit::kA4Fine, 4);
  std::vector<TiffPage> out = convert({page}, 203, 196, IMG_MODE_200x100_OR);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].length, 1167u);
  EXPECT_EQ(out[0].xResolution, 200.0f);
  EXPECT_EQ(out[0].yResolution, 100.0f);
  // Here the width stays at 1728 and only the length is stretched, to the 1167 lines the target
  // size test works out for mode 402.
  EXPECT_TRUE(out[0].page.samePixels(expected(orPairs(page), {1728, 1167}, 1728)));
}

TEST_F(FineToStd, EveryPageIsConvertedAndNumbered) {
  // Each page has its own length and one its own width, so a size carried over from the page
  // before would show.
  std::vector<testkit::Page> pages = {testPage(1728, 300, 1), testPage(1728, 200, 2), testPage(2048, 250, 3)};
  std::vector<TiffPage> out = convert(pages, 200, 200, IMG_MODE_200x200);
  ASSERT_EQ(out.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Page numbers in the new file start at 1.
    EXPECT_EQ(out[i].pageNumber, i + 1);
    EXPECT_EQ(out[i].width, uint32_t(pages[i].width));
    EXPECT_TRUE(out[i].page.samePixels(expected(pages[i], {pages[i].width, pages[i].height}, pages[i].width))) << i;
  }
  int32_t count = 0;
  EXPECT_EQ(kit().tiffPageGet(at("std.tif").c_str(), &count), IMG_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(kit().tiffCheck(at("std.tif").c_str()), 1);
}

TEST_F(FineToStd, PagesCodedWithoutEndOfLineCodesOrMostSignificantBitFirst) {
  testkit::Page page = testPage(1728, 150, 9);
  // The first compression writes rows without end-of-line codes. Both files store their bits in
  // the other order from the strips test below, so the decoder has to follow the tags and can't
  // assume the usual fax layout.
  for (uint16_t compression : {uint16_t(COMPRESSION_CCITTRLE), uint16_t(COMPRESSION_CCITTFAX3)}) {
    TIFF* t = TIFFOpen(at("other.tif").c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 1728u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 150u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    // All 150 rows go into one strip; pages of several strips have their own test.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 150u);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    for (int y = 0; y < 150; ++y) TIFFWriteScanline(t, page.row(y), uint32_t(y), 0);
    TIFFClose(t);
    // The second round converts onto the std.tif of the first, so an existing destination is
    // replaced.
    ASSERT_EQ(kit().fineToStd(at("other.tif").c_str(), at("std.tif").c_str(), IMG_MODE_200x200), IMG_OK);
    std::vector<TiffPage> out;
    ASSERT_TRUE(readFaxTiff(at("std.tif"), out));
    EXPECT_TRUE(out[0].page.samePixels(expected(page, {1728, 150}, 1728))) << compression;
  }
}

TEST_F(FineToStd, PagesOfManyStripsDecodeEveryStrip) {
  // libtiff's own strips: 8 KB of raw rows a strip, as tiffcp writes them.
  testkit::Page page = testkit::textPage(testkit::kA4Fine, 11);
  TIFF* t = TIFFOpen(at("strips.tif").c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  // libtiff works this out from the bytes in a row, so the width and the bits per sample must be
  // set before. A row of 1728 pixels takes 216 bytes, and 8192 / 216 gives 37 rows a strip.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 203.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
  for (int y = 0; y < page.height; ++y) TIFFWriteScanline(t, page.row(y), uint32_t(y), 0);
  // Guards the purpose of the test: with a single strip the comparison below would prove nothing.
  // The count must be taken before the file is closed.
  ASSERT_GT(TIFFNumberOfStrips(t), 4u);
  TIFFClose(t);
  std::vector<TiffPage> out;
  ASSERT_EQ(kit().fineToStd(at("strips.tif").c_str(), at("std.tif").c_str(), IMG_MODE_203x98_OR), IMG_OK);
  ASSERT_TRUE(readFaxTiff(at("std.tif"), out));
  EXPECT_TRUE(out[0].page.samePixels(expected(orPairs(page), {1728, 1144}, 1762)));

  // A strip that lies outside the file refuses the page.
  Bytes file = readBytes(at("strips.tif"));
  TIFF* r = TIFFOpen(at("strips.tif").c_str(), "r");
  uint64_t* offsets = nullptr;
  ASSERT_TRUE(TIFFGetField(r, TIFFTAG_STRIPOFFSETS, &offsets));
  // The table of offsets belongs to the open file, so the value is copied out before TIFFClose().
  const uint64_t last = offsets[TIFFNumberOfStrips(r) - 1];
  TIFFClose(r);
  bool patched = false;
  // Finds the table entry by its value in the raw bytes, in steps of two because TIFF values begin
  // at even offsets, and changes the first match only.
  for (size_t i = 0; i + 4 <= file.size() && !patched; i += 2) {
    if (plat::bytes::le32(&file[i]) == last) {
      // The file is little-endian, so this is the entry's highest byte: the offset becomes at
      // least 0x7F000000, about 2.1 billion, far past the end.
      file[i + 3] = 0x7F;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  writeBytes(at("broken.tif"), file);
  std::remove(at("std2.tif").c_str());
  // Any failure will do; what counts is that no file with a missing part is left behind.
  EXPECT_NE(kit().fineToStd(at("broken.tif").c_str(), at("std2.tif").c_str(), IMG_MODE_203x98_OR), IMG_OK);
  EXPECT_FALSE(std::filesystem::exists(at("std2.tif")));
}

TEST_F(FineToStd, DecoderDropsOrOrsTheLinesOfFinePages) {
  // Even lines white, odd lines black.
  testkit::Page page = testkit::blankPage(64, 9);
  for (int y = 1; y < 9; y += 2) std::memset(page.row(y), 0xFF, page.rowBytes());
  ASSERT_TRUE(writeFaxTiff(at("lines.tif"), {page}, 200, 200));
  Bytes image = readBytes(at("lines.tif"));
  // At 200 lines per inch mode 400 keeps all 9 lines, 401 drops every second one and 402 ORs each
  // pair; both halvings leave 5.
  for (int mode : {400, 401, 402}) {
    sheetkit::IMT_PAGEREC rec;
    rec.mode = mode;
    rec.pageNumber = 1;
    sheetkit::DecodedPage decoded;
    ASSERT_EQ(sheetkit::IMTImageDec("lines.tif", image, rec, decoded), IMG_OK);
    // Mode and page number go in; noPage and length come back, and 0 means the page was there.
    EXPECT_EQ(rec.noPage, 0);
    EXPECT_EQ(rec.length, mode == 400 ? 9 : 5) << mode;
    for (int y = 0; y < rec.length; ++y) {
      // Each row is of one colour, so its first byte speaks for all of it.
      bool rowBlack = decoded.bits[size_t(y) * decoded.rowBytes] == 0xFF;
      // Dropping keeps the white even lines; ORing blackens every pair, and
      // the ninth line stands alone.
      bool expected = mode == 400 ? y % 2 == 1 : mode == 402 && y < 4;
      EXPECT_EQ(rowBlack, expected) << mode << " " << y;
    }
  }
  // A page tagged 100 lines per inch or less is never halved.
  ASSERT_TRUE(writeFaxTiff(at("lines.tif"), {page}, 200, 100));
  // The decoder works on the bytes in memory, so the rewritten file has to be read again.
  image = readBytes(at("lines.tif"));
  sheetkit::IMT_PAGEREC rec;
  rec.mode = 402;
  rec.pageNumber = 1;
  sheetkit::DecodedPage decoded;
  ASSERT_EQ(sheetkit::IMTImageDec("lines.tif", image, rec, decoded), IMG_OK);
  EXPECT_EQ(rec.length, 9);
  // Asking past the last page isn't an error: the call returns IMG_OK and sets noPage to 1, which
  // is how a loop over the pages can tell the end.
  rec.pageNumber = 2;
  ASSERT_EQ(sheetkit::IMTImageDec("lines.tif", image, rec, decoded), IMG_OK);
  EXPECT_EQ(rec.noPage, 1);
}

TEST_F(FineToStd, FailuresLeaveNoDestination) {
  EXPECT_EQ(kit().fineToStd("", "x.tif", 100), IMG_ERR_FILE);
  EXPECT_EQ(kit().fineToStd("x.tif", "", 100), IMG_ERR_FILE);
  EXPECT_EQ(kit().fineToStd(at("missing.tif").c_str(), at("out.tif").c_str(), 100), IMG_ERR_READ);
  EXPECT_FALSE(plat::path::exists(at("out.tif")));
  // A bare TIFF header whose offset to the first directory is 0, so the file has no pages. The
  // conversion then succeeds but writes no file: IMG_OK alone doesn't mean there is a destination.
  writeBytes(at("empty.tif"), {'I', 'I', 42, 0, 0, 0, 0, 0});
  EXPECT_EQ(kit().fineToStd(at("empty.tif").c_str(), at("out.tif").c_str(), 100), IMG_OK);
  EXPECT_FALSE(plat::path::exists(at("out.tif")));
  // A page without resolutions.
  std::vector<Field> f = faxFields(1728, 10, 0, 196);
  writeBytes(at("nores.tif"), buildTiff({{f, Bytes(20, 0)}}));
  EXPECT_EQ(kit().fineToStd(at("nores.tif").c_str(), at("out.tif").c_str(), 100), IMG_ERR_READ);
  EXPECT_FALSE(plat::path::exists(at("out.tif")));
}

}  // namespace
