#pragma once
// What the page view's tests share: a host window that records the notices
// its children send, stand-in pages behind the page view's library table
// (counting every call), the real viewer library over a program folder of
// the test's own with documents made from packed DIBs, and pictures of
// the windows compared with golden files.
#include <gtest/gtest.h>
#include <plat/gfx/surface.h>
#include <plat/message.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>
#include <zelmain/page_scroll.h>

#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "companion_library.h"
#include "page_library.h"

namespace zelmaintest {

// A notice the host received.
struct Notice {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  // The zoom record of zelmsg::DisplayInfo, the point of CurrentPageClicked,
  // the first 20 bytes of a correction preview's block.
  std::array<int32_t, 5> words{};
  // A correction preview's whole block.
  std::vector<uint8_t> block;
};

// The test's Qt application, made before the first widget.
struct QtAppFirst {
  QtAppFirst();
};

class Host : QtAppFirst, public QWidget {
 public:
  explicit Host(int width = 660, int height = 500);
  ~Host() override;
  std::vector<Notice> notices;
  // Answers a message before it is recorded (the colour management's Apply).
  std::function<void(uint32_t message, int64_t lParam)> answer;
  // The notices of one message.
  std::vector<Notice> of(uint32_t message) const;
  void clear() { notices.clear(); }
  plat::message::HWND handle() const { return hwnd_; }

 private:
  plat::message::HWND hwnd_ = 0;
};

// A page of the stand-in library.
struct FakePage {
  int32_t width = 200, height = 100, xDpi = 200, yDpi = 200, imgType = 0;
  bool highRes = false;
  // A high-resolution page's display image: its resolution (the full one is
  // the page's).
  int32_t displayDpi = 100;
  // Its thumbnail cannot be built.
  bool noThumb = false;
};

// Stand-in pages for the page view's library table; every call counted by
// entry name.  The bitmaps are DIBs of the asked size (grey ramps, or 24-bit
// for colour pages).
class FakeLibrary {
 public:
  FakeLibrary();
  ~FakeLibrary();
  ZelImgHandle* image() const { return reinterpret_cast<ZelImgHandle*>(const_cast<FakeLibrary*>(this)); }
  std::vector<FakePage> pages;
  bool tnLoaded = true;
  // The next call of this entry fails.
  std::string failNext;
  std::map<std::string, int> calls;
  // The pages whose files are built (a thumbnail fetched builds them, an
  // unmap releases them), and the trash box's pages.
  std::set<int32_t> loaded;
  std::vector<FakePage> trash;
  // The pages whose thumbnails were fetched, in order.
  std::vector<int32_t> thumbsFetched;
  int count(const std::string& entry) const;
  void resetCounts() { calls.clear(); }
  // The arguments of the last call of each kind.
  int32_t lastFactor = 0, lastWidth = 0, lastHeight = 0, lastGray = -1, lastParameter = 0;
  RECT lastRect{};
  double lastAngle = 0;
  ZelBWMethodInfo lastMethod{};
  std::array<int32_t, 10> lastFractions{};

  static FakeLibrary* current;

 private:
  zelmain::PageLibrary saved_;
  zelmain::ThumbnailLibrary savedThumbs_;
};

// Real pointer input to a widget: the button pressed, the pointer moved
// with the buttons held, the button released, at points of the widget.
void press(QWidget* w, QPoint at, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton);
void moveTo(QWidget* w, QPoint at, Qt::KeyboardModifiers keys = {}, Qt::MouseButtons held = Qt::LeftButton);
void release(QWidget* w, QPoint at, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton);
void click(QWidget* w, QPoint at, Qt::KeyboardModifiers keys = {});
// A drag with the left button in `steps` moves.
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}, int steps = 4);

// An index list holding the one image (freed with the object).
struct ImageList {
  explicit ImageList(ZelImgHandle* image);
  ~ImageList();
  ZelIdxInfo* list = nullptr;
};

// The page scroll window made through the export with the shell's defaults.
ZelPageScrollInfo shellDefaults();
QWidget* makePageScroll(Host& host, int width, int height, const ZelPageScrollInfo& info);

// The viewer library started over a program folder of the test's own, with
// or without the outside resolution and colour translation libraries.
class ViewerLibrary : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual bool outsideLibraries() const { return true; }
  // An empty image with the pages given as DIBs (24-bit or bilevel pages of
  // testkit).
  ZelImgHandle* document(const std::vector<testkit::Page>& pages, int32_t xDpi, int32_t yDpi);
  std::string program_;

 private:
  std::optional<std::string> oldProgram_;
  std::vector<ZelImgHandle*> images_;
};

// A surface as a testkit page (24-bit RGB), and the golden comparison of it.
testkit::Page pageOf(const plat::gfx::Surface& s);
::testing::AssertionResult matchesGolden(const plat::gfx::Surface& s, const std::string& name, int tolerance = 0);

}  // namespace zelmaintest
