// The image correction library's operations on bitmap handles, against the
// real library, netpbm's pamflip and pnminvert, and stand-in entries that
// fail.
#include <testkit/tools.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/correction.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "correction_test_support.h"
#include "doc_test_support.h"

namespace bmp_correction_test {

using zeltest::Handle;

// Builds bitmap handles with known bits and reads back their size, resolution, type and grey
// levels, so that the tests can compare an operation's result with the source or with a netpbm
// tool's output. The image types in use are 0 for black and white, 1 and 2 for 16 and 256 greys,
// 3, 4 and 5 for 8, 16 and 256 colours and 6 for 24-bit colour. A handle's bits can be reached
// while its view is mapped, and the tests check that operations leave this state as they found it.
class BmpCorrection : public zeltest::ZelDocument {
 protected:
  // An unmapped handle of `imgType` with a pattern in its bits.
  static Handle pattern(int32_t imgType, int32_t width, int32_t height, int32_t xDpi = 200, int32_t yDpi = 200) {
    // A new handle is already mapped, so its bits can be filled at once. It is unmapped before it
    // is returned, so that the operations under test have to map it themselves.
    ZelBmpHandle* h = nullptr;
    EXPECT_EQ(ZelBmpCreateHandleEx(&h, "page", imgType, width, height, xDpi, yDpi, 0, nullptr), 0);
    int32_t row = 0;
    uint32_t size = 0;
    uint8_t* bits = nullptr;
    EXPECT_EQ(ZelBmpGetBitmapMemory(h, &row, &size, &bits), 0);
    // The value depends on the byte's offset and its row, so shifted, swapped or mirrored rows
    // show up. With rows of 40 bytes, byte 41 is in row 1 and gets 41 * 37 + 11 = 1528, which is
    // 248 in eight bits.
    for (uint32_t i = 0; i < size; ++i) bits[i] = uint8_t(i * 37 + i / uint32_t(row) * 11);
    EXPECT_EQ(ZelBmpUnMapView(h), 0);
    return Handle(h);
  }
  static std::pair<int32_t, int32_t> sizeOf(ZelBmpHandle* h) {
    int32_t w = 0, ht = 0;
    EXPECT_EQ(ZelBmpGetRectSize(h, &w, &ht), 0);
    return {w, ht};
  }
  static std::pair<int32_t, int32_t> dpiOf(ZelBmpHandle* h) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(ZelBmpGetResolution(h, &x, &y), 0);
    return {x, y};
  }
  static int32_t typeOf(ZelBmpHandle* h) {
    int32_t t = -1;
    EXPECT_EQ(ZelBmpGetImgType(h, &t), 0);
    return t;
  }
  // The grey levels of an 8-bit handle, top row first.
  static std::vector<uint8_t> greys(ZelBmpHandle* h) {
    auto [w, ht] = sizeOf(h);
    // The mapped state is noted first and put back at the end, so reading the greys does not
    // disturb what the tests check with ZelBmpIsMapped.
    bool mapped = ZelBmpIsMapped(h) == 1;
    EXPECT_EQ(ZelBmpMapView(h), 0);
    int32_t row = 0;
    uint32_t size = 0;
    uint8_t* bits = nullptr;
    EXPECT_EQ(ZelBmpGetBitmapMemory(h, &row, &size, &bits), 0);
    std::vector<uint8_t> out;
    // Rows are stored bottom up, so the loop starts at the last one to give the top row first, as
    // a PGM file has it. Taking w bytes from each row drops the padding at its end.
    for (int32_t r = ht - 1; r >= 0; --r) out.insert(out.end(), bits + r * row, bits + r * row + w);
    if (!mapped) ZelBmpUnMapView(h);
    return out;
  }
  // The handle through a netpbm filter, as grey levels.
  std::vector<uint8_t> through(ZelBmpHandle* h, const std::vector<std::string>& filter) {
    // Writes the greys to a PGM file, runs the tool with that file as its last argument and its
    // output going to the second file, and reads this back. The handle itself is not changed.
    auto [w, ht] = sizeOf(h);
    const std::string in = rootPath("in.pgm"), out = rootPath("out.pgm");
    zeltest::writePgm(in, w, ht, greys(h));
    std::vector<std::string> argv = filter;
    argv.push_back(in);
    EXPECT_TRUE(testkit::runTool(argv, out).ok()) << filter[0];
    return zeltest::readPgm(out);
  }
};

