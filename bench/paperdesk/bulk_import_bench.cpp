// A thousand one-page faxes (A4 standard, G4 TIFF) imported one after
// another into the empty Desktop folder through the document area, each
// file a new document, against a plain program doing the work anyone
// would call the least: copying each file into a folder of its own and
// writing its page's thumbnail beside it (the image file library reading
// the page with its thumbnail, as the import reads it).  The two run in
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
#include "image_file_pages.h"

namespace {

using namespace paperdesk;
namespace fs = std::filesystem;

uint32_t fileCount() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 50 : 1000; }

// The files, made once: one page coded by libtiff's tools, copied under
// a thousand names.
const std::vector<std::string>& inputFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    const std::string dir = testkit::benchScratchFolder("paperdesk_bulk_inputs");
    const std::string pnm = dir + "/page.pnm", first = dir + "/fax0001.tif";
    testkit::writePnm(testkit::textPage(testkit::kA4Standard, 7), pnm);
    testkit::runTool({"pnmtotiff", "-g4", pnm}, first);
    fs::remove(pnm);
    out.push_back(first);
    for (uint32_t n = 2; n <= fileCount(); ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/fax%04u.tif", n);
      fs::copy_file(first, dir + name);
      out.push_back(dir + name);
    }
    return out;
  }();
  return files;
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

void BM_ImportAThousandFilesAgainstCopyingThemWithThumbnails(benchmark::State& state) {
  const std::vector<std::string>& files = inputFiles();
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
    ImageFileFacts facts;
    for (const std::string& file : files) {
      const std::string copy = plainFolder + "/" + fs::path(file).filename().string();
      std::vector<uint8_t> bytes;
      if (plat::file::readWhole(file, bytes) != plat::file::Status::Ok ||
          plat::file::replaceContent(copy, bytes) != plat::file::Status::Ok || !imageFileFacts(file, 0, facts)) {
        turn.why = "the copy of " + file + " failed";
        return false;
      }
      II_PGINFO* page = ImageFilePages(file, facts, 0).read(1);
      auto* thumbnail = page ? static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&page->Tmb)) : nullptr;
      const bool thumbed =
          thumbnail && plat::file::replaceContent(
                           copy + ".thumb", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(thumbnail),
                                                                     thumbnail->dwSize)) == plat::file::Status::Ok;
      FreeOfPageInformation(&page);
      if (!thumbed) {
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
    ->Iterations(testkit::benchIterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
