// Page bundles and the image information of documents read through the
// real image file library: which parts a bundle carries, whose blocks it
// holds, and page image records turned into bitmap handles and back.
#include <adjunct/send.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/page_bundle.h>

#include <filesystem>
#include <vector>

#include "records/ann_convert.h"
#include "ant_test_support.h"
#include "doc_test_support.h"

namespace page_bundle_test {

using zeltest::Image;

// Opens the documents for the bundle tests. openDocument writes a file of 80 x 20 pages below the
// test's root folder and reads it back through the library; pageOf fetches a page record of the
// open image. Page numbers start at 1.
class PageBundle : public zeltest::ZelDocument {
 protected:
  Image openDocument(uint32_t pages) {
    const std::string path = rootPath("doc.pdk");
    writeDocument(path, CFILEFRM_RQTN, 0, pages, 0, 80, 20);
    ZelImgHandle* h = nullptr;
    // A failed open is only recorded here, because an ASSERT cannot be used in a function that
    // returns a value. A caller that needs the image has to check it for null itself.
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    return Image(h);
  }
  static ZelPageImg* pageOf(const Image& img, int32_t n) {
    ZelPageImg* p = nullptr;
    zel::image::page(img.get(), n, &p);
    return p;
  }
};

// A 1-bit page record of 80 x 3 pixels with `lineBytes` bytes a line.
std::vector<uint8_t> oneBitRecord(uint32_t lineBytes, uint16_t colours, uint32_t dpi) {
  // The vector starts zeroed, so fields not set below are 0 and palette entry 0 is black.
  std::vector<uint8_t> block(II_PGIMGINFO_BLOCK(lineBytes * 3));
  auto* h = reinterpret_cast<II_PGIMGINFO*>(block.data());
  h->dwSize = uint32_t(block.size());
  h->dwImgType = 0, h->dwBpp = 1, h->dwXRes = h->dwYRes = dpi;
  h->dwNumHPxl = 80, h->dwNumVPxl = 3;
  // The count is stored as given, so a caller can claim a number that does not fit one bit a
  // pixel.
  h->wNumColors = colours;
  h->byPalette[3] = h->byPalette[4] = h->byPalette[5] = 255;
  h->dwChannelOrder = h->dwBottomUp = 1;
  h->dwImgSize = lineBytes * 3, h->dwLineBytes = lineBytes, h->dwNumLines = 3;
  for (uint32_t i = 0; i < h->dwImgSize; ++i) h->byBits[i] = uint8_t(i);
  return block;
}

// Takes a record through a bitmap handle and back, then spoils it. Its lines are 10 bytes (80
// pixels at 1 bit) while bitmap rows are multiples of 4 bytes, so the bits have to be copied line
// by line and not as one block.
TEST(PageRecords, LinesLandAtTheStartOfBitmapRowsAndTheRestStaysWhite) {
  std::vector<uint8_t> block = oneBitRecord(10, 5, 300);
  ZelBmpHandle* bmp = nullptr;
  ASSERT_EQ(ZelFLib5CreateBmpHandleByPgImgInfo(&bmp, reinterpret_cast<II_PGIMGINFO*>(block.data())), 0);
  // owned keeps the handle, so bmp may be overwritten by the refused call at the end.
  zeltest::Handle owned(bmp);
  uint32_t colours = 0;
  RGBQUAD table[256];
  ZelBmpGetColor(bmp, &colours, table);
  // The record claims 5 colours, but the count follows the 1-bit type, which has 2.
  EXPECT_EQ(colours, 2u);
  BITMAPINFOHEADER* info = nullptr;
  ASSERT_EQ(ZelBmpGetBitmapInfo(bmp, &info), 0);
  // 300 dpi is 300 / 0.0254 = 11811.02 pixels a metre, stored as a whole number.
  EXPECT_EQ(info->biXPelsPerMeter, 11811);
  int32_t rowSize = 0;
  uint32_t dataSize = 0;
  uint8_t* bits = nullptr;
  ASSERT_EQ(ZelBmpGetBitmapMemory(bmp, &rowSize, &dataSize, &bits), 0);
  // (80 x 1 + 31) / 32 x 4 = 12 in whole numbers, 2 bytes more than a line of the record.
  ASSERT_EQ(rowSize, 12);
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bits[row * 12 + i], uint8_t(row * 10 + i));
    // Bytes 10 and 11 have no source in the record. Their set bits select palette entry 1, which
    // is white.
    EXPECT_EQ(bits[row * 12 + 10], 0xFF);
    EXPECT_EQ(bits[row * 12 + 11], 0xFF);
  }
  // And back: whole rows, the type's colours.
  II_PGIMGINFO* again = nullptr;
  ASSERT_EQ(ZelFLib5CreatePgImgInfoByBmp(bmp, &again), 0);
  // The new record keeps the 12-byte rows, so it has 3 x 12 = 36 bytes of bits instead of 30.
  // 11811 pixels a metre is 299.9994 dpi, so a resolution worked out from that and cut would be
  // 299.
  EXPECT_EQ((std::vector<uint32_t>{again->dwSize, again->dwLineBytes, again->dwNumLines, again->dwXRes,
                                   again->wNumColors}),
            (std::vector<uint32_t>{uint32_t(II_PGIMGINFO_BLOCK(36)), 12, 3, 300, 2}));
  ZelFLib5FreePgImgInfo(again);

  // A record whose lines claim more than its bytes is refused.
  auto* h = reinterpret_cast<II_PGIMGINFO*>(block.data());
  // 4 lines x 10 bytes = 40, while dwImgSize still says 30.
  h->dwNumLines = 4;
  EXPECT_EQ(ZelFLib5CreateBmpHandleByPgImgInfo(&bmp, h), ZEL_FLIB_BAD_PAGE);
  // bmp held the first handle before the call, so null shows that a failure clears the output.
  EXPECT_EQ(bmp, nullptr);
}