TEST_F(BmpCorrection, ConversionsMakeTheirTargetTypeOrTheirCodeAndLeaveTheSourceAsItWas) {
  Handle grey = pattern(2, 40, 30), colour = pattern(6, 40, 30), bw = pattern(0, 40, 30);
  using Call = std::function<int32_t(ZelBmpHandle*, ZelBmpHandle**)>;
  struct Case {
    const char* name;
    ZelBmpHandle* source;
    Call call;
    // The sign tells the two meanings apart: 0 expects a black and white result, while -1408
    // expects the call to return 1408 and hand out nothing.
    int32_t result;  // the target type, or the code when negative
  };
  const RGBQUAD custom[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  // The conversions differ in the sources they take. Those to black and white refuse colour, the
  // plain one to 256 greys refuses a source that is already grey, and the one from black and white
  // refuses colour.
  const std::vector<Case> cases = {
      {"BW by threshold", grey.get(), [](auto s, auto o) { return ZelILibImgTypeConvertToBW(s, o, 0, 10, nullptr); }, 0},
      {"BW by threshold of colour", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertToBW(s, o, 0, 10, nullptr); }, -1408},
      {"BW by dither", grey.get(), [](auto s, auto o) { return ZelILibImgTypeConvertToBWDith(s, o, 2, nullptr); }, 0},
      {"BW by dither of colour", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertToBWDith(s, o, 2, nullptr); }, -1409},
      {"BW by diffusion", grey.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertToBWErrDith(s, o, 0, nullptr); }, 0},
      {"BW by diffusion of colour", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertToBWErrDith(s, o, 1, nullptr); }, -1412},
      {"256 greys of colour", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo256Gray(s, o, 0, nullptr); }, 2},
      {"256 greys of grey", grey.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo256Gray(s, o, 1, nullptr); }, -1414},
      {"256 greys of BW", bw.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo256GrayFromBW(s, o, 2, nullptr); }, 2},
      {"256 greys of colour by window", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo256GrayFromBW(s, o, 2, nullptr); }, -1414},
      {"greys by palette", colour.get(), [](auto s, auto o) { return ZelILibImgTypeConvertToGray(s, o, nullptr); }, 2},
      {"16 greys", grey.get(), [](auto s, auto o) { return ZelILibImgTypeConvertTo16Gray(s, o, nullptr); }, 1},
      {"8 colours", colour.get(), [](auto s, auto o) { return ZelILibImgTypeConvertTo8RGB(s, o, 0, 10, nullptr); }, 3},
      {"8 colours by dither", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo8RGBDith(s, o, 1, nullptr); }, 3},
      {"8 colours by diffusion", colour.get(),
       [](auto s, auto o) { return ZelILibImgTypeConvertTo8RGBErrDith(s, o, 0, nullptr); }, 3},
      {"16 colours", colour.get(), [](auto s, auto o) { return ZelILibImgTypeConvertTo16RGB(s, o, nullptr); }, 4},
      {"256 colours", colour.get(), [](auto s, auto o) { return ZelILibImgTypeConvertTo256RGB(s, o, nullptr); }, 5},
      {"256 colours of a table", colour.get(),
       [&](auto s, auto o) { return ZelILibImgTypeConvertTo256RGBEx(s, o, 2, custom, nullptr); }, 5},
      {"16M colours", grey.get(), [](auto s, auto o) { return ZelILibImgTypeConvertTo16MRGB(s, o, nullptr); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value 1 is no real handle. It makes the null check after a refused conversion
    // meaningful, since the call must have written the null itself.
    ZelBmpHandle* made = reinterpret_cast<ZelBmpHandle*>(1);
    std::vector<uint8_t> before = greys(c.source);
    int32_t r = c.call(c.source, &made);
    // The handle gets its owner before any check, so a failing ASSERT that leaves the test early
    // still frees it.
    Handle owner(made);
    EXPECT_EQ(ZelBmpIsMapped(c.source), 0);
    EXPECT_EQ(greys(c.source), before);
    if (c.result < 0) {
      EXPECT_EQ(r, -c.result);
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(typeOf(made), c.result);
    EXPECT_EQ(sizeOf(made), std::pair(40, 30));
    EXPECT_EQ(dpiOf(made), std::pair(200, 200));
    char title[260];
    EXPECT_EQ(ZelBmpGetImgTitle(made, title), 0);
    EXPECT_STREQ(title, "page");
  }
  // The caller's table replaces the standard one of 256 colours.
  ZelBmpHandle* made = nullptr;
  ASSERT_EQ(ZelILibImgTypeConvertTo256RGBEx(colour.get(), &made, 2, custom, nullptr), 0);
  Handle owner(made);
  uint32_t count = 0;
  RGBQUAD table[256];
  ASSERT_EQ(ZelBmpGetColor(made, &count, table), 0);
  // A table of two colours must give a palette of two, not one filled up to 256, with the entries
  // byte for byte as the caller passed them.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::memcmp(table, custom, sizeof custom), 0);
}

TEST_F(BmpCorrection, QuarterTurnsMatchPamflipAndSwapSizesAndResolutions) {
  // Width and height differ, and so do the two resolutions. A quarter turn that forgot to swap
  // either pair would be seen.
  Handle page = pattern(2, 30, 20, 200, 100);
  struct Case {
    uint32_t turn;
    const char* flip;
    std::pair<int32_t, int32_t> size, dpi;
  };
  // A turn counts clockwise quarters, so 3 is the same as one quarter counter-clockwise. Just the
  // odd turns swap: 30 x 20 at 200 x 100 dpi becomes 20 x 30 at 100 x 200, while the half turn
  // keeps both.
  for (const Case& c : {Case{1, "-cw", {20, 30}, {100, 200}}, Case{2, "-r180", {30, 20}, {200, 100}},
                        Case{3, "-ccw", {20, 30}, {100, 200}}}) {
    SCOPED_TRACE(c.turn);
    ZelBmpHandle* made = nullptr;
    ASSERT_EQ(ZelILibRotationBySimpleAngle(page.get(), &made, c.turn, nullptr), 0);
    Handle owner(made);
    EXPECT_EQ(sizeOf(made), c.size);
    EXPECT_EQ(dpiOf(made), c.dpi);
    EXPECT_EQ(greys(made), through(page.get(), {"pamflip", c.flip}));
  }
  ZelBmpHandle* made = nullptr;
  // No turn at all is refused rather than answered with a plain copy, and the output is cleared.
  EXPECT_EQ(ZelILibRotationBySimpleAngle(page.get(), &made, 0, nullptr), 1428);
  EXPECT_EQ(made, nullptr);
}

// Inversion works in place and makes no new handle, so the expected greys must be taken from
// pnminvert before the first call. The width of 33 is not a multiple of four, so the rows end in
// padding that the comparison has to leave out.
TEST_F(BmpCorrection, InversionMatchesPnminvertAndTwiceGivesTheImageBack) {
  Handle page = pattern(2, 33, 17);
  std::vector<uint8_t> start = greys(page.get()), inverted = through(page.get(), {"pnminvert"});
  ASSERT_EQ(ZelILibInvert(page.get(), nullptr), 0);
  EXPECT_EQ(ZelBmpIsMapped(page.get()), 0);
  EXPECT_EQ(greys(page.get()), inverted);
  ASSERT_EQ(ZelILibInvert(page.get(), nullptr), 0);
  EXPECT_EQ(greys(page.get()), start);
  // A view mapped on entry stays mapped.
  ASSERT_EQ(ZelBmpMapView(page.get()), 0);
  // The caller mapped this view and may still hold a pointer to its bits, so the operation must
  // not unmap it on its way out.
  ASSERT_EQ(ZelILibInvert(page.get(), nullptr), 0);
  EXPECT_EQ(ZelBmpIsMapped(page.get()), 1);
}

TEST_F(BmpCorrection, SizesOfThumbnailsRectanglesAndResampling) {
  struct Fit {
    int32_t width, height;
    std::pair<int32_t, int32_t> thumb;
  };
  // The thumbnail is the largest that fits into 100 x 100 with the proportions kept. The longer
  // side sets the scale: 1000 x 400 is scaled by 100 / 1000 to 100 x 40.
  for (const Fit& f : {Fit{1000, 400, {100, 40}}, Fit{400, 1000, {40, 100}}, Fit{500, 500, {100, 100}}}) {
    SCOPED_TRACE(f.width);
    Handle page = pattern(6, f.width, f.height);
    ZelBmpHandle* made = nullptr;
    ASSERT_EQ(ZelILibCreateThumbBmpHandle(page.get(), &made, 100, 100, nullptr), 0);
    Handle owner(made);
    EXPECT_EQ(sizeOf(made), f.thumb);
    EXPECT_EQ(typeOf(made), 6);
    EXPECT_EQ(ZelBmpIsMapped(page.get()), 0);
  }
  // A BW page gives a thumbnail of 256 greys.
  Handle bw = pattern(0, 64, 32);
  ZelBmpHandle* made = nullptr;
  // Scaling down mixes black and white pixels, and two colours cannot show the values in between.
  // The 64 x 32 page halves to 32 x 16 as type 2.
  ASSERT_EQ(ZelILibCreateThumbBmpHandle(bw.get(), &made, 32, 32, nullptr), 0);
  Handle thumb(made);
  EXPECT_EQ(typeOf(made), 2);
  EXPECT_EQ(sizeOf(made), std::pair(32, 16));

  // Resampling keeps the resolution values.
  Handle page = pattern(2, 64, 48, 300, 150);
  // The target is given in pixels. Halving them does not touch the stored 300 x 150 dpi, so a
  // caller who wants the same printed size has to set the resolution.
  ASSERT_EQ(ZelILibResolutionConvert(page.get(), &made, 1, 32, 24, nullptr), 0);
  Handle half(made);
  EXPECT_EQ(sizeOf(made), std::pair(32, 24));
  EXPECT_EQ(dpiOf(made), std::pair(300, 150));

  // A rectangle is copied as it lies, cut to the image; one wholly outside
  // is refused.
  std::vector<uint8_t> all = greys(page.get());
  struct Rect {
    uint32_t x, y, w, h;
    std::pair<int32_t, int32_t> size;
  };
  // The second rectangle runs over the right and bottom edges of the 64 x 48 page. From (50, 40)
  // there are 64 - 50 = 14 columns and 48 - 40 = 8 rows left.
  for (const Rect& r : {Rect{10, 20, 30, 12, {30, 12}}, Rect{50, 40, 100, 100, {14, 8}}}) {
    ASSERT_EQ(ZelILibGetSpecificationArea(page.get(), &made, r.x, r.y, r.w, r.h, nullptr), 0);
    Handle area(made);
    ASSERT_EQ(sizeOf(made), r.size);
    std::vector<uint8_t> expected;
    // Rectangle rows count from the top, as the vector of greys does, at 64 values a row. The
    // first rectangle therefore starts at index 20 * 64 + 10 = 1290.
    for (int32_t y = 0; y < r.size.second; ++y)
      expected.insert(expected.end(), all.begin() + (r.y + y) * 64 + r.x, all.begin() + (r.y + y) * 64 + r.x + r.size.first);
    EXPECT_EQ(greys(made), expected);
  }
  // Column 64 is the first one outside the page, so nothing is left after cutting.
  EXPECT_EQ(ZelILibGetSpecificationArea(page.get(), &made, 64, 0, 10, 10, nullptr), 1432);
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, which lies inside the page. A test of the
  // right edge alone would accept this rectangle, so the left edge has to be checked as well.
  EXPECT_EQ(ZelILibGetSpecificationArea(page.get(), &made, 0xFFFFFFF0u, 0, 0x20, 10, nullptr), 1432);
  EXPECT_EQ(made, nullptr);
}

TEST_F(BmpCorrection, FailingEntriesGiveTheOperationsCodes) {
  zeltest::StandInRetouch standIn;
  Handle grey = pattern(2, 100, 20), colour = pattern(6, 100, 20);
  IC_FRACTION level{0, 10};
  using Call = std::function<int32_t()>;
  // The calls below capture `made` and `angle` by reference, so the values set anew in the loop
  // are the ones each call sees.
  ZelBmpHandle* made = nullptr;
  double angle = 1;
  struct Case {
    const char* name;
    std::function<void(ZelRetouchProcs&)> fail;
    Call call;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"threshold", zeltest::failAll, [&] { return ZelILibImgTypeConvertToBW(grey.get(), &made, 0, 1, nullptr); }, 1408},
      {"dither", zeltest::failAll, [&] { return ZelILibImgTypeConvertToBWDith(grey.get(), &made, 0, nullptr); }, 1409},
      {"no error buffer", zeltest::failAll,
       [&] { return ZelILibImgTypeConvertToBWErrDith(grey.get(), &made, 0, nullptr); }, 1410},
      {"diffusion", zeltest::failEntriesOnly,
       [&] { return ZelILibImgTypeConvertToBWErrDith(grey.get(), &made, 0, nullptr); }, 1412},
      {"8-colour diffusion", zeltest::failEntriesOnly,
       [&] { return ZelILibImgTypeConvertTo8RGBErrDith(colour.get(), &made, 0, nullptr); }, 1417},
      {"16 greys", zeltest::failAll, [&] { return ZelILibImgTypeConvertTo16Gray(grey.get(), &made, nullptr); }, 1413},
      {"16 colours", zeltest::failAll, [&] { return ZelILibImgTypeConvertTo16RGB(colour.get(), &made, nullptr); }, 1418},
      {"256 colours", zeltest::failAll, [&] { return ZelILibImgTypeConvertTo256RGB(colour.get(), &made, nullptr); }, 1419},
      {"16M colours", zeltest::failAll, [&] { return ZelILibImgTypeConvertTo16MRGB(grey.get(), &made, nullptr); }, 1420},
      {"8-colour dither", zeltest::failAll,
       [&] { return ZelILibImgTypeConvertTo8RGBDith(colour.get(), &made, 0, nullptr); }, 1416},
      {"8 colours", zeltest::failAll, [&] { return ZelILibImgTypeConvertTo8RGB(colour.get(), &made, 0, 1, nullptr); }, 1415},
      {"resampling", zeltest::failAll, [&] { return ZelILibResolutionConvert(grey.get(), &made, 0, 5, 5, nullptr); }, 1421},
      {"rectangle", zeltest::failAll,
       [&] { return ZelILibGetSpecificationArea(grey.get(), &made, 0, 0, 5, 5, nullptr); }, 1432},
      {"tone table", zeltest::failAll,
       [&] { return ZelILibGammaCorrection(grey.get(), &level, &level, &level, &level, &level, nullptr); }, 1422},
      {"tone", zeltest::failEntriesOnly, [&] { return ZelILibInvert(grey.get(), nullptr); }, 1423},
      {"colour matrix", zeltest::failAll,
       [&] { return ZelILibColorCorrection(colour.get(), &level, &level, &level, nullptr); }, 1424},
      {"colour", zeltest::failEntriesOnly,
       [&] { return ZelILibColorCorrection(colour.get(), &level, &level, &level, nullptr); }, 1425},
      {"sharpening", zeltest::failAll, [&] { return ZelILibMTFCorrection(grey.get(), &made, 0, 2, nullptr); }, 1426},
      {"median", zeltest::failAll, [&] { return ZelILibMedianFiltering(grey.get(), &made, 1, nullptr); }, 1427},
      {"quarter turn", zeltest::failAll,
       [&] { return ZelILibRotationBySimpleAngle(grey.get(), &made, 1, nullptr); }, 1428},
      {"angle", zeltest::failAll, [&] { return ZelILibRotationByAngle(grey.get(), &made, 3.0, nullptr); }, 1431},
      {"skew size", zeltest::failAll, [&] { return ZelILibDetectionSlantAngle(grey.get(), &angle, nullptr); }, 1429},
      {"skew", zeltest::failEntriesOnly, [&] { return ZelILibDetectionSlantAngle(grey.get(), &angle, nullptr); }, 1430},
      {"thumbnail size", zeltest::failAll,
       [&] { return ZelILibCreateThumbBmpHandle(grey.get(), &made, 10, 10, nullptr); }, 1406},
      {"thumbnail", zeltest::failEntriesOnly,
       [&] { return ZelILibCreateThumbBmpHandle(grey.get(), &made, 10, 10, nullptr); }, 1407},
  };
  // The listing is taken after both source handles exist. Finding the same entries after all cases
  // shows that no failed operation left a file behind in the temporary folder.
  const auto before = zeltest::entries(zel::gen::userTempFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failing entries of the case before would otherwise stay in the table, and an operation
    // could fail at the wrong step.
    standIn.reset();
    c.fail(standIn.table);
    made = reinterpret_cast<ZelBmpHandle*>(1);
    angle = 1;
    EXPECT_EQ(c.call(), c.code);
    // Operations that work in place or return an angle have no output handle and leave the 1 as it
    // is. Those with one must have replaced it by null.
    if (made != reinterpret_cast<ZelBmpHandle*>(1)) {
      EXPECT_EQ(made, nullptr);
    }
    // A failed skew detection may leave the angle alone or set it to 0, but must not hand out any
    // other value. For the other cases it stays 1.
    EXPECT_EQ(angle == 1 || angle == 0, true);
    // A failure in the middle of an operation must still undo the mapping it made on the source.
    EXPECT_EQ(ZelBmpIsMapped(grey.get()), 0);
  }
  EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), before);

  // The error buffers are sized by the library for the destination.
  standIn.reset();
  ASSERT_EQ(ZelILibImgTypeConvertToBWErrDith(grey.get(), &made, 0, nullptr), 0);
  ZelBmpDeleteHandle(made);
  EXPECT_EQ(zeltest::StandInRetouch::lastErrorBuffer, 1632u);
  ASSERT_EQ(ZelILibImgTypeConvertTo8RGBErrDith(colour.get(), &made, 0, nullptr), 0);
  ZelBmpDeleteHandle(made);
  // The 8-colour diffusion needs three times the buffer of the black and white one for the same
  // width of 100: 3 * 1632 = 4896.
  EXPECT_EQ(zeltest::StandInRetouch::lastErrorBuffer, 4896u);
}

