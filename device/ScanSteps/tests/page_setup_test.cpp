// The page set-up answer decoding and the capability item walk.
#include "page_setup.h"

#include <mfp/capability_items.h>
#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace scansteps {
namespace {

std::vector<uint8_t> words(std::initializer_list<uint16_t> w) {
  std::vector<uint8_t> v;
  for (uint16_t x : w) plat::bytes::appendLe16(v, x);
  return v;
}

TEST(PageSetup, WidthLengthResolutionAndRotation) {
  struct Row {
    std::vector<uint8_t> params;
    bool widthKnown;
    uint32_t width, length, unit, xdpi, ydpi;
    float xdpm, ydpm;
    uint32_t rotation;
  };
  const Row rows[] = {
      // The width word with bit 15 wins whatever the resolution bits.
      {words({0x0008, 0x8000 | 2000, 0x8000 | 1728}), true, 1728, 2000, 0, 400, 400, 0, 0, 0},
      // Paper-width bit 2 with R bit 2: 4096, not 3648.
      {words({0x0004, 0, 0x0004}), true, 4096, 0, 0, 300, 300, 0, 0, 0},
      {words({0x0001, 0, 0x0001}), true, 1728, 0, 0, 200, 100, 0, 0, 0},
      {words({0x0008, 0, 0x0003}), true, 3456, 0, 0, 400, 400, 0, 0, 0},
      {words({0x0002, 0, 0x0002}), true, 2048, 0, 0, 200, 200, 0, 0, 0},
      // A paper-width bit without fax resolution bits: the width is unknown.
      {words({0x8010, 0, 0x0001}), false, 0, 0, 0, 120, 120, 0, 0, 0},
      // No paper-width bit: 0.
      {words({0x0001, 0, 0x0000}), true, 0, 0, 0, 200, 100, 0, 0, 0},
      // R = 0x8080: (200, 400); the highest set bit wins.
      {words({0x8080, 0, 0}), true, 0, 0, 0, 200, 400, 0, 0, 0},
      {words({0x8081, 0, 0}), true, 0, 0, 0, 200, 400, 0, 0, 0},
      {words({0xC006, 0, 0}), true, 0, 0, 0, 720, 720, 0, 0, 0},
      // Dots per millimetre after dots per inch: unit 1.
      {words({0x0021, 0, 0}), true, 0, 0, 1, 200, 100, 8.0f, 7.7f, 0},
      // Rotation in the low byte of word 7.
      {words({0, 0, 0, 0, 0, 0, 0, 0x0103}), true, 0, 0, 0, 0, 0, 0, 0, 3},
      {words({0, 0, 0, 0, 0, 0, 0, 0x0001}), true, 0, 0, 0, 0, 0, 0, 0, 1},
      {words({0, 0, 0, 0, 0, 0, 0, 0x0002}), true, 0, 0, 0, 0, 0, 0, 0, 2},
      // Fewer than 16 bytes: no rotation; fewer than 6: missing words are 0.
      {words({0, 0, 0, 0, 0, 0, 0x0003}), true, 0, 0, 0, 0, 0, 0, 0, 0},
      {words({0x0004}), true, 0, 0, 0, 300, 300, 0, 0, 0},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(i++);
    mfp::PageSetupInfo page{};
    page.Width = 0;
    bool known = true;
    DecodePageSetup(r.params.data(), r.params.size(), page, known);
    EXPECT_EQ(known, r.widthKnown);
    if (known) {
      EXPECT_EQ(page.Width, r.width);
    }
    EXPECT_EQ(page.Length, r.length);
    EXPECT_EQ(page.Unit, r.unit);
    EXPECT_EQ(page.XDpi, r.xdpi);
    EXPECT_EQ(page.YDpi, r.ydpi);
    EXPECT_FLOAT_EQ(page.XDpm, r.xdpm);
    EXPECT_FLOAT_EQ(page.YDpm, r.ydpm);
    EXPECT_EQ(page.Rotation, r.rotation);
  }
}

TEST(CapabilityItems, WalkStaysInsideTheParameters) {
  struct Seen {
    uint8_t number;
    size_t length;
  };
  const std::vector<uint8_t> p = {3, 2, 'a', 'b', 0, 1, 81, 9, 3, 1, 2};
  std::vector<Seen> seen;
  mfp::ForEachCapabilityItem(p.data(), p.size(), [&](uint8_t n, const uint8_t* data, size_t len, const uint8_t*,
                                                     size_t) {
    seen.push_back({n, len});
    for (size_t k = 0; k < len; ++k) EXPECT_LT(data + k, p.data() + p.size());
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].number, 2);
  EXPECT_EQ(seen[0].length, 2u);
  EXPECT_EQ(seen[1].number, 81);
  EXPECT_EQ(seen[1].length, 0u);
  EXPECT_EQ(seen[2].number, 3);
  EXPECT_EQ(seen[2].length, 2u);  // 8 announced, 2 there
}

}  // namespace
}  // namespace scansteps
