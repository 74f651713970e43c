// Short tools run as whole processes against plain tools doing the same
// work, timed in turns (testkit::timeInTurns): counter "ratio" is the
// plain tool's time over ours.
//  - ScribeCopy on A4 fax documents of 3, 30 and 200 pages, sparse (the
//    sample fax's letter pages, MH, MR and MMR) and dense (text pages coded
//    MMR at 204 x 196 dpi; and the dense pages without resolution tags, as
//    netpbm's tools write them): written as PDF and as an Original document; the plain side is
//    tiffcp twice, once coding the pages G4 and once writing them
//    uncompressed, then sync of the two files and their folder (ScribeCopy
//    syncs what it writes).  After the turns the PDF's pages (pdfimages) are checked
//    equal to the plain side's (tifftopnm), and both sides' page counts.
//  - One A4 fax page coded to JBIG by a process of its own that loads the
//    fax codec library (bench_jbig_page), against jbigkit's pbmtojbg with
//    the same options (single layer, three-line template, typical
//    prediction, 128-line stripes, no adaptive template).
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <plat/file.h>
#include <sys/stat.h>
#include <plat/path.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string programFolder() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : plat::path::programFolder() + "/../bin";
}

std::string programFolderOf(const char* program) { return programFolder() + "/" + program; }

// The JBIG page and the documents ScribeCopy copies, made once.
struct Inputs {
  std::string folder = testkit::benchScratchFolder("processes_bench");
  std::string page = folder + "/page.pbm";
  // Three-page documents of each kind; the longer ones repeat them.
  std::string sparse = folder + "/sparse3.tif", dense = folder + "/dense3.tif", bare = folder + "/bare3.tif";
  std::string failure;

  Inputs() {
    setenv("NORVALENT_ROOT", folder.c_str(), 0);
    std::vector<std::string> join{"tiffcp"}, joinBare{"tiffcp"};
    for (int n = 0; n < 3; ++n) {
      const std::string pbm = folder + "/p" + std::to_string(n) + ".pbm", tif = folder + "/p" + std::to_string(n) + ".tif";
      const std::string bareTif = folder + "/b" + std::to_string(n) + ".tif";
      if (!testkit::writePnm(testkit::textPage(testkit::kA4Fine, 2024 + uint32_t(n)), pbm) ||
          !testkit::runTool({"pnmtotiff", "-g4", "-xresolution", "204", "-yresolution", "196", pbm}, tif).ok() ||
          !testkit::runTool({"pnmtotiff", "-g4", pbm}, bareTif).ok()) {
        failure = "the document's pages could not be made";
        return;
      }
      join.push_back(tif);
      joinBare.push_back(bareTif);
    }
    join.push_back(dense);
    joinBare.push_back(bare);
    if (!testkit::runTool(join).ok() || !testkit::runTool(joinBare).ok() ||
        !testkit::writePnm(testkit::textPage(testkit::kA4Fine, 2024), page) ||
        !testkit::runTool({programFolderOf("SampleFax"), sparse}).ok())
      failure = "the inputs could not be made";
  }

  // A document of `pages` pages (a multiple of 3) made of the three-page
  // one, as a user copies it: received some seconds before.
  std::string document(const std::string& three, int pages) {
    if (pages == 3) return three;
    const std::string name = three.substr(0, three.size() - 5) + std::to_string(pages) + ".tif";
    if (!std::filesystem::exists(name)) {
      std::vector<std::string> join{"tiffcp"};
      for (int n = 0; n < pages / 3; ++n) join.push_back(three);
      join.push_back(name);
      if (!testkit::runTool(join).ok()) return {};
    }
    return name;
  }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

bool run(const std::vector<std::string>& argv, testkit::Turn& turn) {
  const testkit::ToolRun r = testkit::runTool(argv);
  if (!r.ok()) turn.why = argv[0] + ": " + r.err;
  return r.ok();
}

// The pages of a TIFF file or of a PDF's images as one stream of PBM files.
std::string pagesOfTiff(const std::string& tif) { return testkit::runTool({"tifftopnm", tif}).out; }
std::string pagesOfPdf(const std::string& pdf, const std::string& prefix) {
  if (!testkit::runTool({"pdfimages", pdf, prefix}).ok()) return {};
  std::string all;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.pbm", n);
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(prefix + name, bytes) != plat::file::Status::Ok) break;
    all.append(bytes.begin(), bytes.end());
    std::filesystem::remove(prefix + name);
  }
  return all;
}

