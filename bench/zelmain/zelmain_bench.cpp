// The page view over the real viewer library in a 1280 x 1024 view: a zoom
// change (the page display rebuilt and the window painted) and a repaint
// of an A4 fax page (1728 x 2287, 1 bit, 204 x 196 dpi) and an A4 300 dpi
// colour page (2480 x 3508) at fit-page, 25, 100 and 400 percent, in gray
// mode (the shell's default) and in speed mode; one scroll step at 100
// percent; a continuous scroll through a 200-page fax document at 25
// percent.  The peer is Qt's QImage::scaled (nearest, as the view's
// COLORONCOLOR) of the page's visible part to the size the view shows it
// at.  Milliseconds per build or repaint.
//
// The companion controls: the first screen of a thumbnail strip (200 x
// 1000, 120-pixel thumbnails) over the 200-page fax document and a 50-page
// colour document (A4 at 100 dpi), with thumbnails already stored and with
// thumbnails made from the pages, one screen scrolled, and the pan
// window's reduced picture of the A4 colour page rebuilt.  The peer of a
// thumbnail is the page decoded from its file through plat::imagekit and
// scaled by QImage::scaled to the thumbnail size.
//
// The correction dialogs: a page step of a dialog's slider to the page
// view's painted preview of the A4 colour page at fit page and at 100
// percent, for each preview kind, through an owner that turns each request
// into the view's preview as the frame does; the peer is the library's
// preview correction of the same page alone.  Milliseconds per step.
#include <benchmark/benchmark.h>
#include <plat/path.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/window_handle.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/colour.h>
#include <zelcmn/correction.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/resolution.h>
#include <plat/imagekit.h>
#include <zelmain/page_scroll.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/record_handles.h>
#include <zelmain/thumb_ctrl.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QThread>
#include <QWindow>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <plat/bytes.h>
#include <scribe/records.h>
#include <zelcmn/page_correction.h>
#include <zelmain/correction_dialogs.h>

#include "ant_editor.h"
#include "correction_dlg.h"
#include "correction_preview.h"
#include "mono_dlg.h"
#include "page_scroll_wnd.h"
#include "pan_wnd.h"
#include "slant_dlg.h"
#include "thumb_ctrl_wnd.h"

namespace {

constexpr int kViewWidth = 1280, kViewHeight = 1024;

bool smoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }

