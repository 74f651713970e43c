// One MH page written at a time: the page block's layout byte for byte, the
// chaining of later pages, and what a failed page leaves.
#include <page_record.h>
#include <tiff_make.h>

#include "support.h"

namespace {

using sktest::Bytes;
using sktest::readBytes;
using sktest::readFaxTiff;
using sktest::SheetKitTest;
using sktest::testPage;
using sktest::TiffPage;
using sheetkit::IMT_PAGEREC;

// These tests write fax pages to TIFF files and check them at two levels: the raw bytes of the
// page block, and the pixels and tags read back through libtiff. The helper here fills the size,
// resolution and page number of a record, and each test then sets the further fields it needs. The
// record carries state between calls: after a page is written it holds the strip's size and the
// position of the link that the next page continues from. Pages of one file therefore go in order
// through the same record or a copy of it.
IMT_PAGEREC record(int32_t width, int32_t length, int32_t page) {
  IMT_PAGEREC r;
  r.width = width;
  r.length = length;
  r.xResolution = 203;
  r.yResolution = 196;
  r.pageNumber = page;
  return r;
}

struct Expected {
  uint16_t tag, type;
  uint32_t count, value;
};

// Only the three offsets (tags 273, 282 and 283) move with the base: at 5000 they are 5234, 5218
// and 5226, while the block's own layout stays the same.
TEST(PageBlock, HoldsTheSeventeenEntriesAndTheResolutions) {
  IMT_PAGEREC r = record(1728, 2287, 3);
  r.stripBytes = 4321;
  for (uint32_t base : {0u, 5000u}) {
    sheetkit::PageBlock b = sheetkit::buildPageIfd(r, base);
    Bytes bytes(b.begin(), b.end());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "II");
    EXPECT_EQ(plat::bytes::le16(&bytes[2]), 42);
    EXPECT_EQ(plat::bytes::le32(&bytes[4]), 8u);
    EXPECT_EQ(plat::bytes::le16(&bytes[8]), 17);
    // Tags ascend, as TIFF requires. Tag 278 equals the page length, so the whole page is one
    // strip. Resolutions are 8-byte rationals, too big for an entry's value field, so their
    // entries hold offsets.
    const Expected entries[17] = {
        {254, 4, 1, 2},    {256, 4, 1, 1728}, {257, 4, 1, 2287},       {258, 3, 1, 1},          {259, 3, 1, 3},
        {262, 3, 1, 0},    {266, 3, 1, 2},    {273, 4, 1, base + 234}, {274, 3, 1, 1},          {277, 3, 1, 1},
        {278, 4, 1, 2287}, {279, 4, 1, 4321}, {282, 5, 1, base + 218}, {283, 5, 1, base + 226}, {292, 4, 1, 0},
        {296, 3, 1, 2},    {297, 3, 2, 3},
    };
    for (size_t i = 0; i < 17; ++i) {
      size_t e = 10 + 12 * i;
      EXPECT_EQ(plat::bytes::le16(&bytes[e]), entries[i].tag) << i;
      EXPECT_EQ(plat::bytes::le16(&bytes[e + 2]), entries[i].type) << entries[i].tag;
      // Reading all four bytes of the value also proves that the upper half of a 16-bit entry is
      // zero.
      EXPECT_EQ(plat::bytes::le32(&bytes[e + 4]), entries[i].count) << entries[i].tag;
      EXPECT_EQ(plat::bytes::le32(&bytes[e + 8]), entries[i].value) << entries[i].tag;
    }
    // The link follows the entries: 8 header bytes + 2 for the count + 17 * 12 = 214. Zero marks
    // the last page.
    EXPECT_EQ(plat::bytes::le32(&bytes[214]), 0u);
    EXPECT_EQ(plat::bytes::le32(&bytes[218]), 203u);
    EXPECT_EQ(plat::bytes::le32(&bytes[222]), 1u);
    EXPECT_EQ(plat::bytes::le32(&bytes[226]), 196u);
    EXPECT_EQ(plat::bytes::le32(&bytes[230]), 1u);
  }
}

// The expected blocks take 302 * 216 = 65232, 254 * 256 = 65024 and 214 * 304 = 65056 bytes; one
// more row would give at least 65280.
TEST(PageBlock, RowsGoToTheCoderInBlocksOfTheBuffer) {
  EXPECT_EQ(sheetkit::rowsPerBlock(1728), 302u);  // an A4 page: 7 blocks of 302 and one of 173
  EXPECT_EQ(sheetkit::rowsPerBlock(2048), 254u);
  EXPECT_EQ(sheetkit::rowsPerBlock(2432), 214u);
  // Unpadded rows of 215 bytes would let a 303rd row fit (65145 bytes), so this value shows the
  // padding.
  EXPECT_EQ(sheetkit::rowsPerBlock(1720), 302u);  // rows are padded to 16 pixels
}

class TiffMake : public SheetKitTest {};