// Bit 4 picks the page image, 2 the thumbnail and 1 the annotations. Bit 8 adds the common areas,
// here the header, but only beside bit 1: 1 gives one group, 1 | 8 gives two, and 4 | 8 gives no
// annotation.
TEST_F(PageBundle, FlagsChooseThePartsAndTheCommonAreasComeWithThePagesOwn) {
  Image img = openDocument(2);
  ASSERT_NE(img, nullptr);
  ZelAntInfo* header = nullptr;
  ASSERT_EQ(AntBuildInfo(&header, img.get(), 1, "", 0, 0, 80, 10, 200, 200, 10000), 0);
  img->header = header;
  // Page 2, so that a page number left at 0 or fixed at 1 would show.
  ZelPageImg* page = pageOf(img, 2);
  II_PGINFO* b = nullptr;
  EXPECT_EQ(ZelFLib5CreatePgInfoByPageImg(page, ZEL_PGINFO_COMMON, &b, 0, 0, nullptr), ZEL_FLIB_NO_PARTS);
  EXPECT_EQ(b, nullptr);
  struct Case {
    uint32_t flags;
    bool image, thumb;
    uint32_t groups;  // 0: no annotation
  };
  for (const Case& c : {Case{6, true, true, 0}, Case{1, false, false, 1}, Case{1 | 8, false, false, 2},
                        Case{4 | 8, true, false, 0}}) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(ZelFLib5CreatePgInfoByPageImg(page, c.flags, &b, 0, 0, nullptr), 0);
    EXPECT_EQ(b->dwSize, II_PGINFO_SIZE);
    EXPECT_EQ(b->dwPgNo, 2u);
    auto* pg = static_cast<II_PGIMGINFO*>(zel::anncv::childOf(b->PgImg));
    EXPECT_EQ(pg != nullptr, c.image);
    if (pg) {
      EXPECT_EQ(pg->dwNumHPxl, 80u);
    }
    EXPECT_EQ(zel::anncv::childOf(b->Tmb) != nullptr, c.thumb);
    auto* anno = static_cast<II_ANNOINFO*>(zel::anncv::childOf(b->Anno));
    EXPECT_EQ(anno ? anno->dwNumAreas : 0u, c.groups);
    // b is reused by the next case, so it is released here. The 0 leaves the files of the page's
    // own blocks in place.
    ZelFLib5FreePgInfo(b, 0);
  }

  // The scaled bundle holds the page's own block; its release leaves it.
  ASSERT_EQ(ZelFLib5CreatePgInfoByPageImgEx(page, 4 | 1, &b, 0, 0, nullptr, 200, 200, 80, 20, 10000), 0);
  // The size asked for, 80 x 20, is the page's own, and the bundle refers to the very same file.
  EXPECT_EQ(b->PgImg.dwKind, page->full.dwKind);
  EXPECT_EQ(zel::pgmem::pathOf(b->PgImg), zel::pgmem::pathOf(page->full));
  ZelFLib5FreePgInfo(b, 0);
  EXPECT_TRUE(std::filesystem::exists(zel::pgmem::pathOf(page->full)));
}

