// The preview's and the scans' figures.  From the master (A4, 16M colours, 50 dpi): a
// zoom to the 100 dpi preview and a brightness change at 50 dpi, each one
// ImgCvImgConv.  From the simulated scanner (the whole chain in this
// process, the device answering at once): a PrescanMode 0 prescan of an A4
// colour page at 100 dpi as the panel asks it, and a bare PtlCtlGetScanData
// loop over the same page in the same blocks.  A4 pages at 300 dpi, black
// and white in MMR and 16M colours in JPEG: the bare loop, the band loop of
// the file-mapping scan as the TWAIN source asks its bands, the final scan
// into TIFF, and the page into a TWAIN application through the source and a
// host process of its own, by a native transfer and in memory strips of the
// preferred size; pages per second as items per second.  The device answers
// each command at once with its page ready, so that the figures are the
// suite's own; the session's runtime folder is in memory, as a desktop
// session's is.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>

#include <scanhost/capabilities.h>
#include "local_host.h"
#include "page_acquisition.h"
#include "preview.h"
#include "scans.h"
#include "source_player.h"

#include <devsim/chain.h>
#include <devsim/scanner.h>

#include <plat/library.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/script.h>
#include <testkit/suite_root.h>
#include <testkit/twain_app.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

namespace testing = scanhost::testing;
using scanhost::Bits;
using scanhost::ConversionEntries;
using scanhost::DevIfReadDevCap;
using scanhost::DevIfScanSave;
using scanhost::DevIfSetScanPara;
using scanhost::Host;
using scanhost::kMasterDpi;
using scanhost::LinesPerBlock;
using scanhost::MasterConversion;
using scanhost::PixelsAtDpi;
using scanhost::PreviewMaster;
using scanhost::PreviewSize;
using scanhost::ProtocolEntries;
using scanner::DIF_SCNSVEND;
using scanner::E_ManInfo;
using scanner::GetBytesPerLine;
using scanner::MMPR_SCNREQ;
using scanner::PrescanInfo;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanParamRange;
using scanner::ScanTypeEntry;

constexpr uint32_t kPreviewDpi = 100;
// A4 at 100 dpi is 827 x 1169; the colour entry's lowest resolution that
// reaches 100 dpi is 150 dpi, so the device scans 1240 x 1753.
constexpr int kPageWidth = 1240, kPageHeight = 1753;

ConversionEntries morph() {
  static plat::Library library = plat::Library::load(plat::path::programFolder() + "/Morph.so");
  ConversionEntries c;
  c.ImgConv = reinterpret_cast<decltype(c.ImgConv)>(library.symbol("ImgCvImgConv"));
  return c;
}

ScanTypeEntry colourEntry() {
  ScanTypeEntry e{};
  e.ImageType = 22;
  e.BitDepth = 24;
  for (ScanParamRange* r : {&e.Brightness, &e.Contrast, &e.GammaCurve, &e.Hue})
    *r = {1, 0, -127, 128, 1};
  for (ScanParamRange* r : {&e.Saturation, &e.Luminance}) *r = {1, 128, 0, 256, 1};
  e.Invert = 1;
  return e;
}

// The master of an A4 page at 50 dpi with a picture in it.
struct Master {
  PreviewMaster record{};
  std::vector<uint8_t> bits;
  Master() {
    record.type = 22;
    record.resolution = kMasterDpi;
    record.width = PixelsAtDpi(210, kMasterDpi);
    record.height = PixelsAtDpi(297, kMasterDpi);
    record.bytesPerLine = GetBytesPerLine(24, record.width);
    record.lines = record.height;
    bits.resize(size_t(record.bytesPerLine) * record.lines);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>((i * 7 + i / 997) & 0xFF);
    record.handle = record.bits = plat::memory::globalAlloc(bits.size());
    std::memcpy(Bits(record.handle), bits.data(), bits.size());
  }
  ~Master() { plat::memory::globalFree(record.handle); }
};