TEST_F(TiffMake, PagesAreChainedAndReadBackByLibtiff) {
  const std::string path = at("out.tif");
  std::vector<testkit::Page> pages = {testPage(1728, 2287, 1), testPage(1728, 1143, 2), testPage(2048, 300, 3)};
  // Declared outside the loop because each later page needs the link position left by the one
  // before.
  IMT_PAGEREC r;
  for (size_t i = 0; i < pages.size(); ++i) {
    int64_t sizeBefore = int64_t(readBytes(path).size());
    r.width = pages[i].width;
    r.length = pages[i].height;
    r.xResolution = 200;
    r.yResolution = int32_t(100 * (i + 1));
    r.pageNumber = int32_t(i + 1);
    ASSERT_EQ(sheetkit::IMTTiffMake(path, r, pages[i].bits.data()), IMG_OK);
    Bytes file = readBytes(path);
    // A later page has no 8-byte file header, so its link lies 2 + 204 = 206 bytes past the old
    // end, and its strip starts at 226 instead of 234.
    EXPECT_EQ(r.linkPosition, i == 0 ? 214 : int32_t(sizeBefore + 206));
    EXPECT_EQ(plat::bytes::le32(&file[size_t(r.linkPosition)]), 0u);
    EXPECT_EQ(size_t(r.stripBytes), file.size() - (i == 0 ? 234 : size_t(sizeBefore) + 226));
  }
  std::vector<TiffPage> read;
  std::string error;
  ASSERT_TRUE(readFaxTiff(path, read, &error)) << error;
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(read[i].page.samePixels(pages[i])) << i;
    EXPECT_EQ(read[i].pageNumber, i + 1);
    EXPECT_EQ(read[i].yResolution, 100.0f * float(i + 1));
    EXPECT_EQ(read[i].compression, 3);
    EXPECT_EQ(read[i].fillOrder, 2);
  }
}

TEST_F(TiffMake, InvertFlagComplementsTheBits) {
  const std::string path = at("inverted.tif");
  testkit::Page page = testPage(1728, 64, 7);
  IMT_PAGEREC r = record(1728, 64, 1);
  r.invert = 1;
  ASSERT_EQ(sheetkit::IMTTiffMake(path, r, page.bits.data()), IMG_OK);
  std::vector<TiffPage> read;
  ASSERT_TRUE(readFaxTiff(path, read));
  // Flipped only after the write; doing it earlier would cancel the inversion under test.
  for (uint8_t& b : page.bits) b = uint8_t(~b);
  EXPECT_TRUE(read[0].page.samePixels(page));
}

TEST_F(TiffMake, PageOneReplacesTheFileAndNoPageWritesNothing) {
  const std::string path = at("again.tif");
  testkit::Page big = testPage(1728, 2287, 4), small = testPage(1728, 10, 5);
  IMT_PAGEREC r = record(1728, 2287, 1);
  ASSERT_EQ(sheetkit::IMTTiffMake(path, r, big.bits.data()), IMG_OK);
  r = record(1728, 10, 1);
  ASSERT_EQ(sheetkit::IMTTiffMake(path, r, small.bits.data()), IMG_OK);
  std::vector<TiffPage> read;
  ASSERT_TRUE(readFaxTiff(path, read));
  // Appending instead of replacing would give two pages here.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].page.samePixels(small));

  Bytes before = readBytes(path);
  r = record(1728, 10, 2);
  r.noPage = 1;
  EXPECT_EQ(sheetkit::IMTTiffMake(path, r, small.bits.data()), IMG_OK);
  EXPECT_EQ(readBytes(path), before);
}

TEST_F(TiffMake, AFailedPageLeavesThePagesBeforeIt) {
  const std::string path = at("fail.tif");
  testkit::Page page = testPage(1728, 100, 6);
  IMT_PAGEREC r = record(1728, 100, 1);
  ASSERT_EQ(sheetkit::IMTTiffMake(path, r, page.bits.data()), IMG_OK);
  Bytes before = readBytes(path);
  // A page longer than the coder takes cannot be coded.
  IMT_PAGEREC bad = r;
  bad.pageNumber = 2;
  bad.length = 70000;
  EXPECT_EQ(sheetkit::IMTTiffMake(path, bad, page.bits.data()), IMG_ERR_ENCODE);
  EXPECT_EQ(readBytes(path), before);
  // A link position outside the file is refused.
  bad = r;
  bad.pageNumber = 2;
  // The file's size is the first offset past its last byte, so no link can be there.
  bad.linkPosition = int32_t(before.size());
  EXPECT_EQ(sheetkit::IMTTiffMake(path, bad, page.bits.data()), IMG_ERR_WRITE);
  EXPECT_EQ(readBytes(path), before);
  // A failed first page leaves no file.
  bad = record(0, 100, 1);
  EXPECT_EQ(sheetkit::IMTTiffMake(path, bad, page.bits.data()), IMG_ERR_ENCODE);
  // Confirms that the directory doesn't exist, which the last check needs to get its write error.
  EXPECT_FALSE(testkit::writeFile(at("missing/x.tif"), ""));
  EXPECT_TRUE(readBytes(path).empty());
  r = record(1728, 100, 1);
  EXPECT_EQ(sheetkit::IMTTiffMake(at("missing/x.tif"), r, page.bits.data()), IMG_ERR_WRITE);
}

}  // namespace
