// Pages drawn for the viewer: DIBs of the chosen image at the asked size,
// the image and thumbnail in place, square-pixel copies of rectangles,
// previews that change nothing, and the reduced displays of the outside
// resolution library (and their "not loaded" code without it).
#include <zelcmn/colour.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/resolution.h>

#include <functional>
#include <string>
#include <vector>

#include "ant_test_support.h"
#include "bridge_test_support.h"
#include "correction_test_support.h"
#include "page_test_support.h"
#include "corrections/pg_correction.h"

namespace page_display_test {

using zeltest::HeldBlock;
using zeltest::HeldDib;
using zeltest::Image;

// Opens documents of a single page of 64 x 48 unless told otherwise, so page 1 is the only one and
// any higher number tests a missing page.
class PageDisplay : public zeltest::PageTest {
 protected:
  Image open(int32_t imgType, const std::string& name, int32_t width = 64, int32_t height = 48) {
    return PageTest::open(imgType, name, width, height, 1);
  }
  static std::string fullHash(ZelImgHandle* image) { return hashes(image).first; }
};

// Width and height 0 keep the size of the rectangle, here 32 x 32; other values scale to them. The
// grey switch turns 1 bit into 8 but leaves colour at 24.
TEST_F(PageDisplay, DrawingGivesTheAskedSizeAndGreysOfBlackAndWhiteOnly) {
  Image bw = open(0, "bw.pdk"), colour = open(6, "colour.pdk");
  const RECT rect{8, 4, 40, 36};
  struct Case {
    ZelImgHandle* image;
    const RECT* rect;
    int32_t width, height, gray;
    int32_t bitCount, wantWidth, wantHeight;
  };
  // With "full" 0 a page that is not high-resolution gives its full image.
  for (const Case& c : {Case{bw.get(), nullptr, 32, 24, 1, 8, 32, 24}, Case{bw.get(), &rect, 0, 0, 0, 1, 32, 32},
                        Case{colour.get(), &rect, 100, 50, 1, 24, 100, 50}}) {
    HeldDib dib;
    ASSERT_EQ(
        ZelILGetBitmapInfoFromImg(c.image, 1, 0, c.rect, c.width, c.height, &dib.info, &dib.bits, c.gray, nullptr), 0);
    EXPECT_EQ(dib.info->biBitCount, c.bitCount);
    EXPECT_EQ(std::pair(dib.info->biWidth, dib.info->biHeight), std::pair(c.wantWidth, c.wantHeight));
  }
  // A rectangle outside the page is refused; one reaching out is cut.
  HeldDib dib;
  // The second rectangle is cut at the page's edges, 64 and 48, which leaves 64 - 60 = 4 by 48 -
  // 40 = 8 pixels.
  const RECT outside{100, 100, 200, 200}, across{60, 40, 90, 90};
  EXPECT_EQ(ZelILGetBitmapInfoFromImg(bw.get(), 1, 1, &outside, 10, 10, &dib.info, &dib.bits, 0, nullptr), 1421);
  // A refused call leaves no header to free, so dib can be used again for the next one.
  EXPECT_EQ(dib.info, nullptr);
  ASSERT_EQ(ZelILGetBitmapInfoFromImg(bw.get(), 1, 1, &across, 0, 0, &dib.info, &dib.bits, 0, nullptr), 0);
  EXPECT_EQ(std::pair(dib.info->biWidth, dib.info->biHeight), std::pair(4, 8));

  int32_t type = -1, width = 0, height = 0, x = 0, y = 0;
  uint32_t bytes = 0;
  ASSERT_EQ(ZelILGetPageImageInfoFromImg(colour.get(), 1, 0, &type, &width, &height, &x, &y, &bytes, nullptr), 0);
  EXPECT_EQ(std::vector<int32_t>({type, width, height, x, y}), std::vector<int32_t>({6, 64, 48, 200, 200}));
  // A row of 64 x 3 = 192 bytes is already a multiple of 4, so no padding is counted.
  EXPECT_EQ(bytes, 64u * 3 * 48);
  EXPECT_EQ(
      ZelILGetPageImageInfoFromImg(colour.get(), 3, 0, &type, &width, nullptr, nullptr, nullptr, nullptr, nullptr),
      1104);
  // The failed call sets the outputs to 0, where the values of the successful call still stood,
  // and it takes null for those not wanted.
  EXPECT_EQ(std::pair(type, width), std::pair(0, 0));
}

TEST_F(PageDisplay, DirectBitmapsAndThumbnailsLieInThePageFiles) {
  Image grey = open(2, "grey.pdk");
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  ASSERT_EQ(ZelILGetDirectBitmapInfoFromImg(grey.get(), 1, 1, &info, &bits, nullptr), 0);
  ZelPageImg* p = pageOf(grey.get());
  uint64_t size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(zel::pgmem::data(p->full, &size));
  // The bits are not a copy: they point into the page's mapped block, just behind the record's
  // header.
  EXPECT_EQ(bits, data + II_PGIMGINFO_BITS);
  EXPECT_EQ(std::pair(info->biWidth, info->biBitCount), std::pair(64, uint16_t(8)));
  // Only the header was allocated for the caller. The bits belong to the page and must not be
  // freed.
  iiGlobalFree(info);
  ASSERT_EQ(ZelILGetThumbBitmapInfoFromImg(grey.get(), 1, &info, &bits, nullptr), 0);
  EXPECT_EQ(bits, static_cast<const uint8_t*>(zel::pgmem::data(p->thumb)) + II_TMBINFO_BITS);
  iiGlobalFree(info);
  // Pages in the trash box.
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILTrashPageImage(grey.get(), 1, &undo, nullptr), 0);
  ASSERT_EQ(ZelILGetThumbBitmapInfoFromTrashBox(grey.get(), 1, &info, &bits), 0);
  EXPECT_NE(bits, nullptr);
  iiGlobalFree(info);
  // info still holds the freed pointer of the call before, so it must come back null for a missing
  // page.
  EXPECT_EQ(ZelILGetThumbBitmapInfoFromTrashBox(grey.get(), 2, &info, &bits), 1104);
  EXPECT_EQ(info, nullptr);
  // A trash-box page's files are unmapped again (and kept); past the trash box's end nothing.
  EXPECT_EQ(ZelILIsPageImgLoadedInTrashBox(grey.get(), 1), 1);
  EXPECT_EQ(ZelILUnmapPageImageInTrashBox(grey.get(), 1), 0);
  // p was fetched before the page was trashed and still refers to it, so the unmapping shows here.
  EXPECT_EQ(p->thumb.lpData, nullptr);
  EXPECT_NE(ZelILUnmapPageImageInTrashBox(grey.get(), 2), 0);
  EXPECT_NE(ZelILUnmapPageImageInTrashBox(nullptr, 1), 0);
  // The page stays in the trash box; the list is released without being undone.
  ZelILDeleteUndoIdx(undo);
}