TEST_F(PageBundle, TheImageInformationHoldsEveryPageAndThePageZeroBundleTheCommonRecords) {
  ZelImgHandle* empty = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&empty), 0);
  Image none(empty);
  ImageInformation* info = nullptr;
  // An image without pages is no error: the information is built with a count of 0.
  ASSERT_EQ(ZelFLib5CreateImgInfoByImg(empty, 4, &info, 0, 0, nullptr), 0);
  EXPECT_EQ(info->dwSize, IMAGEINFORMATION_SIZE(0));
  EXPECT_EQ(info->dwNumPages, 0u);
  ZelFLib5FreeImgInfo(info);
  II_PGINFO* zero = nullptr;
  ASSERT_EQ(ZelFLib5CreateZeroPgInfoByPageImg(empty, &zero), 0);
  EXPECT_EQ(zero->dwPgNo, 0u);
  // Without a header or footer the page-zero bundle still exists, but its annotation block is
  // empty.
  EXPECT_EQ(zero->Anno.dwKind, 0u);
  ZelFLib5FreePgInfo(zero, 0);

  Image img = openDocument(3);
  ASSERT_EQ(ZelFLib5CreateImgInfoByImg(img.get(), 4 | 2, &info, 0, 0, nullptr), 0);
  ASSERT_EQ(info->dwNumPages, 3u);
  // Entries of PgInfo are found by page number, so the loop runs from 1 to 3 and not from 0.
  for (uint32_t n = 1; n <= 3; ++n) {
    auto* b = static_cast<II_PGINFO*>(zel::anncv::childOf(info->PgInfo[n]));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dwPgNo, n);
  }
  ZelFLib5FreeImgInfo(info);

  ZelAntInfo *header = nullptr, *footer = nullptr;
  ASSERT_EQ(AntBuildInfo(&header, img.get(), 1, "", 0, 0, 80, 10, 200, 200, 10000), 0);
  ASSERT_EQ(AntBuildInfo(&footer, img.get(), 2, "", 0, 10, 80, 10, 200, 200, 10000), 0);
  img->header = header, img->footer = footer;
  ASSERT_EQ(ZelFLib5CreateZeroPgInfoByPageImg(img.get(), &zero), 0);
  auto* anno = static_cast<II_ANNOINFO*>(zel::anncv::childOf(zero->Anno));
  ASSERT_NE(anno, nullptr);
  ASSERT_EQ(anno->dwNumAreas, 2u);
  // The header's area comes first, then the footer's; the kinds are those given to AntBuildInfo.
  EXPECT_EQ(static_cast<II_ANNOAREA*>(zel::anncv::childOf(anno->Area[0]))->dwAreaKind, 1u);
  EXPECT_EQ(static_cast<II_ANNOAREA*>(zel::anncv::childOf(anno->Area[1]))->dwAreaKind, 2u);
  ZelFLib5FreePgInfo(zero, 0);
}

}  // namespace page_bundle_test

