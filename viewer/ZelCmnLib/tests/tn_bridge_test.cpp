// The outside resolution library bound by name (the real tnLib and copies
// of it that lack an entry), and black-and-white pages reduced through it:
// the widths of every factor, the grey levels and the resampled pixels
// against plain counts of the source's pixels, bitmap handles and page
// blocks alike.
#include <plat/library.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/resolution.h>

#include <cstring>
#include <vector>

#include "bridge_test_support.h"
#include "doc_test_support.h"

namespace tn_bridge_test {

using zeltest::HeldBlock;
using zeltest::HeldDib;

// The binding test takes these names out of the library one at a time. Binding must fail for each
// of them except TnBm_read, so an entry that becomes optional needs its exception there.
const char* const kEntries[] = {"TnRl2BmpMM",  "TnRl2BmpMF",  "TnRl2BmpFM",  "TnRl2BmpFF", "TnZoomImgMM",
                                "TnZoomImgMF", "TnZoomImgFM", "TnZoomImgFF", "TnBm_open",  "TnBm_close",
                                "TnBm_read",   "TnBm_hread",  "TnBm_write",  "TnRl_open",  "TnRl_close",
                                "TnRl_hread",  "TnRotImgMM",  "TnRotImgMF",  "TnRotImgFM", "TnRotImgFF"};

// Source byte number i. The product alone repeats every 256 bytes, and the shifted terms break
// that period: byte 0 is 0 while byte 256 is 88. Lines that get swapped or shifted therefore show
// up in the comparisons.
uint8_t pattern(uint32_t i) { return uint8_t((i * 37) ^ ((i >> 5) * 11) ^ (i >> 11)); }

// Pixel x of memory line y of a black-and-white head, 1 for white; past
// the width white, as the padded copy makes it.
int white(const II_PGIMGINFO& h, uint64_t x, uint64_t y) {
  // This has to come before the address is formed. greyReference asks for columns well past the
  // line: 2000 wide by 6 reaches column 2111, which is byte 263, while the pixels fill only 250
  // bytes. Without the test it would count bits of the following line.
  if (x >= h.dwNumHPxl) return 1;
  const uint8_t* line = reinterpret_cast<const uint8_t*>(&h) + II_PGIMGINFO_BITS + y * h.dwLineBytes;
  // The leftmost pixel is the top bit of its byte: x = 10 is byte 1, shifted right by 5.
  return (line[x / 8] >> (7 - x % 8)) & 1;
}

// The share of white in each factor x factor box, 0 to 15, line by line.
std::vector<uint8_t> greyReference(const II_PGIMGINFO& h, uint32_t factor, uint32_t width, uint32_t height) {
  // The caller gives width and height, as the reduced width does not follow from the page width
  // and factor alone.
  std::vector<uint8_t> out;
  const uint32_t area = factor * factor;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t count = 0;
      for (uint32_t dy = 0; dy < factor; ++dy)
        for (uint32_t dx = 0; dx < factor; ++dx)
          count += uint32_t(white(h, uint64_t(x) * factor + dx, uint64_t(y) * factor + dy));
      // Rounded to the nearest level. With factor 2 the area is 4, so 0 to 4 white pixels give
      // levels 0, 4, 8, 11 and 15. With factor 1 the result is 0 or 15.
      out.push_back(uint8_t((count * 15 + area / 2) / area));
    }
  return out;
}

// Unpacks a 4-bit image into one level per byte, the form greyReference returns. The image is an
// untyped pointer read through lineOf, so the same code serves dibLine and handleLine; the pointer
// must be of the type that lineOf casts it to.
std::vector<uint8_t> levelsOf(const uint8_t* (*lineOf)(const void*, uint32_t), const void* image, uint32_t width,
                              uint32_t height) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = lineOf(image, y);
    // The even pixel is the high half of the byte: x = 4 and x = 5 are the high and low halves of
    // byte 2.
    for (uint32_t x = 0; x < width; ++x) out.push_back(uint8_t(x % 2 ? line[x / 2] & 15 : line[x / 2] >> 4));
  }
  return out;
}

const uint8_t* dibLine(const void* dib, uint32_t y) { return static_cast<const HeldDib*>(dib)->line(y); }

