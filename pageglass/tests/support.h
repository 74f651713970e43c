#pragma once
// Shared pieces of the viewer's tests: the Qt application, the codec
// libraries, scripted message boxes, pages and RawPage files.
#include <gtest/gtest.h>
#include <plat/ui/script.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <string>
#include <vector>

#include "codec.h"
#include "page_files.h"
#include "raw_page.h"

class QApplication;

namespace pgtest {

using testkit::qtApp;
// Pack32C and TONEFIT from the program folder, loaded once.
const pageglass::Libraries& libraries();
const pageglass::CodecEntries& codec();

// Every box and dialog answered OK in order; the texts asked are kept.
// A box with no answer left fails the test instead of ending the process.
class Boxes {
 public:
  explicit Boxes(int okCount = 0);
  ~Boxes();
  Boxes& ok(int count = 1);
  Boxes& ok(const std::string& expect);
  plat::ui::script::Script& script() { return script_; }
  std::vector<std::string> texts() const;
  std::vector<std::string> captions() const;

 private:
  plat::ui::script::Script script_;
};

// The page in a RawPage file, or an empty page when it cannot be read.
testkit::Page readRawPage(const std::string& path, int width, int height);
// True when the pixels of two pages are equal (padding aside).
::testing::AssertionResult samePixels(const testkit::Page& a, const testkit::Page& b);
// A small page with text-like content.
testkit::Page smallPage(int width, int height, uint32_t seed);

// A file context for the readers and writers, with its boxes.
struct Files {
  pageglass::Boxes boxes;
  pageglass::FileContext ctx{codec(), boxes, 0};
  testkit::TempFolder dir;
  std::string raw = dir.at("page.raw");
  std::string at(const std::string& name) const { return dir.at(name); }
};

}  // namespace pgtest
