// The document manager's start to its shown main window (an empty
// Desktop, the stand-in panes), and one rebuild of its menu bar.  Goals:
// 500 ms and 1 ms.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/application.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "main_frame.h"

namespace {

using paperdesk::CPaperdeskApp;

// A suite root of the benchmark's own with the common sub-routine
// library's key, as its installation makes it.
void prepareRoot() {
  static const bool done = [] {
    if (!std::getenv("NORVALENT_PROGRAM_DIR"))
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    char root[] = "/tmp/paperdesk_bench_XXXXXX";
    setenv("NORVALENT_ROOT", ::mkdtemp(root), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key);
    return true;
  }();
  (void)done;
}

plat::ui::Application& program() {
  prepareRoot();
  static int argc = 1;
  static char name[] = "Paperdesk";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt's statics go before a static one's destructor would run.
  static plat::ui::Application* p = [] {
    plat::ui::ProgramInfo info;
    info.name = "PaperdeskBench";
    info.instance = CPaperdeskApp::instanceRule();
    info.instance.name = "PaperdeskBench";
    info.instance.later = plat::ui::InstanceRule::Later::Run;  // a start per iteration
    auto* a = new plat::ui::Application(argc, argv, info);
    a->start();
    return a;
  }();
  return *p;
}

void BM_StartToShownWindow(benchmark::State& state) {
  plat::ui::Application& p = program();
  for (auto _ : state) {
    CPaperdeskApp app;
    if (!app.InitInstance(p)) state.SkipWithError("the start failed");
    QApplication::processEvents();
    state.PauseTiming();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(10));

void BM_MenuRebuild(benchmark::State& state) {
  plat::ui::Application& p = program();
  CPaperdeskApp app;
  if (!app.InitInstance(p)) state.SkipWithError("the start failed");
  for (auto _ : state) benchmark::DoNotOptimize(app.UpdateMenuStatus());
  app.ExitInstance();
}
BENCHMARK(BM_MenuRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