// Black in the output when any source pixel its span covers is black.
std::vector<uint8_t> bwReference(const II_PGIMGINFO& h, uint32_t width, uint32_t height) {
  // Source range of output pixel i, with b excluded. From 333 to 101, pixel 1 covers 3 to 5 and
  // pixel 100 covers 329 to 332. When enlarging, the division can give an empty range, and the a +
  // 1 keeps one pixel in it: from 100 to 250, pixel 1 has both ends at 0 and so covers pixel 0.
  auto span = [](uint64_t i, uint64_t n, uint64_t size, uint64_t& a, uint64_t& b) {
    a = std::min(i * size / n, size - 1);
    b = std::max(std::min((i + 1) * size / n, size), a + 1);
  };
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y) {
    uint64_t y0, y1;
    span(y, height, h.dwNumVPxl, y0, y1);
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t x0, x1;
      span(x, width, h.dwNumHPxl, x0, x1);
      int black = 0;
      // One black pixel is enough, however many white ones share the span.
      for (uint64_t sy = y0; sy < y1; ++sy)
        for (uint64_t sx = x0; sx < x1; ++sx) black |= !white(h, sx, sy);
      out.push_back(uint8_t(black ? 0 : 1));
    }
  }
  return out;
}

// The 1-bit counterpart of levelsOf, with 1 for white as in bwReference, so that the two vectors
// compare directly.
std::vector<uint8_t> bitsOf(const uint8_t* (*lineOf)(const void*, uint32_t), const void* image, uint32_t width,
                            uint32_t height) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) out.push_back(uint8_t((lineOf(image, y)[x / 8] >> (7 - x % 8)) & 1));
  return out;
}

class TnBridge : public zeltest::ZelDocument {
 protected:
  std::string tnLib() const { return program_ + "/tnLib.so"; }
};

TEST_F(TnBridge, TheLibraryBindsWithEveryEntryButTnBmRead) {
  // The viewer's start bound it from its cfg's default name.
  EXPECT_EQ(ZelTnLibLoaded(), 1);
  for (const char* entry : kEntries) {
    SCOPED_TRACE(entry);
    // Each copy has a file name of its own, so no entry is tested against the copy made for
    // another.
    const std::string lacking = zeltest::libraryWithout(tnLib(), entry, rootPath(std::string("tn_") + entry + ".so"));
    const bool optional = std::strcmp(entry, "TnBm_read") == 0;
    // TnBm_read stands in the middle of the list, so the entries after it also show that a failed
    // binding drops the one that was in force: the loaded state goes from 1 back to 0.
    EXPECT_EQ(ZelTnLibInit(lacking.c_str()), optional ? 0 : 1803);
    EXPECT_EQ(ZelTnLibLoaded(), optional ? 1 : 0);
  }
  // A file that cannot be loaded has its own result, apart from the 1803 of a library that lacks
  // an entry.
  EXPECT_EQ(ZelTnLibInit(rootPath("Missing.so").c_str()), 1802);
  EXPECT_EQ(ZelTnLibLoaded(), 0);
  // Binding again lets the first binding go.
  ASSERT_EQ(ZelTnLibInit(tnLib().c_str()), 0);
  ASSERT_EQ(ZelTnLibInit(tnLib().c_str()), 0);
  EXPECT_EQ(ZelTnLibLoaded(), 1);
  // One exit undoes both bindings above, so they are not counted. The second exit below runs with
  // nothing bound.
  ZelTnLibExit();
  EXPECT_EQ(ZelTnLibLoaded(), 0);
  ZelTnLibExit();
}