struct Pages {
  bool ok = false;
  ZelImgHandle* fax = nullptr;
  ZelImgHandle* colour = nullptr;
  ZelImgHandle* longFax = nullptr;
  ZelImgHandle* colourDocument = nullptr;
  QImage faxImage, colourImage;
  // The peers' files: the fax page as T.6 TIFF, the 100 dpi colour page as JPEG.
  std::vector<uint8_t> faxFile, colourFile;
  std::unique_ptr<QWidget> host;
  Pages() {
    testkit::qtApp();
    const std::string bin = plat::path::programFolder();
    ok = ZelILibInitRetouch((bin + "/Retouch.so").c_str()) == 0 && ZelTnLibInit((bin + "/tnLib.so").c_str()) == 0;
    if (!ok) return;
    const testkit::Page f = testkit::textPage(testkit::kA4Fine, 11);
    const testkit::Page c = testkit::colourPage(2480, 3508, 5);
    const std::vector<uint8_t> fd = testkit::packedDib(f, 204, 196), cd = testkit::packedDib(c, 300, 300);
    ok = ZelILCreateImgHandle(&fax) == 0 && ZelILAddPageImgFormDib(fax, fd.data(), nullptr) == 0 &&
         ZelILCreateImgHandle(&colour) == 0 && ZelILAddPageImgFormDib(colour, cd.data(), nullptr) == 0 &&
         ZelILCreateImgHandle(&longFax) == 0;
    for (int n = 0; ok && n < (smoke() ? 4 : 200); ++n) ok = ZelILAddPageImgFormDib(longFax, fd.data(), nullptr) == 0;
    const testkit::Page small = testkit::colourPage(827, 1169, 7);
    const std::vector<uint8_t> sd = testkit::packedDib(small, 100, 100);
    ok = ok && ZelILCreateImgHandle(&colourDocument) == 0;
    for (int n = 0; ok && n < (smoke() ? 4 : 50); ++n)
      ok = ZelILAddPageImgFormDib(colourDocument, sd.data(), nullptr) == 0;
    namespace ik = plat::imagekit;
    ik::Bitmap fb, cb;
    ik::SaveOptions fo, co;
    fo.coding = ik::Coding::TiffT6;
    co.coding = ik::Coding::Jpeg422;
    co.quality = 75;
    ok = ok && fb.assign(fd) == ik::Status::Ok && cb.assign(sd) == ik::Status::Ok;
    ok = ok && ik::encode(fb, fo, faxFile) == ik::Status::Ok;
    ok = ok && ik::encode(cb, co, colourFile) == ik::Status::Ok;
    // The peers' pages: the same pixels as Qt images.
    faxImage = QImage(f.width, f.height, QImage::Format_Mono);
    faxImage.setColor(0, qRgb(255, 255, 255));
    faxImage.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < f.height; ++y) std::memcpy(faxImage.scanLine(y), f.row(y), f.rowBytes());
    colourImage = QImage(c.width, c.height, QImage::Format_BGR888);
    for (int y = 0; y < c.height; ++y) std::memcpy(colourImage.scanLine(y), c.row(y), c.rowBytes());
    host = std::make_unique<QWidget>();
    host->resize(kViewWidth + 20, kViewHeight + 20);
    plat::ui::attachWindowHandle(host.get(), "ZelBenchHost");
    host->show();
    // Painting needs the window exposed.
    for (int k = 0; k < 2000 && !(host->windowHandle() && host->windowHandle()->isExposed()); ++k) {
      QCoreApplication::processEvents();
      QThread::msleep(1);
    }
  }
};

// Kept to the end of the process: its windows are not taken down after
// Qt's own statics are gone (a dialog once shown leaves Qt state that dies
// before a static of ours would).
Pages& pages() {
  static Pages& p = *new Pages;
  return p;
}

// The window over a document, the zoom mode and zoom and the modes set.
struct View {
  QWidget* window = nullptr;
  zelmain::CZelPageScrollWnd* w = nullptr;
  View(ZelImgHandle* image, int32_t speed, int32_t gray, bool continuous = false) {
    ZelPageScrollInfo i{};
    i.flags = 3020 | zelpsi::Image | zelpsi::Continuous;
    i.image = image;
    i.zoom = 10000;
    i.zoomAnchor = 1;
    i.editorScale[0] = i.editorScale[1] = 120;
    i.highResolution = 1;
    i.speedMode = speed;
    i.grayMode = gray;
    i.antEditAllowed = 1;
    i.margin[0] = i.margin[1] = 5;
    i.continuous = continuous;
    const RECT r{0, 0, kViewWidth, kViewHeight};
    ZelPageScrollCreateWnd(pages().host.get(), &r, 0, &i, &window);
    w = zelmain::pageScrollOf(window);
  }
  ~View() { delete window; }
  // Zoom 0 is fit-page.
  void zoom(int32_t z) {
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Zoom;
    i.zoomMode = z ? zelzoom::Fixed : zelzoom::FitPage;
    i.zoom = z;
    i.zoomAnchor = zelzoom::TopLeft;
    ZelPageScrollSetInfo(window, &i);
  }
};

ZelImgHandle* pageOf(const benchmark::State& s) { return s.range(0) ? pages().colour : pages().fax; }

// A zoom change: the page display rebuilt at the zoom, and the window painted.
void BM_ZoomChange(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  View v(pageOf(state), int32_t(state.range(2)), 1);
  const int32_t zoom = int32_t(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    v.zoom(zoom == 15000 ? 20000 : 15000);
    state.ResumeTiming();
    v.zoom(zoom);
  }
  state.counters["zoom"] = v.w->Display()->Zoom();
}