// Copies `document` of `pages` pages by ScribeCopy and by tiffcp in turns.
void copyInTurns(benchmark::State& state, const std::string& document, int pages) {
  Inputs& in = inputs();
  if (document.empty()) return state.SkipWithError("the document could not be made");
  // A document is copied some seconds after it came in, not in the second
  // it was written.
  struct stat st {};
  if (!std::getenv("NORVALENT_BENCH_SMOKE") && ::stat(document.c_str(), &st) == 0) {
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_ctim.tv_sec) +
                                                                        std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
    std::this_thread::sleep_until(written + std::chrono::milliseconds(2500));
  }
  const std::string copy = programFolderOf("ScribeCopy");
  const std::string g4 = in.folder + "/g4.tif", none = in.folder + "/none.tif";
  testkit::timeInTurns(
      state, [&](testkit::Turn& turn) { return run({copy, document}, turn); },
      [&](testkit::Turn& turn) {
        // ScribeCopy's files are on disk when it ends (each synced and its
        // folder too): the plain side's as well.
        return run({"tiffcp", "-c", "g4", document, g4}, turn) && run({"tiffcp", "-c", "none", document, none}, turn) &&
               run({"sync", g4, none, in.folder}, turn);
      });
  const std::string pdf = document.substr(0, document.size() - 3) + "pdf";
  const std::string plainPages = pagesOfTiff(none);
  if (plainPages.empty() || pagesOfPdf(pdf, in.folder + "/image") != plainPages || pagesOfTiff(g4) != plainPages)
    state.SkipWithError("the two sides' pages differ");
  state.counters["pages"] = pages;
}

// The number of pages a case copies: the smoke test, which only checks that
// the cases still run, stops at 30.
int pagesOfCase(int64_t pages) {
  return int(std::getenv("NORVALENT_BENCH_SMOKE") ? std::min<int64_t>(pages, 30) : pages);
}

void BM_ScribeCopy(benchmark::State& state) {
  Inputs& in = inputs();
  if (!in.failure.empty()) return state.SkipWithError(in.failure.c_str());
  const int pages = pagesOfCase(state.range(1));
  copyInTurns(state, in.document(state.range(0) != 0 ? in.dense : in.sparse, pages), pages);
}
BENCHMARK(BM_ScribeCopy)
    ->ArgNames({"dense", "pages"})
    ->ArgsProduct({{0, 1}, {3, 30, 200}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(testkit::benchIterations(10));

// The dense pages without resolution tags.
void BM_ScribeCopyWithoutResolution(benchmark::State& state) {
  Inputs& in = inputs();
  if (!in.failure.empty()) return state.SkipWithError(in.failure.c_str());
  const int pages = pagesOfCase(state.range(0));
  copyInTurns(state, in.document(in.bare, pages), pages);
}
BENCHMARK(BM_ScribeCopyWithoutResolution)
    ->ArgNames({"pages"})
    ->Arg(3)
    ->Arg(30)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(testkit::benchIterations(10));

void BM_JbigPageByProcess(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.failure.empty()) return state.SkipWithError(in.failure.c_str());
  const std::string coder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/bench_jbig_page";
  testkit::timeInTurns(
      state, [&](testkit::Turn& turn) { return run({coder, programFolder(), in.page, in.folder + "/ours.jbg"}, turn); },
      [&](testkit::Turn& turn) {
        return run({"pbmtojbg", "-q", "-p", "8", "-s", "128", "-m", "0", in.page, in.folder + "/plain.jbg"}, turn);
      });
}
BENCHMARK(BM_JbigPageByProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(testkit::benchIterations(40));

}  // namespace
