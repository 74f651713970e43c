// The viewer's frame over the real libraries, as the program runs it: a
// 200-page A4 fax document (T.6 TIFF, 1728 x 2287 at 204 x 196 dpi) and a
// 50-page colour document (JPEG in TIFF, A4 at 200 dpi, 1654 x 2339)
// opened through the frame's open path up to its first page painted in the
// page view, and the next page turned and painted.  The peer is the same
// page read whole through Scribe5 alone (open, read, close).  Milliseconds
// per open or turn.  TWAIN acquisitions of 20 A4 fax pages (1728 x 2287,
// 1 bit) and of 10 A4 300 dpi colour pages (2480 x 3508, 24 bits) from the
// fake TWAIN source through the platform's source manager into a new
// document, as the frame's command runs them; the peer adds DIBs of the
// same sizes to a new document through the viewer library alone.  Pages
// per second.
#include <benchmark/benchmark.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/twain_fake_source.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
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
  std::unique_ptr<plat::qt::MessagePump> pump;
  std::unique_ptr<CZelMainApp> app;
  FrameDocuments() {
    testkit::qtApp();
    // Posted messages (the TWAIN source's among them) reach the frame.
    pump = std::make_unique<plat::qt::MessagePump>();
    plat::registry::Key key;
    if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN", key) ==
        plat::registry::Result::Ok)
      key.setString("Source Folders", fakesource::sourcesFolder());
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
    std::atexit(endViewer);  // the shared Qt application may outlive the run: the root goes all the same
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

// The sheets of a TWAIN acquisition: A4 fax or A4 300 dpi colour.
struct Sheets {
  int bits, width, height, dpi, count;
};
Sheets sheets(bool colour) {
  const int count = frameSmoke() ? 2 : colour ? 10 : 20;
  return colour ? Sheets{24, 2480, 3508, 300, count} : Sheets{1, 1728, 2287, 200, count};
}

void frameTwainAcquisition(benchmark::State& state, bool colour) {
  FrameDocuments& d = frameDocuments();
  if (!d.ok) return state.SkipWithError("the viewer did not start");
  zelmain::CMainFrame& f = *d.app->MainFrame();
  const Sheets s = sheets(colour);
  std::string script = "notice enable xferready\nnotice end closedsreq\n";
  for (int i = 0; i < s.count; ++i)
    script += "image " + std::to_string(s.bits) + " " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
              std::to_string(s.dpi) + " set done\n";
  for (const char* source : {"FakeSourceA", "FakeSourceB"})
    if (!fakesource::writeScript(source, script)) return state.SkipWithError("no source script");
  for (auto _ : state) {
    if (!f.command(32947)) return state.SkipWithError("the command did not run");
    while (!f.isEnabled() || f.TwainPurpose() != -1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    state.PauseTiming();
    const bool whole = f.PageCount() == uint32_t(s.count);
    {
      plat::ui::script::Script answers;
      answers.messageBox(plat::ui::id::No);
      f.CloseDocument();
    }
    state.ResumeTiming();
    if (!whole) return state.SkipWithError("pages missing");
  }
  state.SetItemsProcessed(state.iterations() * s.count);
}
void frameTwainFax(benchmark::State& st) { frameTwainAcquisition(st, false); }
void frameTwainColour(benchmark::State& st) { frameTwainAcquisition(st, true); }
BENCHMARK(frameTwainFax)->Unit(benchmark::kMillisecond);
BENCHMARK(frameTwainColour)->Unit(benchmark::kMillisecond);

// The peer: DIBs of the same sizes, as the source hands them over, added
// to a new document through the library.
void libraryAddDibs(benchmark::State& state, bool colour) {
  FrameDocuments& d = frameDocuments();
  if (!d.ok) return state.SkipWithError("the viewer did not start");
  const Sheets s = sheets(colour);
  const size_t entries = s.bits == 1 ? 2 : 0, row = (size_t(s.width) * size_t(s.bits) + 31) / 32 * 4;
  for (auto _ : state) {
    ZelImgHandle* image = nullptr;
    if (ZelILCreateImgHandle(&image) != 0) return state.SkipWithError("no image");
    for (int i = 0; i < s.count; ++i) {
      // Each DIB is the source's own block: made and freed per sheet.
      std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 4 * entries + row * size_t(s.height));
      BITMAPINFOHEADER h{};
      h.biSize = sizeof h;
      h.biWidth = s.width, h.biHeight = s.height, h.biPlanes = 1, h.biBitCount = uint16_t(s.bits);
      h.biXPelsPerMeter = h.biYPelsPerMeter = int32_t(s.dpi * 10000.0 / 254.0);
      h.biClrUsed = uint32_t(entries);
      std::memcpy(dib.data(), &h, sizeof h);
      if (entries) std::memset(dib.data() + sizeof h + 4, 0xFF, 3);
      if (ZelILAddPageImgFormDib(image, dib.data(), nullptr) != 0) return state.SkipWithError("add failed");
    }
    state.PauseTiming();
    ZelILDeleteImgHandle(image);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * s.count);
}
void libraryAddFaxDibs(benchmark::State& st) { libraryAddDibs(st, false); }
void libraryAddColourDibs(benchmark::State& st) { libraryAddDibs(st, true); }
BENCHMARK(libraryAddFaxDibs)->Unit(benchmark::kMillisecond);
BENCHMARK(libraryAddColourDibs)->Unit(benchmark::kMillisecond);

}  // namespace
