// The preview window on a 50-page fax document (A4 fine pages with
// text-like runs, T.4 one-dimensional): opening it (the list of sheets,
// the first thumbnail group, the first page fitted, the window shown),
// turning a page, and moving to the next thumbnail group.  The peer is the
// same page loaded by the imaging kit alone.  Goals: a page under 100 ms,
// a group of three thumbnails under 150 ms.
#include <dispatcher/panel/page_view.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <faxtools/settings.h>
#include <dispatcher/startup.h>

#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <testkit/bench.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace kit = plat::imagekit;

constexpr int kPages = 50;
constexpr const char* kFaxKey = "SOFTWARE\\Norvalent\\FaxTools";
constexpr const char* kMfpKey = "SOFTWARE\\Norvalent\\MFP Control";

void writeDocument(const std::string& path) {
  kit::Bitmap bm;
  bm.create(1728, 2287, 1, 204, 196);
  bm.setGreyPalette();
  for (uint32_t y = 0; y < 2287; ++y) {
    uint8_t* row = bm.line(y);
    std::fill(row, row + bm.stride(), 0xFF);
    if (y % 24 < 12)
      for (uint32_t x = (y * 7) % 64; x + 40 < 1728; x += 97)
        for (uint32_t b = x; b < x + 40; ++b) row[b / 8] &= uint8_t(~(0x80u >> (b % 8)));
  }
  std::vector<uint8_t> page;
  kit::SaveOptions options;
  options.coding = kit::Coding::TiffT4OneD;
  for (int p = 1; p <= kPages; ++p)
    kit::save(path, bm, options, p == 1 ? kit::PageMode::NewFile : kit::PageMode::Replace, static_cast<uint32_t>(p));
}

// A suite root and a fax sender's program folder of the benchmark's own:
// its settings, the shipped texts and database, no cover sheet chosen, and
// the document TIFF.
struct Installation {
  std::string folder;
  dispatcher::Startup startup;
  std::unique_ptr<dispatcher::SendPanel> panel;

  Installation() {
    if (!std::getenv("NORVALENT_PROGRAM_DIR"))
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    const std::string bin = std::getenv("NORVALENT_PROGRAM_DIR");
    const std::string root = testkit::benchScratchFolder("preview_bench");
    setenv("NORVALENT_ROOT", root.c_str(), 1);
    folder = root + "/prog";
    fs::create_directories(folder + "/common");
    fs::create_directories(root + "/spool");
    fs::create_symlink(fs::path(bin) / "Language.ini", fs::path(folder) / "Language.ini");
    fs::copy_file(fs::path(bin) / "DeDid.mdb", fs::path(folder) / "DeDid.mdb");
    const std::string cfg = folder + "/Dedid.cfg";
    for (auto [key, value] : {std::pair{"fax_subkey", kFaxKey}, std::pair{"mfp_subkey", kMfpKey},
                              std::pair{"CountryCode", "1"}})
      plat::profile::writeString("Initialization", key, value, cfg);
    plat::profile::writeString("device_com", "retry", "1", cfg);
    plat::profile::writeString("device_com", "interval", "10", cfg);
    const std::string options = folder + "/SDset.lst";
    plat::profile::writeString("Option", "CrossFile", "", options);
    plat::profile::writeString("Option", "CrossAddition", "2", options);
    plat::registry::Key fax, mfp;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, kFaxKey, fax);
    for (auto [name, value] : {std::pair{"SOFTWARE NAME", root}, std::pair{"TIFFFILE NAME", root + "/spool/FaxDoc.tif"},
                               std::pair{"Mfp Data Path", root}, std::pair{"PRINTER DRIVER NAME", std::string("Fax")},
                               std::pair{"OBJECT NAME", std::string("PreviewBench.FaxDocument")},
                               std::pair{"Connected Form", std::string("Client")}})
      fax.setString(name, value);
    fax.setDword("TIFFFILE TIME OUT", 2000);
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, kMfpKey, mfp);
    mfp.setString("Out Data Path", root);
    mfp.setString("Directory Path", root);

    startup.loadLibraries();
    dispatcher::setProgramPaths(startup.settings, folder);
    startup.labels = dispatcher::Labels(startup.settings.languageIni, 1252);
    dispatcher::checkSettings(startup.settings);
    writeDocument(startup.settings.documentTiff());
    panel = std::make_unique<dispatcher::SendPanel>(startup);
  }
};

Installation& installation() {
  static int argc = 1;
  static char name[] = "bench_dispatcher";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  (void)app;
  // Kept to the end of the process, as Qt's statics go first.
  static Installation* i = new Installation;
  return *i;
}

dispatcher::PreviewWindow& shownPreview() {
  dispatcher::PreviewWindow& p = installation().panel->previewWindow();
  if (!p.isVisible()) {
    p.Create();
    QApplication::processEvents();
  }
  return p;
}

void BM_OpenPreview(benchmark::State& state) {
  dispatcher::SendPanel& panel = *installation().panel;
  for (auto _ : state) {
    dispatcher::PreviewWindow& p = panel.previewWindow();
    p.Create();
    QApplication::processEvents();
    benchmark::DoNotOptimize(p.pageView().hasPage());
    state.PauseTiming();
    delete &p;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond);

void BM_TurnPage(benchmark::State& state) {
  dispatcher::PreviewWindow& p = shownPreview();
  dispatcher::SendPanel& panel = *installation().panel;
  p.showTab(1);
  for (auto _ : state) {
    if (panel.document().currentPage >= kPages) panel.document().currentPage = 1;
    p.turnPage(1);
    benchmark::DoNotOptimize(p.pageView().hasPage());
  }
}
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond);

void BM_NextThumbnailGroup(benchmark::State& state) {
  dispatcher::PreviewWindow& p = shownPreview();
  p.showTab(2);
  for (auto _ : state) {
    if (p.group() >= kPages / 3) p.setThumbnailView(1);
    p.moveGroup(1);
    benchmark::DoNotOptimize(p.thumbnail(1).hasPage());
  }
}
BENCHMARK(BM_NextThumbnailGroup)->Unit(benchmark::kMillisecond);

// The peer: the same pages loaded by the imaging kit alone.
void BM_PeerLoadPage(benchmark::State& state) {
  const std::string document = installation().startup.settings.documentTiff();
  uint32_t page = 1;
  for (auto _ : state) {
    kit::Bitmap bm;
    kit::load(document, page, 1, bm);
    benchmark::DoNotOptimize(bm.size());
    page = page % kPages + 1;
  }
}
BENCHMARK(BM_PeerLoadPage)->Unit(benchmark::kMillisecond);

}  // namespace