TEST_F(TnBridge, ConversionsNeedTheLibraryAndABlackAndWhiteSource) {
  HeldBlock bw(zeltest::blockOf(0, 64, 40, true, pattern)), grey(zeltest::blockOf(2, 64, 40, false, pattern));
  zeltest::Handle greyHandle;
  {
    ZelBmpHandle* h = nullptr;
    ASSERT_EQ(ZelBmpCreateHandleEx(&h, "grey", 2, 64, 40, 200, 200, 0, nullptr), 0);
    greyHandle.reset(h);
  }
  HeldDib dib;
  // Starts as a value that is not null, so the check below proves that a refused conversion clears
  // the caller's pointer.
  ZelBmpHandle* made = reinterpret_cast<ZelBmpHandle*>(uintptr_t(1));
  ASSERT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&grey.b, 2, &dib.info, &dib.bits), 1805);
  EXPECT_EQ(ZelTnLibResolutionConvertBwByPgImgInfoMem(&grey.b, 10, 10, &dib.info, &dib.bits), 1805);
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBw(greyHandle.get(), &made, 2), 1805);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(ZelTnLibResolutionConvertBw(greyHandle.get(), &made, 10, 10), 1805);
  // A factor the library is not given, and no size to resample into.
  for (int32_t factor : {0, 5, 7, 256, -2}) {
    // The factors that do convert are in the cases of the grey reduction test.
    SCOPED_TRACE(factor);
    EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&bw.b, factor, &dib.info, &dib.bits), 1806);
  }
  EXPECT_EQ(ZelTnLibResolutionConvertBwByPgImgInfoMem(&bw.b, 0, 10, &dib.info, &dib.bits), 1806);
  // Nothing left of a page shorter than the factor.
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&bw.b, 64, &dib.info, &dib.bits), 1806);
  // dib has been passed to every refused call so far, and none may leave a pointer in it that its
  // holder would take for an image.
  EXPECT_EQ(dib.info, nullptr);
  EXPECT_EQ(dib.bits, nullptr);
  // A block without a view.
  II_MEMBLK lost{};
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&lost, 2, &dib.info, &dib.bits), 1433);

  // Must follow the checks above, as from here on the missing library decides every result.
  ZelTnLibExit();
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&bw.b, 2, &dib.info, &dib.bits), 1804);
  EXPECT_EQ(ZelTnLibResolutionConvertBwByPgImgInfoMem(&bw.b, 10, 10, &dib.info, &dib.bits), 1804);
  // The grey handle gave 1805 while the library was bound. It now gives 1804, so the library is
  // checked before the kind of source.
  EXPECT_EQ(ZelTnLibResolutionConvertGrayFormBw(greyHandle.get(), &made, 2), 1804);
  EXPECT_EQ(ZelTnLibResolutionConvertBw(greyHandle.get(), &made, 10, 10), 1804);
  // No call, refused for its arguments or for want of the library, may leave a view of the source
  // behind.
  EXPECT_EQ(bw.b.lpData, nullptr);
}

TEST_F(TnBridge, GreyReductionsHaveTheirWidthsAndCountTheWhiteOfEveryBox) {
  // reduced is the expected width, which is not simply width divided by factor. 333 by 8 gives 44,
  // or 352 source columns with 19 of them padding; 333 by 32 gives 10, or 320 columns, and the
  // last 13 are left out.
  struct Case {
    int32_t width, height, factor;
    uint32_t reduced;
  };
  // 2000 by 4 gives 504, by 6 352 (the source padded to 2112); 1700 by 2
  // gives 864.  The columns past the page's own width are white.
  const Case cases[] = {{2000, 48, 4, 504},  {2000, 48, 6, 352}, {1700, 40, 2, 864}, {100, 30, 1, 100},
                        {100, 30, 3, 42},    {333, 70, 8, 44},   {333, 70, 16, 22},  {333, 300, 32, 10},
                        {1000, 300, 64, 16}, {1000, 300, 128, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " by " << c.factor);
    HeldBlock page(zeltest::blockOf(0, c.width, c.height, true, pattern, 204, 196));
    HeldDib dib;
    ASSERT_EQ(ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(&page.b, c.factor, &dib.info, &dib.bits), 0);
    EXPECT_EQ(page.b.lpData, nullptr);
    // Lines are not padded as columns are: 70 lines by 16 give 4, and the last 6 lines are
    // dropped.
    const uint32_t height = uint32_t(c.height / c.factor);
    EXPECT_EQ(uint32_t(dib.info->biWidth), c.reduced);
    EXPECT_EQ(dib.info->biHeight, int32_t(height));
    EXPECT_EQ(dib.info->biBitCount, 4);
    // Resolutions of the page, not divided by the factor.
    EXPECT_EQ(dib.info->biXPelsPerMeter, 8031);
    // 196 dots per inch are 7716.5 per metre, rounded to the nearest whole number; 204 are
    // 8031.496 and give the 8031 above.
    EXPECT_EQ(dib.info->biYPelsPerMeter, 7717);
    EXPECT_EQ(dib.table()[15].rgbRed, 255);
    // Level n has the grey value 17 n, so that 15 is full white. Bitmap handles get a different
    // ramp.
    EXPECT_EQ(dib.table()[1].rgbGreen, 17);
    // The conversion left the block without a view, so the head is fetched only now. h is valid
    // until the unmapView below.
    const II_PGIMGINFO& h = page.head();
    EXPECT_EQ(levelsOf(dibLine, &dib, c.reduced, height), greyReference(h, uint32_t(c.factor), c.reduced, height));
    zel::pgmem::unmapView(page.b);
  }
}