// A repaint of the window as it stands (the bitmap kept).
void BM_Repaint(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  View v(pageOf(state), int32_t(state.range(2)), 1);
  v.zoom(int32_t(state.range(1)));
  for (auto _ : state) v.window->repaint();
}

void viewCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"colour", "zoom", "speed"});
  for (int64_t colour : {0, 1})
    for (int64_t zoom : {0, 2500, 10000, 40000})
      for (int64_t speed : {0, 1}) b->Args({colour, zoom, speed});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ZoomChange)->Apply(viewCases);
BENCHMARK(BM_Repaint)->Apply(viewCases);

// The peer: the page's visible part scaled by Qt to the size the view
// shows it at (the whole page at fit-page and 25 %).
void BM_QImageScaled(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  const QImage& page = state.range(0) ? pages().colourImage : pages().faxImage;
  const int32_t xDpi = state.range(0) ? 300 : 204, yDpi = state.range(0) ? 300 : 196;
  double zoom = double(state.range(1)) / 10000;
  if (zoom == 0) {
    const double h = page.height() * double(xDpi) / yDpi;
    zoom = std::min(double(kViewWidth - 5) / page.width(), double(kViewHeight - 5) / h);
  }
  // The stretched axis as the view stretches it.
  const double zx = zoom, zy = zoom * xDpi / yDpi;
  const int sw = std::min(page.width(), int(std::ceil(kViewWidth / zx)));
  const int sh = std::min(page.height(), int(std::ceil(kViewHeight / zy)));
  const bool whole = sw == page.width() && sh == page.height();
  const QSize size(int(std::lround(sw * zx)), int(std::lround(sh * zy)));
  for (auto _ : state) {
    // The visible part taken out, then scaled (at 100 % the copy is the work).
    QImage scaled = (whole ? page : page.copy(0, 0, sw, sh)).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
}
BENCHMARK(BM_QImageScaled)
    ->ArgNames({"colour", "zoom"})
    ->Args({0, 0})
    ->Args({0, 2500})
    ->Args({0, 10000})
    ->Args({0, 40000})
    ->Args({1, 0})
    ->Args({1, 2500})
    ->Args({1, 10000})
    ->Args({1, 40000})
    ->Unit(benchmark::kMillisecond);

// One scroll step at 100 %: a line down and a line up in turn (the visible
// part rebuilt in gray mode; the page from its file in speed mode).
void BM_ScrollStep(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  View v(pageOf(state), int32_t(state.range(1)), 1);
  int k = 0;
  for (auto _ : state) v.w->OnScroll(true, (k++ & 1) ? plat::ui::sb::LineUp : plat::ui::sb::LineDown);
}
BENCHMARK(BM_ScrollStep)
    ->ArgNames({"colour", "speed"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// The 200-page document at 25 % in continuous mode: one step of a tenth of
// a page down at a time through the whole strip, then from the top again.
void BM_ContinuousScroll(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  View v(pages().longFax, int32_t(state.range(0)), 1, true);
  v.zoom(2500);
  v.window->repaint();
  plat::ui::ScrollBar* bar = v.w->VerticalBar();
  for (auto _ : state) {
    if (bar->scrollPos() >= bar->maxPos()) bar->setScrollPos(0);
    bar->setScrollPos(bar->scrollPos() + 100);
    v.w->OnScroll(true, plat::ui::sb::ThumbTrack);
  }
  state.counters["page"] = v.w->Display()->Page();
}
BENCHMARK(BM_ContinuousScroll)->ArgName("speed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the companion controls

// A thumbnail strip of the left pane over a document, thumbnails shown.
struct Strip {
  zelmain::CZelThumbCtrl* c = nullptr;
  ZelIdxInfo* list = nullptr;
  explicit Strip(ZelImgHandle* image) {
    ZelILCreateIdxInfo(&list);
    ZelILAddIdxItemToTop(list, image);
    ZelThumbInfo i{};
    i.imageList = list;
    i.zoom = 10000;
    i.thumbWidth = i.thumbHeight = 120;
    i.showImages = 1;
    i.displayMode = 1;
    i.flags = zelthumb::ImageList | zelthumb::Zoom | zelthumb::ThumbSize | zelthumb::ShowImages | zelthumb::DisplayMode;
    const RECT r{0, 0, 200, 1000};
    c = zelmain::thumbCtrlOf(ZelThumbCtrlCreate(pages().host.get(), &r, &i));
    c->repaint();
  }
  ~Strip() {
    delete c;
    ZelILDeleteIdxInfo(list);
  }
  int32_t shown() const {
    const int32_t rows = (1000 + c->CellHeight() - 1) / c->CellHeight();
    return std::min(c->PageCount(), rows * c->Columns());
  }
};

ZelImgHandle* documentOf(const benchmark::State& s) { return s.range(0) ? pages().colourDocument : pages().longFax; }

// The first screen painted; without stored thumbnails every one is made
// from its page first.
void BM_ThumbFirstScreen(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  ZelImgHandle* image = documentOf(state);
  Strip strip(image);
  const bool stored = state.range(1) != 0;
  for (auto _ : state) {
    if (!stored) {
      state.PauseTiming();
      ZelILResetThumbLoadStat(image);
      state.ResumeTiming();
    }
    strip.c->repaint();
  }
  state.counters["thumbnails"] = strip.shown();
  state.counters["ms_per_thumbnail"] = benchmark::Counter(
      double(strip.shown()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThumbFirstScreen)
    ->ArgNames({"colour", "stored"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// One screen down and back in turn, the thumbnails stored.
void BM_ThumbScrollScreen(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  Strip strip(documentOf(state));
  strip.c->OnScroll(plat::ui::sb::PageDown, 0);
  strip.c->OnScroll(plat::ui::sb::PageUp, 0);
  int k = 0;
  for (auto _ : state) strip.c->OnScroll((k++ & 1) ? plat::ui::sb::PageUp : plat::ui::sb::PageDown, 0);
}
BENCHMARK(BM_ThumbScrollScreen)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer of one thumbnail: the page decoded from its file and scaled to 120 pixels.
void BM_ThumbPeer(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  namespace ik = plat::imagekit;
  const std::vector<uint8_t>& file = state.range(0) ? pages().colourFile : pages().faxFile;
  for (auto _ : state) {
    ik::Bitmap b;
    if (ik::loadMemory(file, 1, state.range(0) ? 24 : 1, b) != ik::Status::Ok) return state.SkipWithError("decode");
    const QImage page(b.data() + b.bitsOffset(), int(b.width()), int(b.height()), int(b.stride()),
                      b.bits() == 1 ? QImage::Format_Mono : QImage::Format_BGR888);
    QImage thumb = page.scaled(120, 120, Qt::KeepAspectRatio, Qt::FastTransformation);
    benchmark::DoNotOptimize(thumb.constBits());
  }
}
BENCHMARK(BM_ThumbPeer)->ArgName("colour")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pan window's reduced picture of the A4 300 dpi colour page made again and painted.
void BM_PanPicture(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  ZelPanInfo i{};
  i.image = ZelMainRecordHandle(pages().colour);
  i.zoom = 10000;
  i.visibleRight = 1280, i.visibleBottom = 1024;
  i.flags = zelpan::Image | zelpan::Zoom | zelpan::Visible;
  const RECT floating{0, 0, 200, 260}, docked{0, 0, 200, 260};
  QWidget* pan = ZelPanCtrlCreate(pages().host.get(), "Pan", &floating, &docked, zelpan::Docked, 1, &i);
  for (auto _ : state) ZelPanCtrlRefresh(pan);
  ZelPanCtrlDelete(pan);
}
BENCHMARK(BM_PanPicture)->Unit(benchmark::kMillisecond);

// The A4 fax page with 15,000 small rectangles over it, in the view at
// fit-page in annotation editing, every item selected.
struct ManyAnnotations {
  ZelImgHandle* image = nullptr;
  std::unique_ptr<View> view;
  bool ok = false;
  ManyAnnotations() {
    const int32_t items = smoke() ? 500 : 15000;
    const testkit::Page f = testkit::textPage(testkit::kA4Fine, 11);
    const std::vector<uint8_t> fd = testkit::packedDib(f, 204, 196);
    ZelAntInfo* info = nullptr;
    if (ZelILCreateImgHandle(&image) != 0 || ZelILAddPageImgFormDib(image, fd.data(), nullptr) != 0 ||
        ZelILGetAntInfo(image, 1, &info) != 0)
      return;
    for (int32_t n = 0; n < items; ++n) {
      ZelCreateAntInfo c{};
      ZelILGetCreateAntInfo(ZEL_ANT_RECT, &c);
      const int32_t x = 20 + (n % 120) * 14, y = 20 + (n / 120) * 17 % 2200;
      c.x1 = x, c.y1 = y, c.x2 = x + 10, c.y2 = y + 12;
      c.xres = 204, c.yres = 196, c.pageWidth = f.width, c.pageHeight = f.height, c.zoom = 10000;
      c.text = c.title = "";
      ZelAntItem* item = nullptr;
      if (ZelILCreateAntItem(info, &item, &c) != 0) return;
    }
    // The items drawn as the viewer draws them, through the common
    // sub-routine library.
    const std::string bin = plat::path::programFolder();
    if (ZelCmmLibInitCmnSub((bin + "/Adjunct.so").c_str(), (bin + "/Adjunct.cfg").c_str()) != 0) return;
    view = std::make_unique<View>(image, 0, 1);
    view->zoom(0);
    ZelPageScrollInfo i{};
    i.flags = zelpsi::AntEditMode;
    i.antEditMode = 1;
    ZelPageScrollSetInfo(view->window, &i);
    ZelPageScrollRedrawForAnt(view->window);
    ZelImgSelectAllAntItem(view->window);
    ok = true;
  }
  ~ManyAnnotations() {
    view.reset();
    ZelCmmLibExitCmnSub();
    if (image) ZelILDeleteImgHandle(image);
  }
};

// A copy of the 15,000 selected items, as the frame's Copy runs it: the
// items copied and the view painted with their handles, then the view
// brought up to date (which ends the selection) and painted.
void BM_CopyManyAnnotations(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  ManyAnnotations page;
  if (!page.ok) return state.SkipWithError("no annotations");
  QWidget* w = page.view->window;
  int32_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZelImgSelectAllAntItem(w);
    ZelImgGetCountSelectAntItem(w, &selected);
    state.ResumeTiming();
    ZelImgCopySelectedAnt(w);
    ZelPageScrollRedrawForAnt(w);
  }
  state.counters["selected"] = selected;
}
BENCHMARK(BM_CopyManyAnnotations)->Unit(benchmark::kMillisecond);

// A paste of the 15,000 copied items onto their page, as the frame's Paste
// runs it: the items pasted and the view painted with the copies selected,
// then the view brought up to date and painted.  Each step starts from a
// page of its own.
void BM_PasteManyAnnotations(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  std::unique_ptr<ManyAnnotations> page;
  for (auto _ : state) {
    state.PauseTiming();
    page.reset();
    page = std::make_unique<ManyAnnotations>();
    if (!page->ok) return state.SkipWithError("no annotations");
    QWidget* w = page->view->window;
    ZelImgCopySelectedAnt(w);
    state.ResumeTiming();
    ZelImgPasteSelectedAnt(w);
    ZelPageScrollRedrawForAnt(w);
  }
  ZelAntInfo* info = nullptr;
  int32_t items = 0;
  if (page && ZelILGetAntInfo(page->image, 1, &info) == 0) ZelILGetAntItemCount(info, &items);
  state.counters["items"] = items;
}
BENCHMARK(BM_PasteManyAnnotations)->Unit(benchmark::kMillisecond);

// A paste of one copied item onto the page of 15,000, as the frame's Paste
// runs it; the copies stay on the page (one more item a step).
void BM_PasteOneAnnotationOnAFullPage(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  ManyAnnotations page;
  if (!page.ok) return state.SkipWithError("no annotations");
  QWidget* w = page.view->window;
  zelmain::CZelAntEditor* editor = page.view->w->AntEditor();
  ZelImgUnselectAntItem(w);
  const RECT r = page.view->w->Display()->PageRect();
  int32_t selected = 0;
  for (int32_t d = 1; d < 40 && selected != 1; ++d) {
    editor->SelectAtPos(r.left + d, r.top + d);
    ZelImgGetCountSelectAntItem(w, &selected);
  }
  if (selected != 1) return state.SkipWithError("no item to select");
  ZelImgCopySelectedAnt(w);
  for (auto _ : state) {
    ZelImgPasteSelectedAnt(w);
    ZelPageScrollRedrawForAnt(w);
  }
}
BENCHMARK(BM_PasteOneAnnotationOnAFullPage)->Unit(benchmark::kMillisecond);

// ---- the correction dialogs' live preview

// The owner of a correction dialog as the frame is: each preview request
// becomes the page view's preview of the colour page, painted at once.
struct PreviewOwner {
  View view{pages().colour, 0, 1};
  QWidget widget;
  plat::message::HWND handle = 0;
  explicit PreviewOwner(int32_t zoom) {
    view.zoom(zoom);
    handle = plat::ui::attachWindowHandle(&widget, "ZelBenchPreviewOwner", [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) {
      if (m == zelmain::UM_CORRECTION_PREVIEW) Show(int32_t(w), reinterpret_cast<void*>(intptr_t(l)));
      return int64_t(0);
    });
  }
  ~PreviewOwner() { plat::ui::detachWindowHandle(&widget); }
  int shown = 0;
  void Show(int32_t kind, void* block) {
    ++shown;
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Preview;
    i.preview.kind = kind;
    const auto* b = static_cast<const uint8_t*>(block);
    auto words = [b](int32_t* to, int n) {
      for (int k = 0; k < n; ++k) to[k] = int32_t(plat::bytes::le32(b + 4 * k));
    };
    if (b) {
      switch (kind) {
        case 1: words(i.preview.tone, 10); break;
        case 2: words(i.preview.colour, 6); break;
        case 3: words(i.preview.edge, 2); break;
        case 4: words(&i.preview.noise, 1); break;
        case 5: std::memcpy(&i.preview.rotation, b, sizeof(double)); break;
        case 6: words(i.preview.bw, 5); break;
        default: break;
      }
      iiGlobalFree(block);
    }
    ZelPageScrollSetInfo(view.window, &i);
    view.window->repaint();
  }
};

// One dialog of each preview kind, open over its owner, and its slider.
struct OpenDialog {
  std::unique_ptr<plat::ui::Dialog> dialog;
  plat::ui::Trackbar* slider = nullptr;
  OpenDialog(int kind, plat::message::HWND owner) {
    const ZelSliderSpec spec{0, -100, 100, 20};
    int id = 0;
    switch (kind) {
      case 1: dialog = std::make_unique<zelmain::CZelContrastDlg>(ZelContrastInfo{owner, spec, spec, spec, spec, spec, 1}), id = zelmain::CZelContrastDlg::IdBrightness; break;
      case 2: dialog = std::make_unique<zelmain::CZelColorDlg>(ZelColorInfo{owner, spec, spec, spec, 1}), id = zelmain::CZelColorDlg::IdHue; break;
      case 3: dialog = std::make_unique<zelmain::CZelEdgeDlg>(ZelEdgeInfo{owner, {0, 0, 200, 20}, 0, 1}), id = zelmain::CZelEdgeDlg::IdEdge; break;
      case 4: dialog = std::make_unique<zelmain::CZelNoiseDlg>(ZelNoiseInfo{owner, {16, 0, 20, 1}, 1}), id = zelmain::CZelNoiseDlg::IdNoise; break;
      case 5:
        dialog = std::make_unique<zelmain::CZelSlantDlg>(ZelSlantInfo{pages().colour, 1, owner, 0, -200, 200, 50, 1});
        id = zelmain::CZelSlantDlg::IdSlider;
        break;
      default: {
        auto mono = std::make_unique<zelmain::CZelMonoDlg>();
        ZelMonoInfo r{0, 0, 1, 50, 0, 100, 20, 1, owner};
        mono->ExchangeMonoInfo(r, 1);
        dialog = std::move(mono);
        id = zelmain::CZelMonoDlg::IdSlider;
      }
    }
    // Owned by the benchmark's host window, as the frame owns the dialogs.
    dialog->setParent(pages().host.get(), Qt::Dialog);
    dialog->Create();
    // Clicks need the dialog exposed.
    for (int k = 0; k < 2000 && !(dialog->windowHandle() && dialog->windowHandle()->isExposed()); ++k) {
      QCoreApplication::processEvents();
      QThread::msleep(1);
    }
    slider = dialog->GetDlgItem<plat::ui::Trackbar>(id);
  }
};

// A page key on the slider (a page step, acted on at once as a release is)
// to the painted preview, at fit page (zoom 0) and at 100 percent.
void BM_SliderToPreview(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  PreviewOwner owner(int32_t(state.range(1)));
  OpenDialog d(int(state.range(0)), owner.handle);
  bool up = true;
  for (auto _ : state) {
    const int key = up ? Qt::Key_PageDown : Qt::Key_PageUp;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(d.slider, &press);
    QCoreApplication::sendEvent(d.slider, &release);
    up = !up;
  }
  state.counters["previews"] = benchmark::Counter(owner.shown, benchmark::Counter::kAvgIterations);
  d.dialog->EndDialog(plat::ui::IDCANCEL);
  QCoreApplication::processEvents();
}
BENCHMARK(BM_SliderToPreview)
    ->ArgNames({"kind", "zoom"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 10000}})
    ->Unit(benchmark::kMillisecond);

// The peer: the library's preview correction of the same page alone, at
// the size the view shows it at fit page (the whole page in 1014 rows) and
// at 100 percent (the view's 1280 x 1024 pixels).
void BM_LibraryPreview(benchmark::State& state) {
  if (!pages().ok) return state.SkipWithError("no viewer library");
  const bool fit = state.range(1) == 0;
  const RECT rect = fit ? RECT{0, 0, 2480, 3508} : RECT{0, 0, kViewWidth, kViewHeight};
  const int32_t w = fit ? 2480 * 1014 / 3508 : kViewWidth, h = fit ? 1014 : kViewHeight;
  ZelImgHandle* image = pages().colour;
  const IC_FRACTION f{20, 100};
  const ZelBWMethodInfo bw{0, 0, 1, 100, 20};
  for (auto _ : state) {
    BITMAPINFOHEADER* info = nullptr;
    void* bits = nullptr;
    switch (state.range(0)) {
      case 1: ZelILGammaCorrectionForPreview(image, 1, 0, &rect, w, h, &info, &bits, &f, &f, &f, &f, &f, nullptr); break;
      case 2: ZelILColorCorrectionForPreview(image, 1, 0, &rect, w, h, &info, &bits, &f, &f, &f, nullptr); break;
      case 3: ZelILMTFCorrectionForPreview(image, 1, 0, &rect, w, h, &info, &bits, 0, 20, nullptr); break;
      case 4: ZelILMedianFilteringForPreview(image, 1, 0, &rect, w, h, &info, &bits, 4, 0, nullptr); break;
      case 5: ZelILRotationByAngleForPreview(image, 1, 0, &rect, w, h, &info, &bits, 2.0, 0, nullptr); break;
      default: ZelILConvertToBWForPreview(image, 1, 0, &rect, w, h, &info, &bits, &bw, nullptr); break;
    }
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
}
BENCHMARK(BM_LibraryPreview)
    ->ArgNames({"kind", "zoom"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 10000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
