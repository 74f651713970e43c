#include <gtest/gtest.h>

#include <climits>

#include "line_geometry.h"

namespace {

using adjunct::GeometryUse;
using adjunct::GeoPoint;
using adjunct::LineFields;

uint32_t arrows(uint32_t bits, uint32_t length, uint32_t halfWidth) { return bits | length << 8 | halfWidth << 20; }

struct ExtentCase {
  const char* name;
  LineFields line;
  int32_t start[2], end[2];
};

const ExtentCase kExtents[] = {
    {"width 4, no heads", {10, 10, 100, 0, 4, 0}, {0, -2}, {0, 2}},
    {"width 5: the odd pixel below", {10, 10, 100, 0, 5, 0}, {0, -3}, {0, 4}},
    {"filled start head", {100, 100, 100, 0, 2, arrows(0x20, 10, 6)}, {-3, -10}, {0, 10}},
    {"head bits without a length", {100, 100, 100, 0, 2, arrows(0x20, 0, 6)}, {0, -1}, {0, 1}},
    {"head bits without a half-width", {100, 100, 100, 0, 2, arrows(0xF0, 10, 0)}, {0, -1}, {0, 1}},
    // Right to left: the start side's x extent is the larger body x.
    {"right to left", {110, 10, -100, 0, 4, 0}, {0, -2}, {0, 2}},
    // A vertical line takes its length from the height.
    {"vertical", {10, 10, 0, 50, 4, 0}, {-2, 0}, {2, 0}},
};

TEST(LineGeometry, DrawnExtentsOfTheWorkedLines) {
  for (const ExtentCase& c : kExtents) {
    int32_t s[2] = {99, 99}, e[2] = {99, 99};
    adjunct::lineDrawExtent(c.line, s, e);
    EXPECT_EQ(s[0], c.start[0]) << c.name;
    EXPECT_EQ(s[1], c.start[1]) << c.name;
    EXPECT_EQ(e[0], c.end[0]) << c.name;
    EXPECT_EQ(e[1], c.end[1]) << c.name;
  }
}

TEST(LineGeometry, RendererBodyAndEnlargedHeads) {
  LineFields line{100, 100, 100, 0, 2, arrows(0x20, 10, 6)};
  auto g = adjunct::computeLineGeometry(line, GeometryUse::Renderer);
  ASSERT_TRUE(g.arrows);
  // The clip body is at least 3 pixels each side: rows 97 to 103.
  EXPECT_EQ(g.body[0], (GeoPoint{100, 97}));
  EXPECT_EQ(g.body[1], (GeoPoint{200, 97}));
  EXPECT_EQ(g.body[2], (GeoPoint{200, 103}));
  EXPECT_EQ(g.body[3], (GeoPoint{100, 103}));
  // Without an open head at the start the enlarged head has no margin.
  EXPECT_EQ(g.startGrown[0], (GeoPoint{98, 100}));
  EXPECT_EQ(g.startGrown[1], (GeoPoint{111, 109}));
  EXPECT_EQ(g.startGrown[2], (GeoPoint{111, 91}));
  EXPECT_EQ(g.startPlain[0], (GeoPoint{100, 100}));
  EXPECT_EQ(g.startPlain[1], (GeoPoint{110, 106}));
  EXPECT_EQ(g.startPlain[2], (GeoPoint{110, 94}));
  EXPECT_EQ(g.endPlain[1], (GeoPoint{190, 94}));
  line.figFlags |= 0x10;  // an open head too: margin 1
  g = adjunct::computeLineGeometry(line, GeometryUse::Renderer);
  EXPECT_EQ(g.startGrown[0], (GeoPoint{97, 100}));
}

TEST(LineGeometry, ExtremeRecordsSaturateInsteadOfOverflowing) {
  LineFields cases[] = {
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, 0xFFFFFFFF},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, 0xFFFFFFF0},
      {0, 0, 0, 0, 0, arrows(0xF0, 4095, 4095)},
  };
  for (const LineFields& c : cases) {
    int32_t s[2], e[2];
    adjunct::lineDrawExtent(c, s, e);
    (void)adjunct::computeLineGeometry(c, GeometryUse::Renderer);
  }
  int32_t s[2], e[2];
  adjunct::lineDrawExtent({0, 0, 0, 0, 1, 0}, s, e);  // a point: no direction, no crash
  EXPECT_EQ(s[0], 0);
}

}  // namespace