TEST_F(TnBridge, ResamplingKeepsEveryBlackPixelAndTheSourceColours) {
  // Sparse black on white: a thin line must survive a reduction.
  auto sparse = [](uint32_t i) { return uint8_t(i % 53 == 7 ? 0xEF : 0xFF); };
  struct Case {
    int32_t width, height, toWidth, toHeight;
  };
  // A reduction by 4 both ways, an enlargement by uneven ratios, and a copy at the same size. In
  // the first, a lone black pixel at column 59 must blacken output column 14, which covers 56 to
  // 59, though it is one of 16 pixels there.
  for (const Case& c : {Case{1728, 300, 432, 75}, Case{100, 40, 250, 97}, Case{77, 50, 77, 50}}) {
    SCOPED_TRACE(testing::Message() << c.width << " to " << c.toWidth);
    HeldBlock page(zeltest::blockOf(0, c.width, c.height, false, sparse, 200, 100));
    HeldDib dib;
    ASSERT_EQ(ZelTnLibResolutionConvertBwByPgImgInfoMem(&page.b, c.toWidth, c.toHeight, &dib.info, &dib.bits), 0);
    EXPECT_EQ(dib.info->biWidth, c.toWidth);
    EXPECT_EQ(dib.info->biHeight, c.toHeight);
    EXPECT_EQ(dib.info->biBitCount, 1);
    EXPECT_EQ(dib.info->biYPelsPerMeter, 3937);
    EXPECT_EQ(dib.table()[1].rgbBlue, 255);
    EXPECT_EQ(dib.table()[0].rgbBlue, 0);
    EXPECT_EQ(bitsOf(dibLine, &dib, uint32_t(c.toWidth), uint32_t(c.toHeight)),
              bwReference(page.head(), uint32_t(c.toWidth), uint32_t(c.toHeight)));
  }
}

// Line y of a bitmap handle, for levelsOf and bitsOf. The handle must be mapped, and the pointer
// is good only while it stays so.
const uint8_t* handleLine(const void* handle, uint32_t y) {
  int32_t row = 0;
  uint32_t size = 0;
  uint8_t* bits = nullptr;
  ZelBmpGetBitmapMemory(const_cast<ZelBmpHandle*>(static_cast<const ZelBmpHandle*>(handle)), &row, &size, &bits);
  return bits + size_t(y) * uint32_t(row);
}

