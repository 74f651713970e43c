// The viewer's frame over the real libraries, as the program runs it: a
// 200-page A4 fax document (T.6 TIFF, 1728 x 2287 at 204 x 196 dpi) and a
// 50-page colour document (JPEG in TIFF, A4 at 200 dpi, 1654 x 2339)
// opened through the frame's open path up to its first page painted in the
// page view, and the next page turned and painted.  The peer is the same
// page read whole through Scribe5 alone (open, read, close).  Milliseconds
// per open or turn.
#include <benchmark/benchmark.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <zelmain/app.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "main_frame.h"

namespace {

bool frameSmoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }

struct FrameDocuments {
  testkit::TempRoot root;
  bool ok = false;
  std::string fax, colour;
  std::unique_ptr<CZelMainApp> app;
  FrameDocuments() {
    testkit::qtApp();
    namespace ik = plat::imagekit;
    fax = root.at("fax.tif");
    colour = root.at("colour.tif");
    const testkit::Page f = testkit::textPage(testkit::kA4Fine, 21);
    const testkit::Page c = testkit::colourPage(1654, 2339, 9);
    ik::Bitmap fb, cb;
    ok = fb.assign(testkit::packedDib(f, 204, 196)) == ik::Status::Ok &&
         cb.assign(testkit::packedDib(c, 200, 200)) == ik::Status::Ok;
    ik::SaveOptions fo, co;
    fo.coding = ik::Coding::TiffT6;
    co.coding = ik::Coding::TiffJpeg422;
    for (uint32_t n = 1; ok && n <= (frameSmoke() ? 3u : 200u); ++n)
      ok = ik::save(fax, fb, fo, ik::PageMode::Insert, n) == ik::Status::Ok;
    for (uint32_t n = 1; ok && n <= (frameSmoke() ? 3u : 50u); ++n)
      ok = ik::save(colour, cb, co, ik::PageMode::Insert, n) == ik::Status::Ok;
    // The program folder of the build, with its shipped cfg files.
    app = std::make_unique<CZelMainApp>();
    ok = ok && app->InitInstance({});
    if (ok) {
      app->MainFrame()->resize(1280, 1024);
      QCoreApplication::processEvents();
    }
    ok = ok && ScribeInit(nullptr, (plat::path::programFolder() + "/Scribe.cfg").c_str()) != 0;
  }
};

FrameDocuments& frameDocuments();

FrameDocuments* g_frameDocuments = nullptr;

// The viewer ends while Qt still stands: when the Qt application goes.
void endViewer() {
  if (!g_frameDocuments) return;
  if (g_frameDocuments->app) g_frameDocuments->app->ExitInstance();
  delete g_frameDocuments;
  g_frameDocuments = nullptr;
}

FrameDocuments& frameDocuments() {
  if (!g_frameDocuments) {
    g_frameDocuments = new FrameDocuments;
    qAddPostRoutine(endViewer);
  }
  return *g_frameDocuments;
}

// The page view painted now, as the window system's expose would.
void paintPage(zelmain::CMainFrame& f) {
  if (QWidget* view = f.PageView()) view->repaint();
}

void frameOpenFirstPage(benchmark::State& state, bool colour) {
  FrameDocuments& d = frameDocuments();
  if (!d.ok) return state.SkipWithError("the viewer did not start");
  zelmain::CMainFrame& f = *d.app->MainFrame();
  for (auto _ : state) {
    if (f.OpenDocumentFile(colour ? d.colour : d.fax, 1) != 1) return state.SkipWithError("open failed");
    paintPage(f);
    state.PauseTiming();
    f.CloseDocument();
    state.ResumeTiming();
  }
}
void frameOpenFaxFirstPage(benchmark::State& s) { frameOpenFirstPage(s, false); }
void frameOpenColourFirstPage(benchmark::State& s) { frameOpenFirstPage(s, true); }
BENCHMARK(frameOpenFaxFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(frameOpenColourFirstPage)->Unit(benchmark::kMillisecond);

void frameNextPage(benchmark::State& state, bool colour) {
  FrameDocuments& d = frameDocuments();
  if (!d.ok) return state.SkipWithError("the viewer did not start");
  zelmain::CMainFrame& f = *d.app->MainFrame();
  if (f.OpenDocumentFile(colour ? d.colour : d.fax, 1) != 1) return state.SkipWithError("open failed");
  paintPage(f);
  for (auto _ : state) {
    if (f.CurrentPage() >= f.PageCount()) {
      state.PauseTiming();
      f.GoToPage(1, 1);
      paintPage(f);
      state.ResumeTiming();
    }
    f.NextPage();
    paintPage(f);
  }
  f.CloseDocument();
}
void frameFaxNextPage(benchmark::State& s) { frameNextPage(s, false); }
void frameColourNextPage(benchmark::State& s) { frameNextPage(s, true); }
BENCHMARK(frameFaxNextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(frameColourNextPage)->Unit(benchmark::kMillisecond);

// The peer: page 2 of the file read whole through the image file library.
void scribePageRead(benchmark::State& state, bool colour) {
  FrameDocuments& d = frameDocuments();
  if (!d.ok) return state.SkipWithError("the viewer did not start");
  const std::string& file = colour ? d.colour : d.fax;
  for (auto _ : state) {
    ScribeOpenParam p{};
    p.byAType = FIAT_READ;
    std::strncpy(p.szFileName, file.c_str(), sizeof p.szFileName - 1);
    p.byPgFileForm = CFILEFRM_TIFF;
    p.dwPgNo = 2;
    p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p.TmbInfo.dwSize = II_TMBINFO_SIZE;
    const int8_t entry = ScribeOpenFile(&p);
    if (entry < 0) return state.SkipWithError("open failed");
    ScribeAccessParam a{};
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    auto* image = static_cast<II_PGIMGINFO*>(fioAllocMemBlk(&a.PgImg, uint32_t(II_PGIMGINFO_BLOCK(p.PgImgInfo.dwImgSize))));
    std::memcpy(image, &p.PgImgInfo, II_PGIMGINFO_BITS);
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwEndLine = p.PgImgInfo.dwNumLines - 1;
    const bool read = ScribeReadFile(entry, &a) != 0;
    ScribeCloseFile(entry);
    benchmark::DoNotOptimize(image->byBits[0]);
    fioFreeMemBlk(&a.PgImg);
    if (!read) return state.SkipWithError("read failed");
  }
}
void scribeFaxPage(benchmark::State& s) { scribePageRead(s, false); }
void scribeColourPage(benchmark::State& s) { scribePageRead(s, true); }
BENCHMARK(scribeFaxPage)->Unit(benchmark::kMillisecond);
BENCHMARK(scribeColourPage)->Unit(benchmark::kMillisecond);

}  // namespace
