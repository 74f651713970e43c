// The image correction library's operations on page memory blocks: new
// file-backed blocks from rectangles, display DIBs and thumbnails, and the
// source's view left as it was.
#include <testkit/tools.h>

#include <cstring>

#include "correction_test_support.h"
#include "doc_test_support.h"
#include "corrections/pg_correction.h"

namespace pg_correction_test {

// A block released with the object.
struct Block {
  II_MEMBLK b{};
  Block() = default;
  Block(const Block&) = delete;
  ~Block() { zel::pgmem::release(b); }
  // Reading the header maps an unmapped block and leaves it mapped, so size() and dpi() do the
  // same. A test that later expects lpData to be null must unmap the block itself.
  const II_PGIMGINFO& head() { return *zel::pgmem::pageHead(b); }
  std::pair<uint32_t, uint32_t> size() { return {head().dwNumHPxl, head().dwNumVPxl}; }
  std::pair<uint32_t, uint32_t> dpi() { return {head().dwXRes, head().dwYRes}; }
};

class PgCorrection : public zeltest::ZelDocument {
 protected:
  // A file-backed page with a pattern, unmapped.
  static void page(Block& out, int32_t imgType, int32_t width, int32_t height, int32_t xres = 200, int32_t yres = 200) {
    // The helper takes a single resolution, so both directions start as xres. The vertical one is
    // then overwritten in the header before the file-backed page is made from it.
    II_MEMBLK global = pageBlock(imgType, width, height, 3, xres);
    auto* h = static_cast<II_PGIMGINFO*>(global.lpData);
    h->dwYRes = uint32_t(yres);
    // ASSERT_EQ can only stand in a function that returns void, which is why the page comes back
    // through `out`.
    ASSERT_EQ(zel::pgmem::createPageIndirect(out.b, *h, iiPageBits(h), true, ""), 0);
    zel::pgmem::release(global);
    // The tests start from a block without a view, so a null lpData after an operation shows that
    // the operation removed the view it needed.
    zel::pgmem::unmapView(out.b);
  }
  // The grey levels of an 8-bit page in DIB layout, top row first.
  static std::vector<uint8_t> greys(Block& block) {
    // This must be read before head(), which maps the block; afterwards the answer would be true
    // for every block.
    bool mapped = block.b.lpData != nullptr;
    const II_PGIMGINFO& h = block.head();
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(&h) + II_PGIMGINFO_BITS;
    std::vector<uint8_t> out;
    // Rows are stored bottom-up, so the walk starts at the last one. Each takes dwNumHPxl bytes
    // and leaves out the line's padding: a page 31 wide gives 31 bytes of each 32-byte line. The
    // index is signed because the loop ends at -1.
    for (int64_t r = int64_t(h.dwNumVPxl) - 1; r >= 0; --r)
      out.insert(out.end(), bits + r * h.dwLineBytes, bits + r * h.dwLineBytes + h.dwNumHPxl);
    if (!mapped) zel::pgmem::unmapView(block.b);
    return out;
  }
};

TEST_F(PgCorrection, BlocksWithoutAViewAreRefusedAndNothingIsMade) {
  for (uint32_t kind : {II_MEMBLK_EMPTY, II_MEMBLK_GLOBAL}) {
    SCOPED_TRACE(kind);
    II_MEMBLK lost{};
    lost.dwKind = kind;
    II_MEMBLK out;
    // The pattern makes a write of zeros visible too, which a zeroed block would hide.
    std::memset(&out, 0x55, sizeof out);
    const II_MEMBLK untouched = out;
    EXPECT_EQ(zel::ZelILibPgMemCopyArea(&lost, &out, nullptr, nullptr), 1433);
    EXPECT_EQ(zel::ZelILibPgMemConvertTo16Gray(&lost, &out, nullptr, nullptr), 1433);
    // Starting at 1 shows that the refused call itself sets the angle to 0.
    double angle = 1;
    EXPECT_EQ(zel::ZelILibPgMemDetectionSlantAngle(&lost, &angle, nullptr), 1433);
    EXPECT_EQ(angle, 0);
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(zel::ZelILibPgMemToDib(&lost, &info, &bits, nullptr, 0, 0, 0, nullptr), 1433);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  }
}

TEST_F(PgCorrection, CopiesAndRectanglesKeepTheSourceAsItWas) {
  Block source;
  // Different resolutions across and down let the checks below notice when the two are swapped or
  // one is lost.
  page(source, 2, 64, 48, 200, 100);
  {
    // The whole block, byte for byte, and the source left unmapped.
    Block copy;
    ASSERT_EQ(zel::ZelILibPgMemCopyArea(&source.b, &copy.b, nullptr, nullptr), 0);
    // Checked before data() below, which maps the source again.
    EXPECT_EQ(source.b.lpData, nullptr);
    uint64_t a = 0, b = 0;
    const void* from = zel::pgmem::data(source.b, &a);
    const void* to = zel::pgmem::data(copy.b, &b);
    EXPECT_EQ(copy.head().dwSize, source.head().dwSize);
    EXPECT_EQ(std::memcmp(from, to, II_PGIMGINFO_BLOCK(source.head().dwImgSize)), 0);
    // Without this the source would stay mapped, since greys() restores the state it finds, and
    // the null checks in the loop would fail.
    zel::pgmem::unmapView(source.b);
  }
  std::vector<uint8_t> all = greys(source);
  struct Case {
    int32_t rect[4];
    std::pair<uint32_t, uint32_t> size;
    uint32_t x, y;
  };
  // Right and bottom are exclusive, and rectangles are clipped to the 64 x 48 page. (10, 20, 110,
  // 70) ends at (64, 48) and leaves 54 x 28; (-5, -5, 4, 3) starts at (0, 0) and leaves 4 x 3.
  for (const Case& c : {Case{{10, 20, 110, 70}, {54, 28}, 10, 20}, Case{{10, 20, 40, 45}, {30, 25}, 10, 20},
                        Case{{-5, -5, 4, 3}, {4, 3}, 0, 0}, Case{{0, 0, 64, 48}, {64, 48}, 0, 0},
                        Case{{-1, -1, 70, 50}, {64, 48}, 0, 0}}) {
    SCOPED_TRACE(c.rect[2]);
    Block area;
    ASSERT_EQ(zel::ZelILibPgMemCopyArea(&source.b, &area.b, c.rect, nullptr), 0);
    EXPECT_EQ(area.size(), c.size);
    EXPECT_EQ(area.dpi(), std::pair(200u, 100u));
    std::vector<uint8_t> expected;
    // `all` holds 64 bytes a row without padding. For the first case, row 0 starts at 20 * 64 + 10
    // = 1290 and ends at 1344, exactly where row 21 begins.
    for (uint32_t y = 0; y < c.size.second; ++y)
      expected.insert(expected.end(), all.begin() + (c.y + y) * 64 + c.x, all.begin() + (c.y + y) * 64 + c.x + c.size.first);
    EXPECT_EQ(greys(area), expected);
    EXPECT_EQ(source.b.lpData, nullptr);
  }
  // A rectangle (10, 20, 110, 70) inside a larger page is 100 x 50.
  Block large;
  page(large, 2, 200, 100);
  Block area;
  const int32_t rect[4] = {10, 20, 110, 70};
  ASSERT_EQ(zel::ZelILibPgMemCopyArea(&large.b, &area.b, rect, nullptr), 0);
  EXPECT_EQ(area.size(), std::pair(100u, 50u));
  // A quarter turn of a rectangle swaps its sizes and the resolutions.
  Block turned;
  const int32_t wide[4] = {0, 0, 50, 25};
  ASSERT_EQ(zel::ZelILibPgMemRotationBySimpleAngle(&source.b, &turned.b, wide, 3, nullptr), 0);
  EXPECT_EQ(turned.size(), std::pair(25u, 50u));
  EXPECT_EQ(turned.dpi(), std::pair(100u, 200u));

  // Nothing left of a rectangle: refused, nothing made.
  const int32_t outside[4] = {64, 0, 80, 10}, empty[4] = {5, 5, 5, 9};
  II_MEMBLK out{};
  // The same condition gives a different code in each operation.
  EXPECT_EQ(zel::ZelILibPgMemCopyArea(&source.b, &out, outside, nullptr), 1432);
  EXPECT_EQ(zel::ZelILibPgMemConvertToBW(&source.b, &out, empty, 0, 10, nullptr), 1408);
  EXPECT_EQ(zel::ZelILibPgMemMedianFiltering(&source.b, &out, outside, 1, nullptr), 1427);
  EXPECT_EQ(out.dwKind, 0u);
}

TEST_F(PgCorrection, InversionMatchesPnminvertAndFailuresLeaveNoFile) {
  Block source;
  // A width that is not a multiple of four gives padded lines, so the inversion is also tested
  // with padding.
  page(source, 2, 31, 9);
  std::vector<uint8_t> levels = greys(source);
  const std::string in = rootPath("in.pgm"), out = rootPath("out.pgm");
  zeltest::writePgm(in, 31, 9, levels);
  ASSERT_TRUE(testkit::runTool({"pnminvert", in}, out).ok());
  {
    Block inverted;
    ASSERT_EQ(zel::ZelILibPgMemInvert(&source.b, &inverted.b, nullptr, nullptr), 0);
    EXPECT_EQ(greys(inverted), zeltest::readPgm(out));
    EXPECT_EQ(greys(source), levels);
  }
  // The source is alive at both listings, so only something left by the failing calls can make
  // them differ.
  const auto before = zeltest::entries(zel::gen::userTempFolder());
  // Installed only now, because the inversion compared with pnminvert above has to run before the
  // failing entries take effect.
  zeltest::StandInRetouch standIn;
  zeltest::failEntriesOnly(standIn.table);
  II_MEMBLK made{};
  IC_FRACTION level{0, 10};
  EXPECT_EQ(zel::ZelILibPgMemInvert(&source.b, &made, nullptr, nullptr), 1423);
  EXPECT_EQ(zel::ZelILibPgMemColorCorrection(&source.b, &made, nullptr, &level, &level, &level, nullptr), 1425);
  EXPECT_EQ(zel::ZelILibPgMemConvertToBWErrDith(&source.b, &made, nullptr, 0, nullptr), 1412);
  EXPECT_EQ(zel::ZelILibPgMemResolutionConvert(&source.b, &made, 1, 10, 10, nullptr), 1432);
  EXPECT_EQ(made.dwKind, 0u);
  EXPECT_EQ(source.b.lpData, nullptr);
  EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), before);
}