TEST_F(TnBridge, BitmapHandlesGiveTheSameImagesAsPageBlocks) {
  HeldBlock page(zeltest::blockOf(0, 333, 90, false, pattern));
  const II_PGIMGINFO& h = page.head();
  // The page's bits are handed to the new handle as they are, which is right only if both kinds of
  // image pad their lines alike.
  ASSERT_EQ(uint32_t(ZelBmpGetOneLineSize(1, 333)), h.dwLineBytes);
  ZelBmpHandle* made = nullptr;
  ASSERT_EQ(ZelBmpCreateHandleEx(&made, "page one", 0, 333, 90, 200, 100, h.dwImgSize,
                                 reinterpret_cast<const uint8_t*>(&h) + II_PGIMGINFO_BITS),
            0);
  zeltest::Handle source(made);
  // Unmapped on purpose: the conversion has to map the source itself and, as checked after it,
  // leave it unmapped again.
  ASSERT_EQ(ZelBmpUnMapView(source.get()), 0);

  ASSERT_EQ(ZelTnLibResolutionConvertGrayFormBw(source.get(), &made, 3), 0);
  zeltest::Handle grey(made);
  EXPECT_EQ(ZelBmpIsMapped(source.get()), 0);
  int32_t type = -1, width = 0, height = 0, x = 0, y = 0;
  ZelBmpGetImgType(grey.get(), &type);
  ZelBmpGetRectSize(grey.get(), &width, &height);
  ZelBmpGetResolution(grey.get(), &x, &y);
  EXPECT_EQ(type, 1);
  // 116 columns of 3 take in 348 source pixels, the last 15 of them white padding; 90 lines give
  // 30.
  EXPECT_EQ(std::pair(width, height), std::pair(116, 30));
  EXPECT_EQ(std::pair(x, y), std::pair(200, 100));
  char title[260] = {};
  ZelBmpGetImgTitle(grey.get(), title);
  EXPECT_STREQ(title, "page one");
  uint32_t count = 0;
  RGBQUAD ramp[256];
  ASSERT_EQ(ZelBmpGetColor(grey.get(), &count, ramp), 0);
  ASSERT_EQ(count, 16u);
  // The ramp is uneven and its top four levels are all white. A box of 9 with 7 white pixels has
  // level 12 and shows as 255, so the pixels below are compared by level and not by colour.
  const uint8_t levels[16] = {0, 75, 95, 115, 125, 135, 144, 180, 190, 200, 210, 220, 255, 255, 255, 255};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ramp[i].rgbGreen, levels[i]) << i;
  EXPECT_EQ(levelsOf(handleLine, grey.get(), 116, 30), greyReference(h, 3, 116, 30));

  ASSERT_EQ(ZelTnLibResolutionConvertBw(source.get(), &made, 101, 45), 0);
  zeltest::Handle resampled(made);
  ZelBmpGetImgType(resampled.get(), &type);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(bitsOf(handleLine, resampled.get(), 101, 45), bwReference(h, 101, 45));

  TNBITMAP record{};
  ASSERT_EQ(ZelTnLibSetTNBITMAPFromBmpHandle(resampled.get(), &record), 0);
  EXPECT_EQ(record.width, 101u);
  EXPECT_EQ(record.height, 45u);
  EXPECT_EQ(record.lines, 45u);
  EXPECT_EQ(record.bytesPerLine, 16u);
  // The record points into the handle's own memory and holds no copy, so it must not be used after
  // the unmapping that follows.
  EXPECT_EQ(record.bits, handleLine(resampled.get(), 0));
  ZelBmpUnMapView(resampled.get());
  EXPECT_EQ(ZelTnLibSetTNBITMAPFromBmpHandle(resampled.get(), &record), ZEL_BMP_NOT_MAPPED);
}

// The library's own quarter turns, against netpbm's pamflip.
TEST_F(TnBridge, TheLibrarysQuarterTurnsMatchPamflip) {
  testkit::Page page = testkit::noisePage({45, 29}, 5, 0.4);
  const std::string in = rootPath("in.pbm"), out = rootPath("out.pbm");
  ASSERT_TRUE(testkit::writePnm(page, in));
  plat::Library lib = plat::Library::load(tnLib());
  // Only the type is taken from the declaration; the function itself comes from the loaded file,
  // so lib has to outlive rotate.
  auto rotate = lib.function<decltype(&::TnRotImgMM)>("TnRotImgMM");
  ASSERT_NE(rotate, nullptr);
  struct Case {
    int32_t turn;
    const char* flip;
  };
  for (const Case& c : {Case{1, "-cw"}, Case{2, "-r180"}, Case{3, "-ccw"}}) {
    SCOPED_TRACE(c.flip);
    ASSERT_TRUE(testkit::runTool({"pamflip", c.flip, in}, out).ok());
    testkit::Page expected;
    ASSERT_TRUE(testkit::readPnm(out, expected));
    // pamflip's result gives the target's size. A quarter turn of 45 by 29 needs 29 by 45, and as
    // the sides differ, mixed-up axes cannot pass.
    testkit::Page turned = testkit::blankPage(expected.width, expected.height);
    TNBITMAP from{0, uint32_t(page.width), uint32_t(page.height), uint32_t(page.stride), uint32_t(page.height),
                  0, page.bits.data()};
    TNBITMAP to{0, uint32_t(turned.width), uint32_t(turned.height), uint32_t(turned.stride), uint32_t(turned.height),
                0, turned.bits.data()};
    ASSERT_EQ(rotate(&from, &to, c.turn), 1);
    EXPECT_TRUE(turned.samePixels(expected));
  }
  TNBITMAP from{0, uint32_t(page.width), uint32_t(page.height), uint32_t(page.stride), uint32_t(page.height),
                0, page.bits.data()};
  EXPECT_EQ(rotate(&from, &from, 1), 0);  // sizes that do not fit the turn
}

}  // namespace tn_bridge_test
