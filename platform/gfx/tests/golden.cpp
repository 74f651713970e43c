#include "golden.h"

#include <testkit/golden.h>
#include <testkit/pages.h>

#include <cstdlib>
#include <cstring>

namespace gfxtest {

namespace fonts = plat::gfx::fonts;
using plat::gfx::Rect;
using plat::gfx::Surface;

void pinFonts() {
  ASSERT_TRUE(fonts::useOnlyFiles(
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}));
}

namespace {

testkit::Page toPage(const Surface& s) {
  testkit::Page p = testkit::blankPage(s.width(), s.height(), 1);
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (s.pixel(x, y).luma() < 128) p.setBlack(x, y);
    }
  }
  return p;
}

}  // namespace

::testing::AssertionResult matchesGolden(const Surface& s, const std::string& name, bool text) {
  testkit::GoldenTolerance tolerance;
  tolerance.glyphEdges = text;
  std::string mismatch =
      testkit::goldenMismatch(toPage(s), std::string(GFX_GOLDEN_DIR) + "/" + name + ".pbm", tolerance);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

std::string picture(const Surface& s, const Rect& area) {
  std::string out;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) out += s.pixel(x, y).luma() < 128 ? '#' : '.';
    out += '\n';
  }
  return out;
}

int blackCount(const Surface& s, const Rect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += s.pixel(x, y).luma() < 128;
  }
  return n;
}

Rect inkBounds(const Surface& s) {
  Rect r{s.width(), s.height(), 0, 0};
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (s.pixel(x, y).luma() < 128) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
  }
  return r.empty() ? Rect{} : r;
}

}  // namespace gfxtest