namespace page_bundle_test {

TEST_F(PageBundle, AnAreaBundleCutsTheImageAndMovesTheAreasToItsCorner) {
  Image img = openDocument(1);
  ASSERT_NE(img, nullptr);
  ZelAntInfo* header = nullptr;
  ZelAntInfo* footer = nullptr;
  ASSERT_EQ(AntBuildInfo(&header, img.get(), 1, "", 0, 0, 80, 4, 200, 200, 10000), 0);
  ASSERT_EQ(AntBuildInfo(&footer, img.get(), 2, "", 0, 0, 80, 4, 200, 200, 10000), 0);
  img->header = header;
  img->footer = footer;
  ZelPageImg* page = pageOf(img, 1);
  II_PGINFO* whole = nullptr;
  II_PGINFO* cut = nullptr;
  ASSERT_EQ(ZelFLib5CreatePgInfoByPageImgEx(page, 13, &whole, 0, 0, nullptr, 200, 200, 80, 20, 10000), 0);
  // Left, top, right, bottom: a cut of 40 x 8 pixels out of the 80 x 20 page.
  const int32_t rect[4] = {10, 4, 50, 12};
  ASSERT_EQ(ZelFLib5CreatePgInfoByPageImgArea(page, 13, &cut, 0, 0, nullptr, 200, 200, 80, 20, rect, 10000), 0);
  const II_PGIMGINFO* part = zel::pgmem::pageHead(cut->PgImg);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::pair(part->dwNumHPxl, part->dwNumVPxl), std::pair(40u, 8u));
  // The cut lies in a file of its own, so the page's image is not touched.
  EXPECT_NE(zel::pgmem::pathOf(cut->PgImg), zel::pgmem::pathOf(page->full));
  auto* a = static_cast<II_ANNOINFO*>(zel::anncv::childOf(whole->Anno));
  auto* b = static_cast<II_ANNOINFO*>(zel::anncv::childOf(cut->Anno));
  ASSERT_TRUE(a && b);
  // Equal counts let the areas of both bundles be compared index by index.
  ASSERT_EQ(a->dwNumAreas, b->dwNumAreas);
  for (uint32_t i = 0; i < a->dwNumAreas; ++i) {
    auto* from = static_cast<II_ANNOAREA*>(zel::anncv::childOf(a->Area[i]));
    auto* to = static_cast<II_ANNOAREA*>(zel::anncv::childOf(b->Area[i]));
    ASSERT_TRUE(from && to);
    SCOPED_TRACE(from->dwAreaKind);
    EXPECT_EQ(to->lX, from->lX - 10);
    // A footer counts from the bottom: from the cut's bottom edge (page row
    // 12, 8 rows above the page's) now.
    EXPECT_EQ(to->lY, from->lY - (from->dwAreaKind == II_AREA_FROM_BOTTOM ? 8 : 4));
  }
  // The path has to be read before the bundle that holds it is released.
  const std::string cutFile = zel::pgmem::pathOf(cut->PgImg);
  // With 1 the release also removes the cut's file. The whole bundle holds the page's own block
  // and must be released with 0.
  ZelFLib5FreePgInfo(cut, 1);
  ZelFLib5FreePgInfo(whole, 0);
  EXPECT_FALSE(std::filesystem::exists(cutFile));
}

TEST_F(PageBundle, AFreshCopyBundleOwnsCopiesOfTheImageAndOfTheThumbnail) {
  Image img = openDocument(1);
  ASSERT_NE(img, nullptr);
  ZelPageImg* page = pageOf(img, 1);
  ASSERT_EQ(zel::page::loadThumb(page, nullptr), 0);
  struct Case {
    int32_t width, height;
  };
  // The page's own size and half of it: even at 80 x 20, where nothing needs scaling, a copy is
  // made.
  for (const Case& c : {Case{80, 20}, Case{40, 10}}) {
    SCOPED_TRACE(c.width);
    II_PGINFO* b = nullptr;
    ASSERT_EQ(ZelFLib5CreatePgInfoByPageImgMem(page, 6, &b, 0, 0, nullptr, 200, 200, c.width, c.height, 10000), 0);
    // The blocks come back unmapped; pageHead and thumbHead still reach their contents.
    EXPECT_EQ(b->PgImg.lpData, nullptr);
    EXPECT_EQ(b->Tmb.lpData, nullptr);
    EXPECT_EQ(b->Tmb.dwKind, II_MEMBLK_GLOBAL);
    const II_PGIMGINFO* image = zel::pgmem::pageHead(b->PgImg);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::pair(int32_t(image->dwNumHPxl), int32_t(image->dwNumVPxl)), std::pair(c.width, c.height));
    // The thumbnail keeps its own bytes.
    const II_TMBINFO* mine = zel::pgmem::thumbHead(page->thumb);
    const II_TMBINFO* copy = zel::pgmem::thumbHead(b->Tmb);
    ASSERT_TRUE(mine && copy);
    // The thumbnail is copied byte for byte in both cases, also when the image is scaled to 40 x
    // 10.
    EXPECT_EQ(std::memcmp(mine, copy, II_TMBINFO_BLOCK(mine->dwImgSize)), 0);
    // The bundle owns its copies, so 1 is right here, and the page's file must outlive it.
    ZelFLib5FreePgInfo(b, 1);
  }
  EXPECT_TRUE(std::filesystem::exists(zel::pgmem::pathOf(page->full)));
}

}  // namespace page_bundle_test