TEST_F(PageDisplay, RectangleCopiesAreInSquarePixels) {
  Image grey = open(2, "grey.pdk");
  ZelPageImg* p = pageOf(grey.get());
  ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
  const RECT rect{10, 5, 30, 25};
  {
    // Equal resolutions: a plain copy of the rectangle.
    HeldBlock copy, reference;
    ASSERT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, &rect, 0, &copy.b), 0);
    EXPECT_EQ(p->full.lpData, nullptr);  // the page is unmapped at the end
    // The copy above unmapped the page, so it has to be loaded again before it can serve as the
    // source of the reference.
    ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
    const int32_t cut[4] = {10, 5, 30, 25};
    ASSERT_EQ(zel::ZelILibPgMemCopyArea(&p->full, &reference.b, cut, nullptr), 0);
    EXPECT_EQ(rowBytes(&copy.head()), rowBytes(&reference.head()));
  }
  // The page's vertical resolution halved: the copy's height doubles and
  // both resolutions are the higher one.
  ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
  // Written straight into the mapped record. The calls below unmap the page at their end and still
  // rely on this value, so it has to stay in the page's block.
  static_cast<II_PGIMGINFO*>(zel::pgmem::data(p->full))->dwYRes = 100;
  for (int32_t annotations : {0, 1}) {
    SCOPED_TRACE(annotations);
    HeldBlock copy;
    ASSERT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, &rect, annotations, &copy.b), 0);
    // The rectangle is 20 x 20 page pixels. At 200 by 100 dpi its rows are doubled, 20 x 200 / 100
    // = 40, while the width stays 20.
    EXPECT_EQ(std::pair(copy.head().dwNumHPxl, copy.head().dwNumVPxl), std::pair(20u, 40u));
    EXPECT_EQ(std::pair(copy.head().dwXRes, copy.head().dwYRes), std::pair(200u, 200u));
  }
  {
    HeldBlock whole;
    // A null rectangle means the whole page: 64 wide, and 48 x 2 = 96 high.
    ASSERT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, nullptr, 0, &whole.b), 0);
    EXPECT_EQ(std::pair(whole.head().dwNumHPxl, whole.head().dwNumVPxl), std::pair(64u, 96u));
  }
  const RECT outside{70, 0, 90, 10};
  II_MEMBLK none;
  // Filled with a pattern first, so a kind of 0 afterwards proves that the failed call cleared the
  // block.
  std::memset(&none, 0x33, sizeof none);
  EXPECT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, &outside, 0, &none), 1432);
  EXPECT_EQ(none.dwKind, 0u);
  // An item burnt in through the common sub-routine library's drawing.
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(zel::page::load(p, 1, nullptr), 0);
  ASSERT_EQ(zel::page::loadAntInfo(p, &info), 0);
  ZelCreateAntInfo record = zeltest::creation(2, 4, 6, 20, 14);
  record.xres = record.yres = 200;
  record.pageWidth = 64, record.pageHeight = 48;
  ZelAntItem* item = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info, &item, &record), 0);
  HeldBlock burnt, plain;
  EXPECT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, &rect, 1, &burnt.b), 0);
  EXPECT_EQ(ZelILGetPgImgInfoMemInRect(grey.get(), 1, &rect, 0, &plain.b), 0);
  // Only a difference is asked for: the same rectangle with and without the annotations must not
  // give the same rows.
  EXPECT_NE(rowBytes(&burnt.head()), rowBytes(&plain.head()));
}

