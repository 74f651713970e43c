#include <gtest/gtest.h>
#include <retouch/ic_functions.h>
#include <retouch/resolution.h>

#include <cstdlib>
#include <vector>

#include "test_areas.h"

namespace {

using ictest::Picture;

// The four descriptors of one thumbnail, with memory where the sizing asks.
struct Thumb {
  IC_MEMINFO dst{}, w1{}, w2{};
  std::vector<uint8_t> dmem, m1, m2;
  uint8_t code;
  Thumb(const IC_MEMINFO& src, uint32_t w, uint32_t h, uint32_t x = 0, uint32_t y = 0) {
    dst.dwX = x, dst.dwY = y, dst.dwWidth = w, dst.dwHeight = h;
    code = icCalculateThumbnailMemorySize(&src, &dst, &w1, &w2);
    dmem.assign(size_t(dst.dwBytesPerLine) * dst.dwLines, 0);
    dst.lpBits = dmem.data();
    if (code & 1) m1.assign(size_t(w1.dwBytesPerLine) * w1.dwLines, 0), w1.lpBits = m1.data();
    if (code & 2) m2.assign(size_t(w2.dwBytesPerLine) * w2.dwLines, 0), w2.lpBits = m2.data();
  }
};

IC_MEMINFO page(uint16_t type, uint32_t w, uint32_t h) { return {type, 1, 1, 0, 0, w, h, nullptr, 0, h}; }

TEST(ThumbnailSizes, CasesByTypeAndSize) {
  Thumb far(page(IC_BW, 601, 801), 100, 100);
  EXPECT_EQ(far.code, 3);
  EXPECT_EQ(far.dst.wImgType, IC_GRAY256);
  EXPECT_EQ(far.w1.wImgType, IC_BW);
  EXPECT_EQ(far.w1.dwWidth, 600u);
  EXPECT_EQ(far.w1.dwHeight, 600u);
  EXPECT_EQ(far.w1.dwBytesPerLine, 75u);
  EXPECT_EQ(far.w1.wBottomUp, 1);
  EXPECT_EQ(far.w2.wImgType, IC_GRAY256);
  EXPECT_EQ(far.w2.dwBytesPerLine, 600u);

  Thumb near(page(IC_BW, 600, 800), 100, 100);
  EXPECT_EQ(near.code, 1);
  EXPECT_EQ(near.w1.wImgType, IC_GRAY256);
  EXPECT_EQ(near.w1.dwWidth, 600u);
  EXPECT_EQ(near.w1.dwHeight, 800u);
  EXPECT_EQ(near.w2.wImgType, IC_BW);
  EXPECT_EQ(near.w2.dwBytesPerLine | near.w2.dwLines | near.w2.dwWidth, 0u);
  EXPECT_EQ(Thumb(page(IC_BW, 700, 500), 100, 100).code, 1);
  Thumb wide(page(IC_BW, 80, 800), 100, 100);
  EXPECT_EQ(wide.code, 0);
  EXPECT_EQ(wide.dst.wImgType, IC_BW);
  EXPECT_EQ(wide.dst.dwBytesPerLine, 13u);

  Thumb colour(page(IC_RGB8, 700, 700), 100, 100);
  EXPECT_EQ(colour.code, 3);
  EXPECT_EQ(colour.dst.wImgType, IC_RGB16M);
  EXPECT_EQ(colour.w2.wImgType, IC_RGB16M);
  for (uint16_t type : ictest::Types{IC_GRAY16, IC_RGB16, IC_RGB256})
    EXPECT_EQ(Thumb(page(type, 2000, 2000), 10, 10).code, 0);
  EXPECT_EQ(Thumb(page(IC_GRAY256, 2000, 2000), 10, 10).code, 1);

  Thumb placed(page(IC_GRAY256, 300, 300), 100, 80, 10, 5);
  EXPECT_EQ(placed.dst.dwBytesPerLine, 110u);
  EXPECT_EQ(placed.dst.dwLines, 85u);
  EXPECT_EQ(Thumb(page(IC_RGB16M, 300, 300), 100, 80, 10, 5).dst.dwBytesPerLine, 330u);
  Thumb none(page(9, 300, 300), 10, 10);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.dst.dwBytesPerLine, 0u);
}

