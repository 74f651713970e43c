// A thousand one-page faxes (A4 standard, G4 TIFF) imported one after
// another into the empty Desktop folder through the document area, each
// file a new document, against a plain program doing the work anyone
// would call the least: each file copied into a folder of its own (written,
// synced and renamed into place), its page decoded with libtiff and an
// 87 x 120 grey thumbnail of it written beside the copy the same way.  The two run in
// turns (testkit::timeInTurns); counter "ratio" is the plain time over
// ours, "slowdown" our time for the last fifth of the files over the
// first fifth (1 when the folder's growth costs nothing), and
// "cpu_slowdown" the same of the program's own processor time (user time:
// neither the disk's swings nor the file system's search for free inodes
// among those the last turn deleted, which burdens the first files).
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/file.h>
#include <scribe/memblk.h>
#include <sys/resource.h>
#include <testkit/bench.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "area_program.h"
#include "libtiff_files.h"

namespace {

using paperdesk::DocumentNo;
namespace fs = std::filesystem;

// NORVALENT_BENCH_IMPORT_FILES sets the count of every case (a profile
// of a few thousand files without the ten thousand's minutes).
uint32_t fileCount(uint32_t asked) {
  if (std::getenv("NORVALENT_BENCH_SMOKE")) return 50;
  const char* given = std::getenv("NORVALENT_BENCH_IMPORT_FILES");
  return given && std::atoi(given) > 0 ? uint32_t(std::atoi(given)) : asked;
}

// The files, made once: one page coded by libtiff's tools, copied under as
// many names as the case asks for.
std::vector<std::string> inputFiles(uint32_t count) {
  static std::vector<std::string> files;
  static const std::string dir = testkit::benchScratchFolder("paperdesk_bulk_inputs");
  if (files.empty()) {
    const std::string pnm = dir + "/page.pnm", first = dir + "/fax00001.tif";
    testkit::writePnm(testkit::textPage(testkit::kA4Standard, 7), pnm);
    testkit::runTool({"pnmtotiff", "-g4", pnm}, first);
    fs::remove(pnm);
    files.push_back(first);
  }
  for (uint32_t n = uint32_t(files.size()) + 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/fax%05u.tif", n);
    fs::copy_file(files.front(), dir + name);
    files.push_back(dir + name);
  }
  return {files.begin(), files.begin() + count};
}

struct BulkSession : pdbench::DesktopProgram {
  BulkSession() : DesktopProgram(programFolder()) { empty(); }
  static std::string programFolder() {
    static const std::string top = [] {
      prepareRoot();
      return pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_bulk_bench"));
    }();
    return top;
  }
};

// The page shrunk to 87 x 120 grey pixels, each the share of white in its
// box, as a plain program would make a thumbnail.
void greyThumbnail(const testkit::Page& page, std::vector<uint8_t>& out) {
  constexpr int kWidth = 87, kHeight = 120;
  out.assign(size_t(kWidth) * kHeight, 0);
  for (int ty = 0; ty < kHeight; ++ty) {
    const int y0 = ty * page.height / kHeight, y1 = std::max(y0 + 1, (ty + 1) * page.height / kHeight);
    for (int tx = 0; tx < kWidth; ++tx) {
      const int x0 = tx * page.width / kWidth, x1 = std::max(x0 + 1, (tx + 1) * page.width / kWidth);
      int black = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) black += page.black(x, y);
      out[size_t(ty) * kWidth + size_t(tx)] = uint8_t(255 - 255 * black / ((y1 - y0) * (x1 - x0)));
    }
  }
}

void BM_ImportAThousandFilesAgainstCopyingThemWithThumbnails(benchmark::State& state) {
  const std::vector<std::string> files = inputFiles(fileCount(uint32_t(state.range(0))));
  BulkSession s;
  const std::string plainFolder = testkit::benchScratchFolder("paperdesk_bulk_plain");
  const uint32_t fifth = uint32_t(files.size() / 5);
  std::vector<double> slowdowns, cpuSlowdowns;
  const auto cpuSeconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6;
  };
  const auto ours = [&](testkit::Turn& turn) {
    using clock = std::chrono::steady_clock;
    clock::time_point start = clock::now(), firstFifth{}, lastFifthFrom{};
    const double cpuStart = cpuSeconds();
    double cpuFirstFifth = 0, cpuLastFifthFrom = 0;
    for (uint32_t i = 0; i < files.size(); ++i) {
      if (i == fifth) {
        firstFifth = clock::now();
        cpuFirstFifth = cpuSeconds();
      }
      if (i == files.size() - fifth) {
        lastFifthFrom = clock::now();
        cpuLastFifthFrom = cpuSeconds();
      }
      DocumentNo made = 0;
      if (!s.area().ImportDocumentFromSpecificationFile(files[i], 1, &made, 0, 0, 0) || made == 0) {
        turn.why = "the import of " + files[i] + " failed";
        return false;
      }
    }
    turn.stop();
    const double first = std::chrono::duration<double>(firstFifth - start).count();
    const double last = std::chrono::duration<double>(clock::now() - lastFifthFrom).count();
    slowdowns.push_back(last / first);
    cpuSlowdowns.push_back((cpuSeconds() - cpuLastFifthFrom) / (cpuFirstFifth - cpuStart));
    const bool all = s.area().GetNumberOfFolderDocumentControls() == files.size();
    if (!all) turn.why = "the folder does not hold every file";
    s.empty();
    return all;
  };
  const auto plain = [&](testkit::Turn& turn) {
    testkit::Page page;
    std::vector<uint8_t> thumbnail;
    for (const std::string& file : files) {
      const std::string copy = plainFolder + "/" + fs::path(file).filename().string();
      std::vector<uint8_t> bytes;
      if (plat::file::readWhole(file, bytes) != plat::file::Status::Ok ||
          plat::file::replaceContent(copy, bytes) != plat::file::Status::Ok ||
          !reference::decodeWithLibtiff(file, 0, page)) {
        turn.why = "the copy of " + file + " failed";
        return false;
      }
      greyThumbnail(page, thumbnail);
      if (plat::file::replaceContent(copy + ".thumb", thumbnail) != plat::file::Status::Ok) {
        turn.why = "no thumbnail of " + file;
        return false;
      }
    }
    turn.stop();
    for (const auto& e : fs::directory_iterator(plainFolder)) fs::remove(e.path());
    return true;
  };
  testkit::timeInTurns(state, ours, plain);
  for (auto [name, values] : {std::pair{"slowdown", &slowdowns}, std::pair{"cpu_slowdown", &cpuSlowdowns}}) {
    std::sort(values->begin(), values->end());
    if (!values->empty()) state.counters[name] = (*values)[values->size() / 2];
  }
  state.SetLabel(std::to_string(files.size()) + " one-page files");
}
BENCHMARK(BM_ImportAThousandFilesAgainstCopyingThemWithThumbnails)
    ->Arg(1000)
    ->Iterations(testkit::benchIterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Ten thousand: whether the import stays flat as the folder grows.
BENCHMARK(BM_ImportAThousandFilesAgainstCopyingThemWithThumbnails)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