// A preview returns a corrected DIB of the rectangle and works on no data that stays: the page's
// hash, its changed flag, its files and the user's temporary folder are compared around each call.
TEST_F(PageDisplay, PreviewsShowTheCorrectionAndChangeNothing) {
  Image bw = open(0, "bw.pdk"), grey = open(2, "grey.pdk"), colour = open(6, "colour.pdk");
  const IC_FRACTION level{30, 100}, none{0, 100};
  const ZelBWMethodInfo dither{1, 1, 0, 100, 0};
  // 40 x 30 pixels, shown at 80 x 60, so the previews are enlarged twice.
  const RECT rect{4, 4, 44, 34};
  using Preview = std::function<int32_t(ZelImgHandle*, BITMAPINFOHEADER**, void**)>;
  struct Row {
    const char* what;
    ZelImgHandle* image;
    Preview run;
    int32_t bitCount;
  };
  // The depth expected follows the correction and the grey switch: the median of a black-and-white
  // page comes in 8 bits with the switch at 1 and in 1 bit with it at 0.
  const std::vector<Row> rows = {
      {"colour", colour.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILColorCorrectionForPreview(i, 1, 0, &rect, 80, 60, h, b, &level, &level, &level, nullptr);
       },
       24},
      {"gamma", grey.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILGammaCorrectionForPreview(i, 1, 0, &rect, 80, 60, h, b, &level, &none, &none, &none, &none,
                                               nullptr);
       },
       8},
      {"sharpening", colour.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILMTFCorrectionForPreview(i, 1, 0, &rect, 80, 60, h, b, 0, 4, nullptr);
       },
       24},
      {"median of black and white in greys", bw.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILMedianFilteringForPreview(i, 1, 0, &rect, 80, 60, h, b, 3, 1, nullptr);
       },
       8},
      {"median of black and white", bw.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILMedianFilteringForPreview(i, 1, 0, &rect, 80, 60, h, b, 3, 0, nullptr);
       },
       1},
      {"black and white of colour", colour.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILConvertToBWForPreview(i, 1, 0, &rect, 80, 60, h, b, &dither, nullptr);
       },
       1},
      {"angle of black and white in greys", bw.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILRotationByAngleForPreview(i, 1, 0, &rect, 80, 60, h, b, 3.0, 1, nullptr);
       },
       8},
      {"angle of colour", colour.get(),
       [&](ZelImgHandle* i, BITMAPINFOHEADER** h, void** b) {
         return ZelILRotationByAngleForPreview(i, 1, 0, nullptr, 80, 60, h, b, -2.5, 1, nullptr);
       },
       24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string before = fullHash(row.image);
    const auto files = filesOf(row.image);
    // Taken before the call, so a working file left in the temporary folder would show up as a new
    // entry.
    const auto temp = zeltest::entries(zel::gen::userTempFolder());
    HeldDib dib;
    ASSERT_EQ(row.run(row.image, &dib.info, &dib.bits), 0);
    EXPECT_EQ(dib.info->biBitCount, row.bitCount);
    EXPECT_EQ(std::pair(dib.info->biWidth, dib.info->biHeight), std::pair(80, 60));
    EXPECT_EQ(fullHash(row.image), before);
    EXPECT_FALSE(pageOf(row.image)->flags & zel::page::kChanged);
    EXPECT_EQ(filesOf(row.image), files);
    EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), temp);
  }
  HeldDib dib;
  // As with the real conversion, a black-and-white page needs none: 1005, and no DIB.
  EXPECT_EQ(ZelILConvertToBWForPreview(bw.get(), 1, 0, &rect, 80, 60, &dib.info, &dib.bits, &dither, nullptr), 1005);
  EXPECT_EQ(dib.info, nullptr);
}