TEST_F(BmpCorrection, NothingRunsWhileTheLibraryIsUnbound) {
  Handle grey = pattern(2, 8, 8);
  // After this call no library entries are bound. The operations check this first and return 1403
  // instead of calling through an empty table.
  ZelILibExitRetouch();
  ZelBmpHandle* made = nullptr;
  EXPECT_EQ(ZelILibImgTypeConvertTo16Gray(grey.get(), &made, nullptr), 1403);
  EXPECT_EQ(ZelILibInvert(grey.get(), nullptr), 1403);
  int32_t bits = 7;
  uint32_t count = 0;
  // This query gives 1405 without the library, the same code as for an unknown image type, so its
  // callers cannot tell the two cases apart by the code.
  EXPECT_EQ(ZelILibGetBppAndColorByImgType(2, &bits, &count, nullptr), 1405);
}

TEST_F(BmpCorrection, DescriptorsAndPalettesOfHandles) {
  Handle colour = pattern(6, 10, 4);
  IC_MEMINFO area;
  // The descriptor describes the mapped bits, so an unmapped handle is refused with 104. The
  // caller has to map the view first and keep it mapped while the descriptor is in use.
  EXPECT_EQ(ZelILibSetIC_MEMINFOFromBmpHandle(colour.get(), &area), 104);
  ASSERT_EQ(ZelBmpMapView(colour.get()), 0);
  ASSERT_EQ(ZelILibSetIC_MEMINFOFromBmpHandle(colour.get(), &area), 0);
  // Ten pixels of three bytes make 30 bytes, and rows are padded to a multiple of four, hence 32
  // bytes per line. Both flags are 1, as the bits are stored blue first and bottom row first.
  EXPECT_EQ(std::tuple(area.wImgType, area.wBGROrder, area.wBottomUp, area.dwWidth, area.dwHeight, area.dwBytesPerLine,
                       area.dwLines),
            std::tuple(uint16_t(6), int16_t(1), int16_t(1), 10u, 4u, 32u, 4u));
  // A colour count above 256 is kept with no entries.
  ASSERT_EQ(ZelBmpSetColor(colour.get(), 300, nullptr), 0);
  IC_PALINFO palette;
  // Filling the structure with a non-zero byte first shows that the call clears the entries
  // itself. With 300 colours there are more than the 256 entries can hold, so the count is kept
  // and the entries are zero.
  std::memset(&palette, 0x55, sizeof palette);
  ASSERT_EQ(ZelILibSetIC_PALINFOFromBmpHandle(colour.get(), &palette), 0);
  EXPECT_EQ(palette.wColors, 300);
  // Both values are unsigned, so the sum is 0 only when both are. They stand at the two ends of
  // the table, the first entry and the last.
  EXPECT_EQ(palette.aEntry[0].red + palette.aEntry[255].blue, 0);

  int32_t bits = 7;
  uint32_t count = 9;
  RGBQUAD table[256];
  EXPECT_EQ(ZelILibGetBppAndColorByImgType(7, &bits, &count, table), 1405);
  // An unknown type leaves the outputs as they were: the 7 set above is still there.
  EXPECT_EQ(bits, 7);
  ASSERT_EQ(ZelILibGetBppAndColorByImgType(6, &bits, &count, table), 0);
  // A 24-bit image holds its colours in the pixels and has no palette, so a count of 0 is a valid
  // answer here and not a failure.
  EXPECT_EQ(std::pair(bits, count), std::pair(24, 0u));
  ASSERT_EQ(ZelILibGetBppAndColorByImgType(1, &bits, &count, table), 0);
  EXPECT_EQ(std::pair(bits, count), std::pair(4, 16u));
  // Sixteen greys spread evenly over 0 to 255 lie 255 / 15 = 17 apart, so entry 3 is 3 * 17 = 51
  // in all three channels.
  EXPECT_EQ(std::tuple(table[3].rgbRed, table[3].rgbGreen, table[3].rgbBlue), std::tuple(51, 51, 51));
}

}  // namespace bmp_correction_test