void convertFromMaster(benchmark::State& state, uint32_t dpi, int32_t brightness) {
  const ConversionEntries cv = morph();
  if (!cv.ImgConv) return state.SkipWithError("Morph not bound");
  static Master master;
  const ScanTypeEntry e = colourEntry();
  PrescanInfo p{};
  p.PreviewDpi = dpi;
  p.Values[1] = brightness;
  p.Values[5] = p.Values[6] = 128;
  PreviewSize size;
  size.width = PixelsAtDpi(210, dpi);
  size.height = PixelsAtDpi(297, dpi);
  size.bytesPerLine = GetBytesPerLine(24, size.width);
  p.SelRight = size.width - 1;
  p.SelBottom = size.height - 1;
  std::vector<uint8_t> preview(size.bytes());
  for (auto _ : state) {
    ImgCvConvParam c = MasterConversion(master.record, e, p, size, preview.data());
    if (cv.ImgConv(&c) != 1) return state.SkipWithError("the conversion failed");
    benchmark::DoNotOptimize(preview.data());
  }
}

void BM_ZoomFromMasterTo100Dpi(benchmark::State& state) { convertFromMaster(state, 100, 0); }
void BM_BrightnessChangeAt50Dpi(benchmark::State& state) { convertFromMaster(state, 50, 20); }
BENCHMARK(BM_ZoomFromMasterTo100Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrightnessChangeAt50Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the prescan and the bare loop

// A desktop session's runtime folder, in memory, when the benchmark runs
// without one: the TWAIN source's strip files and the cross-process
// objects go there, as in a user's session.
struct SessionRuntimeFolder {
  std::string path;
  SessionRuntimeFolder() {
    if (std::getenv("XDG_RUNTIME_DIR") || ::access("/dev/shm", W_OK) != 0) return;
    char name[] = "/dev/shm/nvbench-XXXXXX";
    if (!::mkdtemp(name)) return;
    path = name;
    ::setenv("XDG_RUNTIME_DIR", name, 1);
  }
  ~SessionRuntimeFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void useSessionRuntimeFolder() { static SessionRuntimeFolder session; }

// The suite root with the device stack, the simulated scanner (answering
// at once, its page ready) and the driver folder as the setup leaves it,
// with the stand-in panel.
struct Driver {
  testkit::TempRoot root;
  devsim::DeviceChain chain;
  std::string error;

  // Paced: the device acknowledges every frame as a real one does, and the
  // settings (timers, logs) are the installer's.
  explicit Driver(const devsim::ScanSetup& page, bool paced = false) {
    devsim::ChainOptions o;
    o.portName = "COM9";
    o.faults = paced ? "" : "any direct\n";
    o.numbers = {{"Log Data Size", 0}, {"Log File Size", 0}, {"Receive Timer1", 1}};
    if (paced) o.numbers = {};
    o.profile.extendedItems = devsim::scannerCapabilityItems();
    o.beforeStart = [page](devsim::Device& d) { devsim::installScanner(d, page); };
    if (!chain.start(root.path(), o)) {
      error = chain.error();
      return;
    }
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\RQTN\\Norvalent-QLS\\QLS Scanner", key);
    key.setString("Directory Path", chain.installed.folder);
    const std::string panel = chain.folder("Operface.so");
    ::unlink(panel.c_str());
    if (::symlink(SCANHOST_TEST_DIR "/OperfaceStandIn.so", panel.c_str()) != 0) error = "no stand-in panel";
  }
  virtual ~Driver() { chain.stop(); }
};

// The host in this process, merged and restored.
struct Scanner : Driver {
  std::unique_ptr<testing::LocalHost> local;
  uint8_t colourIndex = 0;

  explicit Scanner(const devsim::ScanSetup& page) : Driver(page) {
    if (!error.empty()) return;
    local = std::make_unique<testing::LocalHost>();
    if (!local->start(error)) return;
    if (DevIfReadDevCap(local->host) != 1 || local->restore() != 1) {
      error = "the host did not start";
      return;
    }
    const ScanConfigTable& t = local->host.table;
    for (uint8_t i = 0; i < t.TypeNum; ++i)
      if (t.Types[i].ImageType == 22) colourIndex = i;
  }
  ~Scanner() override { local.reset(); }
};

// One driver at a time (a host in this process would keep the TWAIN
// source from starting its own), for the page a benchmark asks.
struct CurrentDriver {
  std::unique_ptr<Driver> driver;
  std::string key;
};
CurrentDriver& currentDriver() {
  useSessionRuntimeFolder();  // made before the drivers, so removed after them
  static CurrentDriver current;
  return current;
}
// The driver ends at the exit before the libraries its session loaded
// (the source manager and the source) have ended their own state: a
// handler registered after their loading runs before their destructors.
void endDriverAtExit() { std::atexit([] { currentDriver().driver.reset(); }); }

template <class T>
T& driver(const devsim::ScanSetup& page) {
  CurrentDriver& current = currentDriver();
  const std::string wanted = typeid(T).name() + page.text();
  if (!current.driver || current.key != wanted) {
    current.driver.reset();
    current.driver = std::make_unique<T>(page);
    current.key = wanted;
  }
  return static_cast<T&>(*current.driver);
}

Scanner& scanner(const devsim::ScanSetup& page) { return driver<Scanner>(page); }

devsim::ScanSetup previewPage() {
  devsim::ScanSetup page;
  page.runningPolls = 0;
  page.imageType = 22;
  page.width = kPageWidth;
  page.height = kPageHeight;
  return page;
}

Scanner& scanner() { return scanner(previewPage()); }

void BM_PrescanMode0A4Colour(benchmark::State& state) {
  Scanner& s = scanner();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  for (auto _ : state) {
    const bool ended = s.local->prescan([&](E_ManInfo& b) {
      b.Prescan.Request = MMPR_SCNREQ;
      b.Prescan.TypeIndex = s.colourIndex;
      b.Prescan.PaperIndex = 0;
      b.Prescan.PreviewDpi = kPreviewDpi;
    });
    if (!ended || s.local->host.manInfo.Prescan.Failed != 0) return state.SkipWithError("the prescan failed");
  }
}

void BM_BareScanDataLoop(benchmark::State& state) {
  Scanner& s = scanner();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  const ProtocolEntries& p = s.local->host.libs.protocol;
  const uint32_t bpl = GetBytesPerLine(24, kPageWidth);
  std::vector<uint8_t> page(size_t(bpl) * kPageHeight);
  const uint32_t perBlock = LinesPerBlock(kPageHeight, bpl);
  for (auto _ : state) {
    PtlScanPara para{};
    para.ImgType = 22;
    para.XDpi = para.YDpi = 150;
    para.PaperCode = 2;
    para.Area = {0, 0, kPageWidth, kPageHeight};
    para.GammaKind = 1;
    for (int i = 0; i < 256; ++i) para.GammaTable[i] = static_cast<uint8_t>(i);
    para.FinalPass = 1;
    para.MemoryScan = s.local->host.devCap.ScanCmdList[0];
    PtlPageInfo info{};
    int r = -1;
    if (p.Start() != 0) return state.SkipWithError("PtlCtlStart failed");
    // The page request polled as the prescan worker polls it.
    if (p.SetScanPara(&para) == 0)
      while ((r = p.ReqPgScan(&info)) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint32_t done = 0;
    int result = r == 1 ? 0 : -1;
    while (result == 0 && done < uint32_t(kPageHeight)) {
      PtlScanData d{std::min(perBlock, kPageHeight - done), 0, {page.data() + size_t(bpl) * done, bpl, kPageHeight - done}, 0};
      result = p.GetScanData(&para, &d);
      done += d.StrLines;
    }
    if (result == 0 || done == 0) p.ReqCancelJob();
    p.End();
    if (done != uint32_t(kPageHeight)) return state.SkipWithError("the page did not come whole");
  }
}

BENCHMARK(BM_PrescanMode0A4Colour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(2));
BENCHMARK(BM_BareScanDataLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(2));

// ---- A4 pages at 300 dpi: the bare loop, the band loop the TWAIN source
// drives, and the final scan into TIFF (argument: the image type, 0 black
// and white in MMR, 22 16M colours in JPEG)

constexpr uint32_t kA4Width = 2480, kA4Height = 3508;

devsim::ScanSetup a4Page(int type) {
  devsim::ScanSetup page;
  page.runningPolls = 0;
  page.imageType = type;
  page.coding = type == 0 ? devsim::ScanCoding::MMR : devsim::ScanCoding::JPEG;
  page.width = int(kA4Width);
  page.height = int(kA4Height);
  return page;
}

// The settings of the whole A4 page at 300 dpi; false when the table has
// no such entry.
bool a4Settings(const Scanner& s, uint8_t type, ScanParaBlock& out, uint32_t& bytesPerLine) {
  const ScanConfigTable& t = s.local->host.table;
  for (uint8_t i = 0; i < t.TypeNum; ++i) {
    const ScanTypeEntry& e = t.Types[i];
    if (e.ImageType != type || e.Halftone != 0) continue;
    for (uint8_t r = 0; r < e.ResolutionNum; ++r)
      if (e.Resolutions[r].Unit == 1 && e.Resolutions[r].XResolution == 300) {
        out = {};
        out.Head.ImageType = i;
        out.Head.Resolution = r;
        out.Area = {0, 0, kA4Width - 1, kA4Height - 1};
        bytesPerLine = GetBytesPerLine(e.BitDepth, kA4Width);
        return true;
      }
  }
  return false;
}

// The scanner of the A4 page of the benchmark's image type, with its
// settings; null after the benchmark was told why not.
Scanner* a4Scanner(benchmark::State& state, ScanParaBlock& settings, uint32_t& bytesPerLine) {
  const auto type = static_cast<uint8_t>(state.range(0));
  Scanner& s = scanner(a4Page(type));
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return nullptr;
  }
  if (!a4Settings(s, type, settings, bytesPerLine)) {
    state.SkipWithError("no 300 dpi entry");
    return nullptr;
  }
  return &s;
}

void BM_BareLoopA4(benchmark::State& state) {
  ScanParaBlock settings;
  uint32_t bpl = 0;
  Scanner* scan = a4Scanner(state, settings, bpl);
  if (!scan) return;
  Scanner& s = *scan;
  const ProtocolEntries& p = s.local->host.libs.protocol;
  std::vector<uint8_t> page(size_t(bpl) * kA4Height);
  const uint32_t perBlock = LinesPerBlock(kA4Height, bpl);
  for (auto _ : state) {
    PtlScanPara para;
    DevIfSetScanPara(s.local->host, &para, settings);
    PtlPageInfo info{};
    int r = -1;
    if (p.Start() != 0) return state.SkipWithError("PtlCtlStart failed");
    if (p.SetScanPara(&para) == 0)
      while ((r = p.ReqPgScan(&info)) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint32_t done = 0;
    int result = r == 1 ? 0 : -1;
    while (result == 0 && done < kA4Height) {
      PtlScanData d{std::min(perBlock, kA4Height - done), 0, {page.data() + size_t(bpl) * done, bpl, kA4Height - done}, 0};
      result = p.GetScanData(&para, &d);
      done += d.StrLines;
    }
    if (result == 0 || done == 0) p.ReqCancelJob();
    p.End();
    if (done != kA4Height) return state.SkipWithError("the page did not come whole");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FileMappingBandsA4(benchmark::State& state) {
  ScanParaBlock settings;
  uint32_t bpl = 0;
  Scanner* scan = a4Scanner(state, settings, bpl);
  if (!scan) return;
  Scanner& s = *scan;
  testing::SourcePlayer source(*s.local, s.root.at("strip.img"));
  const uint32_t stripLines = kA4Height / 20;
  source.makeStrip(bpl, stripLines);
  std::vector<uint8_t> lines;
  for (auto _ : state) {
    for (uint32_t done = 0; done < kA4Height;) {
      const uint32_t asked = std::min(stripLines, kA4Height - done);
      if (source.band(settings, asked, done, &lines) != 1 || source.request().Result != 0)
        return state.SkipWithError("a band failed");
      done += asked;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FinalScanIntoTiffA4(benchmark::State& state) {
  ScanParaBlock settings;
  uint32_t bpl = 0;
  Scanner* scan = a4Scanner(state, settings, bpl);
  if (!scan) return;
  Scanner& s = *scan;
  Host& h = s.local->host;
  h.manInfo.Head = settings.Head;
  h.manInfo.PaperSize = settings.PaperSize;
  h.manInfo.Area = settings.Area;
  const std::string path = s.root.at("page.tif");
  for (auto _ : state) {
    plat::ui::script::Script script;
    script.saveFile(path, 1);
    const int ends = s.local->handled(DIF_SCNSVEND);
    DevIfScanSave(h);
    if (!s.local->pumpUntil([&] { return s.local->handled(DIF_SCNSVEND) > ends; }, 120000))
      return state.SkipWithError("the scan did not end");
  }
  if (::access(path.c_str(), F_OK) != 0) state.SkipWithError("no file");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareLoopA4)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(3));
BENCHMARK(BM_FileMappingBandsA4)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(3));
BENCHMARK(BM_FinalScanIntoTiffA4)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(3));

// ---- The same A4 pages into a TWAIN application: the source starts the
// host as a process of its own, and each page is offered with ShowUI 0 and
// taken by a native transfer or in memory strips of the preferred size.

// The session of an application that has the source open with the page's
// pixel type at 300 dpi and the A4 frame.
struct TwainScanner : Driver {
  testkit::TwainApp app;

  static TW_UINT16 setCap(testkit::TwainApp& a, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, twGlobalAlloc(sizeof(TW_ONEVALUE))};
    auto* one = static_cast<TW_ONEVALUE*>(c.hContainer);
    one->ItemType = type;
    one->Item = value;
    const TW_UINT16 rc = a.call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    twGlobalFree(c.hContainer);
    return rc;
  }

  explicit TwainScanner(const devsim::ScanSetup& page, bool paced = false) : Driver(page, paced) {
    if (!error.empty()) return;
    const bool opened = app.openManager() && app.findSource("QLS Scanner") && app.open() == TWRC_SUCCESS;
    endDriverAtExit();
    if (!opened) {
      error = "the source did not open";
      return;
    }
    const TW_UINT16 pixelType = page.imageType == 0 ? TWPT_BW : page.imageType == 7 ? TWPT_GRAY : TWPT_RGB;
    TW_IMAGELAYOUT layout{};
    // A quarter pixel more, so that the fixed-point edges truncate to the page.
    layout.Frame.Right = twFloatToFix32((float(page.width) + 0.25f) / 300);
    layout.Frame.Bottom = twFloatToFix32((float(page.height) + 0.25f) / 300);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    if (setCap(app, ICAP_PIXELTYPE, TWTY_UINT16, pixelType) != TWRC_SUCCESS ||
        setCap(app, ICAP_XRESOLUTION, TWTY_FIX32, twFix32Bits({300, 0})) != TWRC_SUCCESS ||
        setCap(app, ICAP_YRESOLUTION, TWTY_FIX32, twFix32Bits({300, 0})) != TWRC_SUCCESS ||
        app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS)
      error = "the A4 page at 300 dpi was not accepted";
  }

  // Enables without the panel and waits for the offer.
  bool offer() {
    app.notices.clear();
    TW_USERINTERFACE ui{};
    ui.hParent = twWindowHandle(app.window.handle());
    return app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS &&
           app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); }, 60000);
  }
  // Ends the image and disables.
  bool finish() {
    TW_PENDINGXFERS p{};
    TW_USERINTERFACE ui{};
    return app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p) == TWRC_SUCCESS && p.Count == 0 &&
           app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS;
  }
};

