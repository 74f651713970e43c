// Short tools run as whole processes against plain tools doing the same
// work, timed in turns (testkit::timeInTurns): counter "ratio" is the
// plain tool's time over ours.
//  - ScribeCopy on a 3-page A4 fax document (MMR TIFF): written as PDF and
//    as an Original document; the plain side is tiffcp twice, once coding
//    the pages G4 and once writing them uncompressed.
//  - One A4 fax page coded to JBIG by a process of its own that loads the
//    fax codec library (bench_jbig_page), against jbigkit's pbmtojbg with
//    the same options (single layer, three-line template, typical
//    prediction, 128-line stripes, no adaptive template).
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <plat/path.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string programFolder() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : plat::path::programFolder() + "/../bin";
}

struct Inputs {
  std::string folder = testkit::benchScratchFolder("processes_bench");
  std::string page = folder + "/page.pbm";
  std::string document = folder + "/doc.tif";
  std::string failure;

  Inputs() {
    setenv("NORVALENT_ROOT", folder.c_str(), 0);
    std::vector<std::string> join{"tiffcp"};
    for (int n = 0; n < 3; ++n) {
      const std::string pbm = folder + "/p" + std::to_string(n) + ".pbm", tif = folder + "/p" + std::to_string(n) + ".tif";
      if (!testkit::writePnm(testkit::textPage(testkit::kA4Fine, 2024 + uint32_t(n)), pbm) ||
          !testkit::runTool({"pnmtotiff", "-g4", pbm}, tif).ok()) {
        failure = "the document's pages could not be made";
        return;
      }
      join.push_back(tif);
    }
    join.push_back(document);
    if (!testkit::runTool(join).ok() || !testkit::writePnm(testkit::textPage(testkit::kA4Fine, 2024), page))
      failure = "the inputs could not be made";
  }
};

const Inputs& inputs() {
  static const Inputs in;
  return in;
}

bool run(const std::vector<std::string>& argv, testkit::Turn& turn) {
  const testkit::ToolRun r = testkit::runTool(argv);
  if (!r.ok()) turn.why = argv[0] + ": " + r.err;
  return r.ok();
}

void BM_ScribeCopyThreePages(benchmark::State& state) {
  const Inputs& in = inputs();
  if (!in.failure.empty()) return state.SkipWithError(in.failure.c_str());
  const std::string copy = programFolder() + "/ScribeCopy";
  testkit::timeInTurns(
      state, [&](testkit::Turn& turn) { return run({copy, in.document}, turn); },
      [&](testkit::Turn& turn) {
        return run({"tiffcp", "-c", "g4", in.document, in.folder + "/g4.tif"}, turn) &&
               run({"tiffcp", "-c", "none", in.document, in.folder + "/none.tif"}, turn);
      });
}
BENCHMARK(BM_ScribeCopyThreePages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(testkit::benchIterations(20));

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
