#include "golden.h"

#include <testkit/pages.h>

#include <cstdlib>
#include <cstring>

namespace gfxtest {

using namespace plat::gfx;

void pinFonts() {
  ASSERT_TRUE(fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}));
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

::testing::AssertionResult matchesGolden(const Surface& s, const std::string& name) {
  std::string path = std::string(GFX_GOLDEN_DIR) + "/" + name + ".pbm";
  testkit::Page actual = toPage(s);
  const char* update = std::getenv("NORVALENT_UPDATE_GOLDENS");
  if (update && std::strcmp(update, "1") == 0) {
    if (!testkit::writePnm(actual, path)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  testkit::Page expected;
  if (!testkit::readPnm(path, expected)) {
    return ::testing::AssertionFailure() << "no golden " << path
                                         << " (NORVALENT_UPDATE_GOLDENS=1 writes it)";
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                         << ", golden " << expected.width << "x" << expected.height;
  }
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.black(x, y) != expected.black(x, y)) {
        if (!differ++) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  if (differ) {
    std::string actualPath = name + ".actual.pbm";
    testkit::writePnm(actual, actualPath);
    return ::testing::AssertionFailure() << name << ": " << differ << " pixels differ, first at ("
                                         << firstX << ", " << firstY << "); drawn: " << actualPath;
  }
  return ::testing::AssertionSuccess();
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
