// The viewer program ZelMain as a process of its own on the offscreen
// platform, from its start on the sample fax to the first page painted in
// its page view, against a minimal Qt viewer (bench_plain_viewer) started
// on the same file up to its first paint, timed in turns.  A probe loaded
// ahead of each program (bench_paint_probe) says when the page has
// painted; the program is then ended, outside the timing.  Counter "ratio"
// is the minimal viewer's time over ours.
//
// FirstPageOnDisplay runs both as a user starts them: on a virtual X
// display (Xvfb, Qt's xcb platform), against the bare viewer (the page read
// through libtiff into a label at 100 %).
#include <benchmark/benchmark.h>
#include <testkit/bench.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct FirstPageSetup {
  // This program's own folder holds the probe and the minimal viewer; the
  // build's program folder, the viewer.
  std::string benchFolder = fs::canonical("/proc/self/exe").parent_path().string();
  std::string bin = std::getenv("NORVALENT_PROGRAM_DIR") ? std::getenv("NORVALENT_PROGRAM_DIR") : benchFolder + "/../bin";
  std::string root = testkit::benchScratchFolder("zelmain_first_page");
  std::string program = root + "/program";
  std::string fax = root + "/SampleFax.tif";
  std::string failure;

  // A program folder of its own (the build's libraries, copies of the
  // cfg files the viewer may write) and the suite's sample fax.
  FirstPageSetup() {
    fs::create_directory(program);
    for (const auto& e : fs::directory_iterator(bin)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), program + "/" + name);
      else if (e.path().extension() == ".cfg") fs::copy_file(e.path(), program + "/" + name);
    }
    if (!testkit::runTool({bin + "/SampleFax", fax}).ok()) failure = "no sample fax";
  }

  // The program started on the file with the probe loaded; true once the
  // page has painted.  The program is killed after the turn's clock stops.
  // On `display` (":N") through xcb when given, else on the offscreen
  // platform; `options` go ahead of the file.
  bool firstPaint(testkit::Turn& turn, const std::string& exe, const std::string& paintClass,
                  const std::string& display = "", const std::vector<std::string>& options = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return turn.why = "no pipe", false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("QT_QPA_PLATFORM=", 0) && v.rfind("NORVALENT_PROGRAM_DIR=", 0) && v.rfind("NORVALENT_ROOT=", 0) &&
          v.rfind("LD_PRELOAD=", 0) && v.rfind("DISPLAY=", 0))
        env.push_back(v);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.insert(env.end(), {display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
                           "NORVALENT_PROGRAM_DIR=" + program, "NORVALENT_ROOT=" + root,
                           "LD_PRELOAD=" + benchFolder + "/libbench_paint_probe.so", "NORVALENT_PAINT_CLASS=" + paintClass,
                           "NORVALENT_PAINT_FD=3"});
    std::vector<char*> envp, argv{const_cast<char*>(exe.c_str())};
    for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
    argv.insert(argv.end(), {const_cast<char*>(fax.c_str()), nullptr});
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    bool painted = false;
    if (started == 0) {
      pollfd p{fds[0], POLLIN, 0};
      char line[16];
      painted = ::poll(&p, 1, 30000) == 1 && ::read(fds[0], line, sizeof line) > 0;
      turn.stop();
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    if (!painted) turn.why = exe + " painted no page";
    return painted;
  }
};

FirstPageSetup& firstPageSetup() {
  static FirstPageSetup setup;
  return setup;
}

void BM_FirstPageInTurns(benchmark::State& state) {
  FirstPageSetup& setup = firstPageSetup();
  if (!setup.failure.empty()) return state.SkipWithError(setup.failure.c_str());
  testkit::timeInTurns(
      state, [&](testkit::Turn& t) { return setup.firstPaint(t, setup.bin + "/ZelMain", "PageScrollWnd"); },
      [&](testkit::Turn& t) { return setup.firstPaint(t, setup.benchFolder + "/bench_plain_viewer", "PlainPageView"); });
}
BENCHMARK(BM_FirstPageInTurns)->Iterations(testkit::benchIterations(10))->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPageOnDisplay(benchmark::State& state) {
  FirstPageSetup& setup = firstPageSetup();
  if (!setup.failure.empty()) return state.SkipWithError(setup.failure.c_str());
  if (!testkit::VirtualDisplay::available()) return state.SkipWithError("no Xvfb");
  static testkit::VirtualDisplay display;
  static const bool started = display.start();
  if (!started) return state.SkipWithError("no virtual display");
  const std::string& d = display.display();
  testkit::timeInTurns(
      state, [&](testkit::Turn& t) { return setup.firstPaint(t, setup.bin + "/ZelMain", "PageScrollWnd", d); },
      [&](testkit::Turn& t) {
        return setup.firstPaint(t, setup.benchFolder + "/bench_plain_viewer", "QLabel", d, {"--label"});
      });
}
BENCHMARK(BM_FirstPageOnDisplay)->Iterations(testkit::benchIterations(10))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