// The thumbnail equals the chain of its steps made through the exported
// conversions, and only the last step reports progress.
TEST(Thumbnails, EqualTheirStepsAndReportOnlyTheLast) {
  setenv("NORVALENT_RETOUCH_SEED", "77", 1);  // the random kernels draw alike in both roads
  struct Case {
    uint16_t type;
    uint32_t w, h, tw, th;
  };
  for (const Case& c :
       {Case{IC_BW, 601, 801, 100, 100}, Case{IC_BW, 600, 800, 100, 100}, Case{IC_BW, 1728, 1143, 87, 120},
        Case{IC_BW, 1000, 3001, 30, 100}, Case{IC_RGB8, 350, 420, 50, 60},
        Case{IC_RGB8, 120, 90, 100, 80}, Case{IC_GRAY256, 700, 650, 100, 90}, Case{IC_GRAY256, 300, 200, 100, 90},
        Case{IC_RGB16M, 430, 610, 70, 100}, Case{IC_BW, 80, 800, 100, 100}, Case{IC_RGB8, 60, 50, 70, 40},
        Case{IC_GRAY16, 90, 70, 20, 30}, Case{IC_RGB16, 90, 70, 120, 30}, Case{IC_RGB256, 90, 70, 20, 30}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.w << "x" << c.h);
    ictest::Area src(ictest::randomPicture(c.type, c.w, c.h, c.w), {true, 0, 0, true});
    Thumb t(src.info, c.tw, c.th);
    ictest::ProgressLog::steps().clear();
    ASSERT_EQ(icCreateThubmnailImage(&src.info, &t.dst, &t.w1, &t.w2, ictest::ProgressLog::record), IC_OK);
    std::vector<int> steps = ictest::ProgressLog::steps();

    Thumb chain(src.info, c.tw, c.th);
    IC_PALINFO pal{};
    pal.wImgType = c.type == IC_BW || c.type == IC_RGB8 ? c.type : 0;
    icGetColorPalette(&pal);
    const IC_MEMINFO* last = &src.info;
    if (chain.code & 2) {  // sampled, then widened
      ASSERT_EQ(icResolutionConvert(0, &src.info, &chain.w1, nullptr), IC_OK);
      ASSERT_EQ(c.type == IC_BW ? icImageTypeConvertToGrayscale(&pal, &chain.w1, &chain.w2, nullptr)
                                : icImageTypeConvertTo16MRGB(&pal, &chain.w1, &chain.w2, nullptr),
                IC_OK);
      last = &chain.w2;
    } else if (chain.code & 1) {
      if (c.type == IC_BW || c.type == IC_RGB8) {
        ASSERT_EQ(c.type == IC_BW ? icImageTypeConvertToGrayscale(&pal, &src.info, &chain.w1, nullptr)
                                  : icImageTypeConvertTo16MRGB(&pal, &src.info, &chain.w1, nullptr),
                  IC_OK);
      } else {
        ASSERT_EQ(icResolutionConvert(0, &src.info, &chain.w1, nullptr), IC_OK);
      }
      last = &chain.w1;
    }
    ictest::ProgressLog::steps().clear();
    ASSERT_EQ(icResolutionConvert(1, last, &chain.dst, ictest::ProgressLog::record), IC_OK);
    EXPECT_EQ(t.dmem, chain.dmem);
    EXPECT_EQ(steps, ictest::ProgressLog::steps());
    EXPECT_FALSE(steps.empty());
  }
  unsetenv("NORVALENT_RETOUCH_SEED");
}

TEST(Thumbnails, RefusesUnknownTypesAndPassesStepFailuresBack) {
  ictest::Area src(IC_GRAY256, 300, 300);
  Thumb t(src.info, 10, 10);
  src.info.wImgType = 9;
  EXPECT_EQ(icCreateThubmnailImage(&src.info, &t.dst, &t.w1, &t.w2, nullptr), IC_REFUSED);
  src.info.wImgType = IC_GRAY256;
  t.w1.wImgType = IC_BW;  // not the work area the sizing prepared
  EXPECT_EQ(icCreateThubmnailImage(&src.info, &t.dst, &t.w1, &t.w2, nullptr), IC_REFUSED);
  for (uint8_t b : t.dmem) EXPECT_EQ(b, 0);
}

}  // namespace
