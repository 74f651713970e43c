#include "zelmain_test_support.h"

#include <plat/path.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <testkit/golden.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>
#include <zelcmn/page_edit.h>
#include <zelmain/messages.h>

#include "correction_preview.h"
#include "page_image_wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zelmaintest {

// ---- the host

QtAppFirst::QtAppFirst() { testkit::qtApp(); }

Host::Host(int width, int height) {
  resize(width, height);
  // The handler captures this, so the destructor has to detach it before the widget goes. answer
  // runs first and may still use the memory behind l.
  hwnd_ = plat::ui::attachWindowHandle(this, "ZelTestHost", [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) {
    if (answer) answer(m, w, l);
    Notice n{m, w, l, {}, {}};
    // The memory behind l may be gone after the return, so its five 32-bit words are copied now.
    // CurrentPageClicked below passes its two words through w instead.
    if (m == zelmsg::DisplayInfo && l) std::memcpy(n.words.data(), reinterpret_cast<const void*>(intptr_t(l)), 20);
    if (m == zelmsg::CurrentPageClicked && w) std::memcpy(n.words.data(), reinterpret_cast<const void*>(uintptr_t(w)), 8);
    if (m == zelmain::UM_CORRECTION_PREVIEW && l) {
      // The receiver owns a preview's block.
      void* block = reinterpret_cast<void*>(intptr_t(l));
      std::memcpy(n.words.data(), block, std::min<uint64_t>(iiGlobalSize(block), 20));
      const auto* bytes = static_cast<const uint8_t*>(block);
      n.block.assign(bytes, bytes + iiGlobalSize(block));
      // Both copies are taken by now. The notice still carries the old address in lParam, so a
      // test has to read words or block.
      iiGlobalFree(block);
    }
    notices.push_back(n);
    return int64_t(0);
  });
  show();
  // Painting needs the window exposed.
  testkit::waitUntil([this] {
    QCoreApplication::processEvents();
    return windowHandle() && windowHandle()->isExposed();
  });
}

Host::~Host() { plat::ui::detachWindowHandle(this); }

std::vector<Notice> Host::of(uint32_t message) const {
  std::vector<Notice> out;
  for (const Notice& n : notices)
    if (n.message == message) out.push_back(n);
  return out;
}

// ---- the stand-in library

FakeLibrary* FakeLibrary::current = nullptr;