TwainScanner* twainScanner(benchmark::State& state) {
  TwainScanner& s = driver<TwainScanner>(a4Page(static_cast<int>(state.range(0))));
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return nullptr;
  }
  return &s;
}

void BM_NativeTransferA4(benchmark::State& state) {
  TwainScanner* s = twainScanner(state);
  if (!s) return;
  for (auto _ : state) {
    if (!s->offer()) return state.SkipWithError("no transfer offered");
    TW_HANDLE dib = nullptr;
    if (s->app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib)
      return state.SkipWithError("the native transfer failed");
    const auto* head = static_cast<const TW_DIBHEADER*>(twGlobalLock(dib));
    const bool whole = head->biWidth == int32_t(kA4Width) && head->biHeight == int32_t(kA4Height);
    twGlobalUnlock(dib);
    twGlobalFree(dib);
    if (!whole) return state.SkipWithError("not the A4 page");
    if (!s->finish()) return state.SkipWithError("the image did not end");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MemoryTransferA4(benchmark::State& state) {
  TwainScanner* s = twainScanner(state);
  if (!s) return;
  TW_SETUPMEMXFER sizes{};
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    if (!s->offer()) return state.SkipWithError("no transfer offered");
    if (buffer.empty()) {
      if (s->app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes) != TWRC_SUCCESS)
        return state.SkipWithError("no buffer sizes");
      buffer.resize(sizes.Preferred);
    }
    uint32_t lines = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    while (rc == TWRC_SUCCESS) {
      TW_IMAGEMEMXFER x{};
      x.Memory = {TWMF_APPOWNS | TWMF_POINTER, sizes.Preferred, buffer.data()};
      rc = s->app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      lines += x.Rows;
    }
    if (rc != TWRC_XFERDONE || lines != kA4Height) return state.SkipWithError("the memory transfer failed");
    if (!s->finish()) return state.SkipWithError("the image did not end");
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- A grey A4 page at 300 dpi into a TWAIN application at the link's
// pacing: the device acknowledges each frame, and the link then pauses
// 200 ms before it asks for the answer (BEL).  Those pauses, 200 ms for
// each frame the page's bytes need, are the floor no scanner goes below;
// the scanner's own time is the page's time less them.  Counters: the
// frames and bytes the link carried, the floor, the own time and the
// ratio of the page's time to the floor (the aim: at most 1.2).  A page
// takes about a minute.

struct PacedTwainScanner : TwainScanner {
  explicit PacedTwainScanner(const devsim::ScanSetup& page) : TwainScanner(page, true) {}
};

constexpr double kPauseAfterAckSeconds = 0.2;

// Grey (7) or colour (22), raw: a colour page carries three planes, three
// times the frames of a grey one.
void pacedPageA4(benchmark::State& state, int type) {
  devsim::ScanSetup page = a4Page(type);
  page.coding = devsim::ScanCoding::Raw;
  // The smoke run takes a strip of the page: a few frames, not a minute.
  if (std::getenv("NORVALENT_BENCH_SMOKE")) page.height = 64;
  PacedTwainScanner& s = driver<PacedTwainScanner>(page);
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  double pageSeconds = 0, frames = 0, bytes = 0;
  for (auto _ : state) {
    const size_t before = s.chain.device->record().size();
    const auto start = std::chrono::steady_clock::now();
    if (!s.offer()) return state.SkipWithError("no transfer offered");
    TW_HANDLE dib = nullptr;
    if (s.app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib)
      return state.SkipWithError("the native transfer failed");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto* head = static_cast<const TW_DIBHEADER*>(twGlobalLock(dib));
    const bool whole = head->biWidth == int32_t(kA4Width) && head->biHeight == page.height;
    twGlobalUnlock(dib);
    twGlobalFree(dib);
    if (!whole) return state.SkipWithError("not the A4 page");
    if (!s.finish()) return state.SkipWithError("the image did not end");
    const std::vector<devsim::WorkEntry> record = s.chain.device->record();
    for (size_t i = before; i < record.size(); ++i) {
      if (record[i].what == "ack") ++frames;
      if (record[i].what == "answer") bytes += record[i].detail;
    }
    pageSeconds += took.count();
  }
  const double n = double(state.iterations()), floorSeconds = frames * kPauseAfterAckSeconds;
  state.counters["frames"] = frames / n;
  state.counters["MB"] = bytes / n / 1e6;
  state.counters["floor_s"] = floorSeconds / n;
  state.counters["own_s"] = (pageSeconds - floorSeconds) / n;
  state.counters["ratio"] = floorSeconds > 0 ? pageSeconds / floorSeconds : 0;
}

void BM_PacedGreyPageA4(benchmark::State& state) { pacedPageA4(state, 7); }
void BM_PacedColourPageA4(benchmark::State& state) { pacedPageA4(state, 22); }

BENCHMARK(BM_PacedGreyPageA4)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PacedColourPageA4)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_NativeTransferA4)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(3));
BENCHMARK(BM_MemoryTransferA4)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(testkit::benchIterations(3));

}  // namespace
