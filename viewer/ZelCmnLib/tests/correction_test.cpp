// The binding of the real image correction library (all of its 36 entries
// or nothing) and the dither matrices passed to its halftone conversions.
#include <zelcmn/correction.h>

#include <vector>

#include "doc_test_support.h"
#include "bitmaps/img_type_colours.h"
#include "bridges/retouch_procs.h"

namespace correction_test {

class Correction : public zeltest::ZelDocument {};

TEST_F(Correction, TheLibraryBindsWholeOrNotAtAll) {
  const std::string retouch = program_ + "/Retouch.so";
  ASSERT_EQ(ZelILibInitRetouch(retouch.c_str()), 0);
  const ZelRetouchProcs* table = zel::retouch::procs();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->icCreateThubmnailImage, nullptr);
  EXPECT_NE(table->icResolutionAndImageTypeConvertToGrayscaleFromBW, nullptr);
  // Binding again lets the first table go.
  ASSERT_EQ(ZelILibInitRetouch(retouch.c_str()), 0);
  ASSERT_NE(zel::retouch::procs(), nullptr);

  int32_t bits = 0;
  uint32_t colours = 0;
  RGBQUAD table256[256];
  struct Case {
    std::string path;
    int32_t code;
  };
  // A library without the entries, and none at all.
  for (const Case& c : {Case{program_ + "/Adjunct.so", 1404}, Case{program_ + "/Missing.so", 1403}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ZelILibInitRetouch(c.path.c_str()), c.code);
    EXPECT_EQ(zel::retouch::procs(), nullptr);
    EXPECT_EQ(zel::imgTypeColours(2, bits, colours, table256), 1405);
  }
  ASSERT_EQ(ZelILibInitRetouch(retouch.c_str()), 0);
  EXPECT_EQ(zel::imgTypeColours(2, bits, colours, table256), 0);
  EXPECT_EQ(std::pair(bits, colours), std::pair(8, 256u));
  ZelILibExitRetouch();
  EXPECT_EQ(zel::retouch::procs(), nullptr);
  ZelILibExitRetouch();
}

std::vector<int16_t> rows(const ZelDitherMatrix& m) {
  std::vector<int16_t> out;
  for (int r = 0; r < m.height; ++r)
    for (int c = 0; c < m.width; ++c) out.push_back(m.thresholds[r * 16 + c]);
  return out;
}

TEST(DitherMatrices, EachKindGivesItsTableAndTheRestIsZero) {
  struct Case {
    int32_t kind;
    int16_t side;
    std::vector<int16_t> values;
  };
  const std::vector<int16_t> standard = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  const std::vector<Case> cases = {
      {1, 4, {0, 2, 14, 12, 8, 10, 5, 7, 15, 13, 1, 3, 4, 6, 9, 11}},
      {2, 8, {5,  15, 51, 57, 62, 47, 21, 7,  17, 29, 33, 41, 49, 39, 31, 19, 45, 37, 25, 9,  11, 28,
              35, 53, 61, 55, 23, 0,  3,  13, 43, 59, 63, 46, 20, 6,  4,  14, 50, 56, 48, 38, 30, 18,
              16, 29, 32, 40, 10, 26, 34, 52, 44, 36, 24, 8,  2,  12, 43, 58, 60, 54, 22, 1}},
      {0, 4, standard},
      {3, 4, standard},
      {-1, 4, standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ZelDitherMatrix m;
    std::memset(&m, 0x55, sizeof m);
    ZelILibGetDitherMtrix(c.kind, &m);
    EXPECT_EQ(std::pair(m.width, m.height), std::pair(c.side, c.side));
    EXPECT_EQ(rows(m), c.values);
    int nonZero = 0;
    for (int i = 0; i < 256; ++i) nonZero += (i / 16 >= c.side || i % 16 >= c.side) && m.thresholds[i] != 0;
    EXPECT_EQ(nonZero, 0);
  }
  ZelILibGetDitherMtrix(1, nullptr);
}

}  // namespace correction_test