TEST_F(PgCorrection, ThumbnailsFollowThePrintedProportions) {
  Block tall;
  // At 200 x 100 dpi the page prints as 8.5 x 22 inches. Height is the limit: 160 / 22 * 8.5 =
  // 61.8, so 62 x 160. Proportions taken from the pixels alone would give about 120 x 155.
  page(tall, 2, 1700, 2200, 200, 100);
  II_MEMBLK thumb{};
  ASSERT_EQ(zel::ZelILibPgMemCreateThumb(&tall.b, &thumb, 120, 160, nullptr), 0);
  const II_TMBINFO* t = zel::pgmem::thumbHead(thumb);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::pair(t->dwNumHPxl, t->dwNumVPxl), std::pair(62u, 160u));
  EXPECT_EQ(tall.b.lpData, nullptr);
  zel::pgmem::release(thumb);

  Block bw;
  page(bw, 0, 64, 32);
  ASSERT_EQ(zel::ZelILibPgMemCreateThumb(&bw.b, &thumb, 32, 32, nullptr), 0);
  t = zel::pgmem::thumbHead(thumb);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->dwImgType, 2u);
  EXPECT_EQ(t->wNumColors, 256);
  // Palette entries are three bytes each, so entry 200 starts at byte 600. Equal first and third
  // bytes of 200 fit a grey ramp.
  EXPECT_EQ(std::tuple(t->byPalette[3 * 200], t->byPalette[3 * 200 + 2]), std::tuple(200, 200));
  zel::pgmem::release(thumb);
}