TEST_F(PageDisplay, ReducedDisplaysGoThroughTheResolutionLibraryWhileItIsLoaded) {
  Image bw = open(0, "bw.pdk", 1700, 40), grey = open(2, "grey.pdk");
  {
    HeldDib dib;
    ASSERT_EQ(ZelILResolutionConvertGrayFromBw(bw.get(), 1, 1, &dib.info, &dib.bits, 2), 0);
    // Reduced by 2, the 40 rows become 20. The width is 864 and not 1700 / 2 = 850, so the caller
    // has to take it from the header.
    EXPECT_EQ(std::pair(dib.info->biWidth, dib.info->biHeight), std::pair(864, 20));
    EXPECT_EQ(dib.info->biBitCount, 4);
  }
  {
    HeldDib dib;
    ASSERT_EQ(ZelILResolutionConvertBw(bw.get(), 1, 0, 425, 10, &dib.info, &dib.bits), 0);
    // Here the size is given by the caller, and the width comes out exactly as asked.
    EXPECT_EQ(std::pair(dib.info->biWidth, dib.info->biBitCount), std::pair(425, uint16_t(1)));
  }
  HeldDib dib;
  // The source has to be black and white; a grey page is answered with 1805, a missing page with
  // 1104.
  EXPECT_EQ(ZelILResolutionConvertGrayFromBw(grey.get(), 1, 0, &dib.info, &dib.bits, 2), 1805);
  EXPECT_EQ(ZelILResolutionConvertGrayFromBw(bw.get(), 2, 0, &dib.info, &dib.bits, 2), 1104);
  // From here on the library is gone. The next call has the arguments of the one that succeeded
  // above, so 1804 can only come from the library's absence.
  ZelTnLibExit();
  EXPECT_EQ(ZelILResolutionConvertGrayFromBw(bw.get(), 1, 1, &dib.info, &dib.bits, 2), 1804);
  EXPECT_EQ(ZelILResolutionConvertBw(bw.get(), 1, 1, 10, 10, &dib.info, &dib.bits), 1804);
  EXPECT_EQ(dib.info, nullptr);
}

// The viewer's start with the outside libraries named but absent: it
// starts, and their features answer "not loaded".
class WithoutOutsideLibraries : public zeltest::ZelDocument {
 protected:
  // Names library files that do not exist, so the start has something to load and fails at it.
  std::string dllSection() const override { return "[Dll]\r\nTnLib=tnMissing.dll\r\nCmmLib=cmmMissing.dll\r\n"; }
};

TEST_F(WithoutOutsideLibraries, TheStartCarriesOnAndTheirFeaturesAnswerNotLoaded) {
  // The start itself has succeeded by now; the missing libraries show only in these queries and in
  // the codes below.
  EXPECT_EQ(ZelTnLibLoaded(), 0);
  EXPECT_EQ(ZelCmmLibLoaded(), 0);
  // The page is a block made in memory, so no document is needed to reach the library's entry.
  HeldBlock page(zeltest::blockOf(0, 64, 40, false, [](uint32_t) { return uint8_t(0xF0); }));
  HeldDib dib;
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&page.b, 2, &dib.info, &dib.bits), 1804);
  ZelCmmInfo info{};
  info.enabled = 1;
  EXPECT_EQ(ZelCmmLibSelectCmmEngine(&info), 2104);
}

}  // namespace page_display_test

namespace page_display_test {

// The display image of a high-resolution page: its sizes at the display
// resolution, halves rounded up, never below one pixel.
TEST(DisplaySizes, LengthsAtTheDisplayResolution) {
  struct Case {
    uint32_t v, display, resolution, length;
  };
  // 1728 pixels from 204 to 100 are 847.06, so 847. A single pixel from 400 to 10 would be 0.025
  // and is held at 1. A resolution of 0 gives the length back unchanged, so it is never divided
  // by, and equal resolutions change nothing either.
  for (const Case& c : {Case{1728, 100, 204, 847}, Case{2287, 100, 196, 1167}, Case{2480, 50, 300, 413},
                        Case{3508, 50, 300, 584}, Case{3, 100, 200, 2}, Case{1, 100, 200, 1}, Case{1, 10, 400, 1},
                        Case{640, 100, 0, 640}, Case{1000, 300, 300, 1000}})
    EXPECT_EQ(zel::page::atDisplay(c.v, c.display, c.resolution), c.length)
        << c.v << " at " << c.resolution << " to " << c.display;
}

}  // namespace page_display_test
