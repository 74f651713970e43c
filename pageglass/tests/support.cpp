/*
 * Gives the tests one shared set of codec libraries, scripted answers to message boxes, and pages
 * to write, read back and compare. Answers are queued before the code under test runs: a box
 * without one fails the test at once, and an answer left over fails it when the Boxes object goes.
 */
#include "support.h"

#include <QApplication>

#include <cstring>

namespace pgtest {

const pageglass::Libraries& libraries() {
  // The set is built on the first call and not deleted, so references to it stay valid until the
  // process ends. A failed load is reported once and not tried again.
  static pageglass::Libraries* libs = [] {
    auto* l = new pageglass::Libraries;
    std::string error;
    if (!l->load(error)) ADD_FAILURE() << error;
    return l;
  }();
  return *libs;
}

const pageglass::CodecEntries& codec() { return libraries().codec(); }

Boxes::Boxes(int okCount) {
  // The handler is not tied to one object, so the destructor of one Boxes clears it for another
  // still alive.
  plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unexpected: " << what; });
  ok(okCount);
}

Boxes::~Boxes() {
  EXPECT_EQ(script_.unanswered(), 0u) << "boxes expected but not shown";
  plat::ui::script::setFailureHandler({});
}

Boxes& Boxes::ok(int count) {
  for (int i = 0; i < count; ++i) script_.messageBox(plat::ui::id::Ok);
  return *this;
}

Boxes& Boxes::ok(const std::string& expect) {
  script_.messageBox(plat::ui::id::Ok, expect);
  return *this;
}

std::vector<std::string> Boxes::texts() const {
  std::vector<std::string> t;
  for (const auto& a : script_.asked()) t.push_back(a.text);
  return t;
}

std::vector<std::string> Boxes::captions() const {
  std::vector<std::string> t;
  for (const auto& a : script_.asked()) t.push_back(a.caption);
  return t;
}

testkit::Page readRawPage(const std::string& path, int width, int height) {
  testkit::Page page = testkit::blankPage(width, height);
  std::string data = testkit::readFile(path);
  const size_t line = pageglass::rawLineBytes(size_t(width));
  // The size must match exactly, or the copy below could read past the data.
  if (data.size() != line * size_t(height)) return testkit::Page{};
  for (int y = 0; y < height; ++y) std::memcpy(page.row(y), data.data() + size_t(y) * line, page.rowBytes());
  return page;
}

::testing::AssertionResult samePixels(const testkit::Page& a, const testkit::Page& b) {
  if (a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure() << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.black(x, y) != b.black(x, y)) return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

testkit::Page smallPage(int width, int height, uint32_t seed) {
  testkit::Page page = testkit::blankPage(width, height);
  testkit::Random r(seed);
  for (int i = 0; i < width * height / 40; ++i) {
    // A run starts at width - 6 at the latest and is at most 5 long, so it ends inside the page.
    // The width must be at least 6 and the height at least 3.
    int x = r.between(0, width - 6), y = r.between(0, height - 3), w = r.between(1, 5);
    for (int k = 0; k < w; ++k) page.setBlack(x + k, y);
  }
  return page;
}

}  // namespace pgtest