TEST_F(PgCorrection, DisplayDibsOfTheirSizeAndTheGreyDisplayOfBlackAndWhite) {
  Block grey;
  page(grey, 2, 40, 30, 300, 300);
  zeltest::StandInRetouch standIn;
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  // Sizes 0 give the image's own, copied with mode 0 whatever was asked.
  ASSERT_EQ(zel::ZelILibPgMemToDib(&grey.b, &info, &bits, nullptr, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(zeltest::StandInRetouch::lastResampleMode, 0);
  // 300 dpi is 300 / 0.0254 = 11811 pixels per metre. Lines of 40 bytes need no padding, so the
  // image size is plainly 40 * 30.
  EXPECT_EQ(std::tuple(info->biWidth, info->biHeight, info->biBitCount, info->biSizeImage, info->biXPelsPerMeter),
            std::tuple(40, 30, uint16_t(8), 40u * 30u, 11811));
  // The colour table directly follows the header in the same allocation, while the pixels are a
  // separate one; both are freed below.
  auto* table = reinterpret_cast<RGBQUAD*>(info + 1);
  EXPECT_EQ(table[77].rgbGreen, 77);
  EXPECT_EQ(std::memcmp(bits, reinterpret_cast<const uint8_t*>(&grey.head()) + II_PGIMGINFO_BITS, 40 * 30), 0);
  iiGlobalFree(info);
  iiGlobalFree(bits);
  // Removes the view that head() made for the comparison, so that the null check after the next
  // call tests that call.
  zel::pgmem::unmapView(grey.b);
  // A zoomed rectangle.
  const int32_t rect[4] = {0, 0, 20, 10};
  ASSERT_EQ(zel::ZelILibPgMemToDib(&grey.b, &info, &bits, rect, 1, 40, 20, nullptr), 0);
  // With a real change of size, 20 x 10 to 40 x 20, the requested mode is kept.
  EXPECT_EQ(zeltest::StandInRetouch::lastResampleMode, 1);
  EXPECT_EQ(std::pair(info->biWidth, info->biHeight), std::pair(40, 20));
  iiGlobalFree(info);
  iiGlobalFree(bits);
  EXPECT_EQ(grey.b.lpData, nullptr);

  // The grey display takes black and white only.
  EXPECT_EQ(zel::ZelILibPgMemToGrayDib(&grey.b, &info, &bits, nullptr, 10, 10, nullptr), 1421);
  // Both pointers still hold the addresses freed above, so null here shows that a refused call
  // clears its outputs.
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(bits, nullptr);
  Block bw;
  page(bw, 0, 64, 32);
  ASSERT_EQ(zel::ZelILibPgMemToGrayDib(&bw.b, &info, &bits, nullptr, 16, 8, nullptr), 0);
  EXPECT_EQ(std::tuple(info->biWidth, info->biHeight, info->biBitCount), std::tuple(16, 8, uint16_t(8)));
  EXPECT_EQ(reinterpret_cast<RGBQUAD*>(info + 1)[255].rgbBlue, 255);
  iiGlobalFree(info);
  iiGlobalFree(bits);
}

}  // namespace pg_correction_test