namespace {

FakeLibrary& lib() { return *FakeLibrary::current; }

// Page numbers start at 1: with 3 pages, 3 gives pages[2], while 0 and 4 give null, as does an
// image other than the current library's. The pointer can go stale when pages grows.
const FakePage* pageAt(ZelImgHandle* image, int32_t n) {
  FakeLibrary& l = lib();
  if (image != l.image() || n < 1 || n > int32_t(l.pages.size())) return nullptr;
  return &l.pages[size_t(n - 1)];
}

// Counts the call even when it is to fail. Callers test it before the page, so that || cannot skip
// the count for a missing page. failNext is cleared on a match, so one call fails and the next
// goes through.
bool failing(const char* entry) {
  FakeLibrary& l = lib();
  ++l.calls[entry];
  if (l.failNext != entry) return false;
  l.failNext.clear();
  return true;
}

// The resolution of the chosen image: a high-resolution page's display image is coarser.
int32_t dpiOf(const FakePage& p, int32_t full, int32_t dpi) {
  // yDpi is scaled by the same displayDpi / xDpi, which keeps the two in proportion: 400 x 200 dpi
  // with a display image of 100 gives 100 x 50.
  return p.highRes && !full ? dpi * p.displayDpi / p.xDpi : dpi;
}

// A DIB of the size: 8-bit greys or 24-bit, every pixel's value from its place.
int32_t makeDib(int32_t w, int32_t h, int bpp, BITMAPINFOHEADER** info, void** bits) {
  if (w <= 0 || h <= 0) return 1;
  const uint32_t table = bpp == 8 ? 256 : 0;
  auto* head = static_cast<BITMAPINFOHEADER*>(iiGlobalAlloc(40 + table * 4));
  head->biSize = 40;
  head->biWidth = w;
  head->biHeight = h;
  head->biPlanes = 1;
  head->biBitCount = uint16_t(bpp);
  head->biClrUsed = table;
  auto* q = reinterpret_cast<RGBQUAD*>(head + 1);
  for (uint32_t i = 0; i < table; ++i) q[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  // Rows are padded to 4 bytes: 101 pixels of 24 bits need 303 bytes and get (2424 + 31) / 32 * 4
  // = 304.
  const size_t stride = size_t((w * bpp + 31) / 32 * 4);
  auto* b = static_cast<uint8_t*>(iiGlobalAlloc(stride * size_t(h)));
  // The value comes from the byte's offset in the row, not from the pixel, and the padding is
  // filled too: byte 10 of row 2 is 10 * 3 + 2 * 5 = 40.
  for (int32_t y = 0; y < h; ++y)
    for (size_t x = 0; x < stride; ++x) b[size_t(y) * stride + x] = uint8_t((x * 3 + size_t(y) * 5) & 0xFF);
  head->biSizeImage = uint32_t(stride * size_t(h));
  *info = head;
  *bits = b;
  return 0;
}

int32_t fakeInfo(ZelImgHandle* image, int32_t n, int32_t full, int32_t* type, int32_t* w, int32_t* h, int32_t* x,
                 int32_t* y, uint32_t* bytes, ZelProgressProc) {
  const FakePage* p = pageAt(image, n);
  if (failing("pageInfo") || !p) return 1104;
  // Height is scaled by xDpi as well: a 200 x 100 page at 200 dpi with a display image of 100 dpi
  // reports 100 x 50, or its own size when full is set.
  const int32_t width = p->highRes && !full ? p->width * p->displayDpi / p->xDpi : p->width;
  const int32_t height = p->highRes && !full ? p->height * p->displayDpi / p->xDpi : p->height;
  if (type) *type = p->imgType;
  if (w) *w = width;
  if (h) *h = height;
  if (x) *x = dpiOf(*p, full, p->xDpi);
  if (y) *y = dpiOf(*p, full, p->yDpi);
  if (bytes) *bytes = uint32_t(width * height);
  return 0;
}

int32_t fakeGetPage(ZelImgHandle* image, int32_t n, ZelPageImg** out, void*) {
  // Counted without failing(), so failNext has no effect on this entry. The handle is the FakePage
  // itself, which fakeIsHighRes casts back.
  ++lib().calls["getPage"];
  const FakePage* p = pageAt(image, n);
  *out = p ? reinterpret_cast<ZelPageImg*>(const_cast<FakePage*>(p)) : nullptr;
  return p ? 0 : 1104;
}

int32_t fakeIsHighRes(ZelPageImg* page) { return page && reinterpret_cast<FakePage*>(page)->highRes ? 1 : 0; }

int32_t fakeCount(ZelImgHandle* image, uint32_t* count) {
  if (image != lib().image()) return 1201;
  *count = uint32_t(lib().pages.size());
  return 0;
}
int32_t fakeCurrent(ZelImgHandle*, uint32_t* page) {
  *page = 1;
  return 0;
}
int32_t fakeSetCurrent(ZelImgHandle*, uint32_t) { return 0; }

int32_t fakeBitmap(ZelImgHandle* image, int32_t n, int32_t, const RECT* rect, int32_t w, int32_t h,
                   BITMAPINFOHEADER** info, void** bits, int32_t gray, ZelProgressProc) {
  const FakePage* p = pageAt(image, n);
  // The arguments are kept before the failure test, so a call that fails leaves them too. Without
  // a rect, lastRect keeps its earlier value.
  lib().lastGray = gray;
  if (rect) lib().lastRect = *rect;
  lib().lastWidth = w, lib().lastHeight = h;
  if (failing("bitmap") || !p) return 1421;
  return makeDib(w, h, p->imgType == 6 ? 24 : 8, info, bits);
}

int32_t fakeDirect(ZelImgHandle* image, int32_t n, int32_t full, BITMAPINFOHEADER** info, void** bits, ZelProgressProc) {
  const FakePage* p = pageAt(image, n);
  if (failing("directBitmap") || !p) return 1104;
  int32_t w = 0, h = 0;
  // This goes through failing("pageInfo") as well, so a direct bitmap that gets here also raises
  // the pageInfo count.
  fakeInfo(image, n, full, nullptr, &w, &h, nullptr, nullptr, nullptr, nullptr);
  // The bits would lie in the page's file: the stand-in keeps them for the test's life.
  static std::vector<std::unique_ptr<uint8_t, void (*)(void*)>> kept;
  BITMAPINFOHEADER* head = nullptr;
  void* b = nullptr;
  makeDib(w, h, p->imgType == 6 ? 24 : 8, &head, &b);
  kept.emplace_back(static_cast<uint8_t*>(b), iiGlobalFree);
  *info = head;
  *bits = b;
  return 0;
}

int32_t fakeGray(ZelImgHandle* image, int32_t n, int32_t, BITMAPINFOHEADER** info, void** bits, int32_t factor) {
  const FakePage* p = pageAt(image, n);
  lib().lastFactor = factor;
  if (failing("grayFromBw") || !p || factor <= 0) return 1806;
  // The division rounds up, so that a remainder still gets a pixel: width 200 at factor 3 gives
  // 202 / 3 = 67. A factor of 0 was turned away above.
  return makeDib((p->width + factor - 1) / factor, (p->height + factor - 1) / factor, 8, info, bits);
}

int32_t fakeBw(ZelImgHandle* image, int32_t n, int32_t, int32_t w, int32_t h, BITMAPINFOHEADER** info, void** bits) {
  lib().lastWidth = w, lib().lastHeight = h;
  if (failing("bwReduced") || !pageAt(image, n)) return 1804;
  return makeDib(w, h, 8, info, bits);
}

int32_t fakeTn() { return lib().tnLoaded ? 1 : 0; }

// Lays the fractions out as numerator and denominator pairs from slot 0. Five fill all ten slots;
// the three of fakeColour fill slots 0 to 5 and leave 6 to 9 as they were. No pointer may be null.
void keepFractions(std::initializer_list<const IC_FRACTION*> l) {
  size_t i = 0;
  for (const IC_FRACTION* f : l) {
    if (i + 1 >= lib().lastFractions.size()) break;
    lib().lastFractions[i++] = f->lNumerator;
    lib().lastFractions[i++] = f->lDenominator;
  }
}

int32_t fakeGamma(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h, BITMAPINFOHEADER** info,
                  void** bits, const IC_FRACTION* a, const IC_FRACTION* b, const IC_FRACTION* c, const IC_FRACTION* d,
                  const IC_FRACTION* e, ZelProgressProc) {
  keepFractions({a, b, c, d, e});
  if (failing("gammaPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 8, info, bits);
}
int32_t fakeColour(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h,
                   BITMAPINFOHEADER** info, void** bits, const IC_FRACTION* a, const IC_FRACTION* b,
                   const IC_FRACTION* c, ZelProgressProc) {
  keepFractions({a, b, c});
  if (failing("colourPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 24, info, bits);
}
int32_t fakeMtf(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h, BITMAPINFOHEADER** info,
                void** bits, int32_t mode, int32_t strength, ZelProgressProc) {
  lib().lastFractions[0] = mode, lib().lastFractions[1] = strength;
  if (failing("mtfPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 8, info, bits);
}
int32_t fakeMedian(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h,
                   BITMAPINFOHEADER** info, void** bits, int32_t parameter, int32_t gray, ZelProgressProc) {
  lib().lastParameter = parameter, lib().lastGray = gray;
  if (failing("medianPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 8, info, bits);
}
int32_t fakeBwPreview(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h,
                      BITMAPINFOHEADER** info, void** bits, const ZelBWMethodInfo* m, ZelProgressProc) {
  lib().lastMethod = *m;
  if (failing("bwPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 8, info, bits);
}
int32_t fakeRotation(ZelImgHandle* image, int32_t n, int32_t, const RECT*, int32_t w, int32_t h,
                     BITMAPINFOHEADER** info, void** bits, double angle, int32_t gray, ZelProgressProc) {
  lib().lastAngle = angle, lib().lastGray = gray;
  if (failing("rotationPreview") || !pageAt(image, n)) return 1401;
  return makeDib(w, h, 8, info, bits);
}
int32_t fakeTransfer(const ZelCmmInfo*, const BITMAPINFOHEADER* header, BITMAPINFOHEADER** out, const void* bits,
                     void** outBits, uint32_t) {
  if (failing("colourTransfer")) return 2104;
  auto* h = static_cast<BITMAPINFOHEADER*>(iiGlobalAlloc(44));
  std::memcpy(h, header, 40);
  // biHeight is negative in a DIB stored from the top down, hence the abs: 10 pixels of 24 bits
  // and a height of -5 give 32 * 5 = 160 bytes.
  const size_t size = size_t((header->biWidth * header->biBitCount + 31) / 32 * 4) * size_t(std::abs(header->biHeight));
  auto* b = static_cast<uint8_t*>(iiGlobalAlloc(size));
  // The "transform" inverts, so that a test sees it was used.
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(~static_cast<const uint8_t*>(bits)[i]);
  *out = h;
  *outBits = b;
  return 0;
}

// Thumbnails of at most 100 pixels a side in the page's proportions.
int32_t fakeThumbOf(const FakePage* p, BITMAPINFOHEADER** info, void** bits) {
  const int32_t side = std::max(p->width, p->height);
  // The longer side becomes 100, and a short side that comes out as 0 is raised to 1, as makeDib
  // refuses 0: a 1000 x 5 page gives 100 x 1.
  makeDib(std::max(1, p->width * 100 / side), std::max(1, p->height * 100 / side), p->imgType == 6 ? 24 : 8, info,
          bits);
  // The bits lie in the page's file: the stand-in keeps them for the test's life.
  static std::vector<std::unique_ptr<uint8_t, void (*)(void*)>> kept;
  kept.emplace_back(static_cast<uint8_t*>(*bits), iiGlobalFree);
  return 0;
}

int32_t fakeThumb(ZelImgHandle* image, int32_t n, BITMAPINFOHEADER** info, void** bits, ZelProgressProc) {
  const FakePage* p = pageAt(image, n);
  *info = nullptr;
  if (failing("thumb") || !p || p->noThumb) return 1431;
  // Only a thumbnail that can be built marks the page as loaded; fakeIsLoaded then answers 1 until
  // fakeUnmap takes the page out.
  lib().loaded.insert(n);
  lib().thumbsFetched.push_back(n);
  return fakeThumbOf(p, info, bits);
}

int32_t fakeTrashThumb(ZelImgHandle* image, int32_t n, BITMAPINFOHEADER** info, void** bits) {
  *info = nullptr;
  if (failing("trashThumb") || image != lib().image() || n < 1 || n > int32_t(lib().trash.size())) return 1431;
  return fakeThumbOf(&lib().trash[size_t(n - 1)], info, bits);
}

int32_t fakeIsLoaded(ZelImgHandle*, int32_t n) {
  ++lib().calls["isLoaded"];
  return lib().loaded.count(n) ? 1 : 0;
}
int32_t fakeIsLoadedInTrash(ZelImgHandle*, int32_t) { return 0; }
int32_t fakeUnmap(ZelImgHandle*, int32_t n) {
  ++lib().calls["unmap"];
  lib().loaded.erase(n);
  return 0;
}
int32_t fakeUnmapInTrash(ZelImgHandle*, int32_t) {
  ++lib().calls["unmapInTrash"];
  return 0;
}
int32_t fakeTrashCount(ZelImgHandle* image, uint32_t* count) {
  if (image != lib().image()) return 1201;
  *count = uint32_t(lib().trash.size());
  return 0;
}

}  // namespace

FakeLibrary::FakeLibrary() {
  current = this;
  saved_ = zelmain::exchangePageLibrary(zelmain::PageLibrary{
      fakeInfo, fakeGetPage, fakeIsHighRes, fakeCount, fakeCurrent, fakeSetCurrent, fakeBitmap, fakeDirect, fakeGray,
      fakeBw, fakeTn, fakeGamma, fakeColour, fakeMtf, fakeMedian, fakeBwPreview, fakeRotation, fakeTransfer});
  savedThumbs_ = zelmain::exchangeThumbnailLibrary(zelmain::ThumbnailLibrary{
      fakeThumb, fakeTrashThumb, fakeIsLoaded, fakeIsLoadedInTrash, fakeUnmap, fakeUnmapInTrash, fakeTrashCount,
      nullptr, nullptr, nullptr, nullptr});
}

FakeLibrary::~FakeLibrary() {
  zelmain::exchangePageLibrary(saved_);
  zelmain::exchangeThumbnailLibrary(savedThumbs_);
  current = nullptr;
}

int FakeLibrary::count(const std::string& entry) const {
  auto it = calls.find(entry);
  return it == calls.end() ? 0 : it->second;
}

// ---- input

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys) {
  // sendEvent delivers at once and does not take the event over, so it can live on the stack and
  // the widget has handled it on return.
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, keys);
  QApplication::sendEvent(w, &e);
}

}  // namespace

void press(QWidget* w, QPoint at, Qt::KeyboardModifiers keys, Qt::MouseButton button) {
  // Qt counts the button just pressed among the held ones, but no longer counts it in a release,
  // where NoButton is passed.
  mouse(w, QEvent::MouseButtonPress, at, button, button, keys);
}
void moveTo(QWidget* w, QPoint at, Qt::KeyboardModifiers keys, Qt::MouseButtons held) {
  mouse(w, QEvent::MouseMove, at, Qt::NoButton, held, keys);
}
void release(QWidget* w, QPoint at, Qt::KeyboardModifiers keys, Qt::MouseButton button) {
  mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton, keys);
}
void click(QWidget* w, QPoint at, Qt::KeyboardModifiers keys) {
  press(w, at, keys);
  release(w, at, keys);
}
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers keys, int steps) {
  press(w, from, keys);
  // The last move lands on the end point, where the release follows: (0, 0) to (40, 20) in 4 steps
  // passes (10, 5), (20, 10), (30, 15) and (40, 20). With 0 steps there is no move at all.
  for (int i = 1; i <= steps; ++i) moveTo(w, from + (to - from) * i / steps, keys);
  release(w, to, keys);
}

ImageList::ImageList(ZelImgHandle* image) {
  ZelILCreateIdxInfo(&list);
  ZelILAddIdxItemToTop(list, image);
}
ImageList::~ImageList() { ZelILDeleteIdxInfo(list); }

// ---- windows

ZelPageScrollInfo shellDefaults() { return zelmain::pageViewDefaults(); }

QWidget* makePageScroll(Host& host, int width, int height, const ZelPageScrollInfo& info) {
  QWidget* w = nullptr;
  const RECT r{0, 0, width, height};
  EXPECT_EQ(ZelPageScrollCreateWnd(&host, &r, 0, &info, &w), 0);
  return w;
}

// ---- the real library

void ViewerLibrary::SetUp() {
  SuiteRootTest::SetUp();
  namespace fs = std::filesystem;
  const char* old = std::getenv("NORVALENT_PROGRAM_DIR");
  oldProgram_ = old ? std::optional<std::string>(old) : std::nullopt;
  const std::string bin = plat::path::programFolder();
  program_ = rootPath("program");
  fs::create_directory(program_);
  for (const auto& e : fs::directory_iterator(bin))
    if (e.path().extension() == ".so" || e.path().filename() == "Scribe.cfg" || e.path().filename() == "Adjunct.cfg")
      fs::create_symlink(e.path(), program_ + "/" + e.path().filename().string());
  std::string cfg = "[Registry]\r\nManufacturer=Norvalent\r\nGroup=Viewer\r\nName=Zel\r\n";
  // The two keys get names that SetUp puts nowhere in the program folder; with outside libraries
  // they are left out of the cfg.
  if (!outsideLibraries()) cfg += "[Dll]\r\nTnLib=absent-tnLib.dll\r\nCmmLib=absent-hueShift.dll\r\n";
  std::ofstream(program_ + "/ZelSet.cfg") << cfg;
  ::setenv("NORVALENT_PROGRAM_DIR", program_.c_str(), 1);
  ASSERT_EQ(ZelILInit(0), 0);
}

void ViewerLibrary::TearDown() {
  // Handles go before ZelILExit ends the library that made them. The fixture owns what document()
  // returns, so a test must not delete it.
  for (ZelImgHandle* i : images_) ZelILDeleteImgHandle(i);
  ZelILExit();
  if (oldProgram_) ::setenv("NORVALENT_PROGRAM_DIR", oldProgram_->c_str(), 1);
  else ::unsetenv("NORVALENT_PROGRAM_DIR");
  SuiteRootTest::TearDown();
}

ZelImgHandle* ViewerLibrary::document(const std::vector<testkit::Page>& pages, int32_t xDpi, int32_t yDpi) {
  ZelImgHandle* image = nullptr;
  EXPECT_EQ(ZelILCreateImgHandle(&image), 0);
  if (!image) return nullptr;
  // Listed before the pages are added, so TearDown deletes the image even when a page fails.
  images_.push_back(image);
  for (const testkit::Page& p : pages) {
    const std::vector<uint8_t> dib = testkit::packedDib(p, xDpi, yDpi);
    EXPECT_EQ(ZelILAddPageImgFormDib(image, dib.data(), nullptr), 0);
  }
  return image;
}

// ---- pictures

testkit::Page pageOf(const plat::gfx::Surface& s) {
  testkit::Page p = testkit::blankPage(s.width(), s.height(), 24);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const plat::gfx::Rgb c = s.pixel(x, y);
      uint8_t* o = p.row(y) + size_t(x) * 3;
      o[0] = c.r, o[1] = c.g, o[2] = c.b;
    }
  return p;
}

::testing::AssertionResult matchesGolden(const plat::gfx::Surface& s, const std::string& name, int tolerance) {
  const char* dir = std::getenv("ZELMAIN_GOLDEN_DIR");
  // An unset variable fails the comparison instead of skipping it, so a test cannot pass without
  // its golden files.
  if (!dir) return ::testing::AssertionFailure() << "ZELMAIN_GOLDEN_DIR is not set";
  testkit::GoldenTolerance t;
  t.pixels = tolerance;
  const std::string mismatch = testkit::goldenMismatch(pageOf(s), std::string(dir) + "/" + name + ".ppm", t);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

}  // namespace zelmaintest
