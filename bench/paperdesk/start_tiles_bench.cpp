// The installed document manager started as a process on a virtual X
// display (Xvfb) over a suite root that SuiteSetup prepared, whose stored
// current folder is a Desktop folder of 1,000 or 10,000 one-page
// documents, timed from its start to the first screen of its tiles
// painted; against a plain Qt browser (bench_plain_tiles) started on the
// same folder up to its first paint: it lists the folder, reads every
// document's record file and the first screen's thumbnails through the
// image file library, and paints them.  A probe loaded ahead of each
// program (bench_tiles_probe) says when the tiles have painted, with how
// many tile windows (ours) painted; the program is then ended, outside the
// timing (ours closed as a user closes it).  The two run in turns
// (testkit::timeInTurns); counter "ratio" is the plain time over ours.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
namespace start_tiles {

namespace fs = std::filesystem;

// The first screen of the area holds at least two rows of six tiles.
constexpr int kFirstScreenTiles = 12;
// The plain browser's window: the size of the document area in the main
// frame's first size (804 x 604), which shows three rows of six tiles.
constexpr int kPlainWidth = 570, kPlainHeight = 445;

uint32_t documentCount(uint32_t asked) { return std::getenv("NORVALENT_BENCH_SMOKE") ? asked / 50 : asked; }

// This program's folder, which holds the maker, the browser and the probe.
const std::string& benchFolder() {
  static const std::string folder = fs::canonical("/proc/self/exe").parent_path().string();
  return folder;
}
std::string buildPrograms() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : benchFolder() + "/../bin";
}

// Stopped as the process exits, so that the server removes its socket (a
// server killed with its parent leaves it in /tmp/.X11-unix).
testkit::VirtualDisplay* display(std::string& failure) {
  static testkit::VirtualDisplay x;
  static const bool started = testkit::VirtualDisplay::available() && x.start();
  if (!started) failure = "no virtual display (Xvfb)";
  return started ? &x : nullptr;
}

// A suite root as SuiteSetup installs it, the Desktop folder "Letters" of
// `count` documents made by bench_desktop_maker through the store and
// stored as the current folder.
struct InstalledDesktop {
  std::string root, program, letters, failure;

  explicit InstalledDesktop(uint32_t count) { failure = make(count); }

  std::string make(uint32_t count) {
    root = testkit::benchScratchFolder("paperdesk_start_tiles");
    program = root + "/c/Norvalent/Paperdesk";
    const std::string bin = buildPrograms(), env = "NORVALENT_ROOT=" + root;
    fs::create_directories(root + "/c/Norvalent/Samples");
    if (!testkit::runTool({bin + "/SampleFax", root + "/c/Norvalent/Samples/SampleFax.tif"}).ok())
      return "no sample fax";
    const testkit::ToolRun setup = testkit::runTool({"env", "-u", "NORVALENT_PROGRAM_DIR", env, bin + "/SuiteSetup"});
    if (!setup.ok()) return "SuiteSetup failed: " + setup.err;
    const testkit::ToolRun made = testkit::runTool({"env", "NORVALENT_PROGRAM_DIR=" + program, env, "QT_QPA_PLATFORM=offscreen",
                                                    benchFolder() + "/bench_desktop_maker", program,
                                                    std::to_string(count)});
    if (!made.ok()) return "the folder was not made: " + made.err;
    letters = made.out.substr(0, made.out.find('\n'));
    return {};
  }
};

const InstalledDesktop& desktop(uint32_t count) {
  static std::map<uint32_t, std::unique_ptr<InstalledDesktop>> made;
  auto& d = made[count];
  if (!d) d = std::make_unique<InstalledDesktop>(count);
  return *d;
}

// The program started with the probe; true once the probe's line came
// and the painted count reached `atLeast`.  `end` then ends the process,
// outside the turn's clock.
bool startToPaint(testkit::Turn& turn, const std::vector<std::string>& command, const std::string& root,
                  const std::string& displayName, const std::string& paintClass, int atLeast, int end,
                  const std::vector<std::string>& extraEnv = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return turn.why = "no pipe", false;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool keep = true;
    for (const char* name : {"QT_QPA_PLATFORM=", "NORVALENT_PROGRAM_DIR=", "NORVALENT_ROOT=", "LD_PRELOAD=", "DISPLAY="})
      keep = keep && !v.starts_with(name);
    if (keep) env.push_back(v);
  }
  env.insert(env.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + displayName, "NORVALENT_ROOT=" + root,
                         "LD_PRELOAD=" + benchFolder() + "/libbench_tiles_probe.so",
                         "NORVALENT_PAINT_CLASS=" + paintClass, "NORVALENT_PAINT_FD=3",
                         "NORVALENT_PAINT_AT_LEAST=" + std::to_string(atLeast)});
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp, argv;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string line;
  if (started == 0) {
    pollfd p{fds[0], POLLIN, 0};
    char buffer[64];
    ssize_t n = 0;
    if (::poll(&p, 1, 120000) == 1 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0) line.assign(buffer, size_t(n));
    turn.stop();
    ::kill(pid, end);
    // A close as the user's may take its time; a program that does not end is killed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      ::usleep(10000);
    }
  }
  ::close(fds[0]);
  const bool painted = line.starts_with("painted ") && std::atoi(line.c_str() + 8) >= atLeast;
  if (!painted) turn.why = command[0] + " painted no tiles (" + (line.empty() ? "no line" : line) + ")";
  return painted;
}

void BM_StartToTilesAsProcesses(benchmark::State& state) {
  std::string failure;
  const testkit::VirtualDisplay* x = display(failure);
  if (!x) return state.SkipWithError(failure.c_str());
  const uint32_t count = documentCount(uint32_t(state.range(0)));
  const InstalledDesktop& d = desktop(count);
  if (!d.failure.empty()) return state.SkipWithError(d.failure.c_str());
  const int tiles = int(std::min<uint32_t>(count, kFirstScreenTiles));
  testkit::timeInTurns(
      state,
      [&](testkit::Turn& turn) {
        return startToPaint(turn, {d.program + "/Paperdesk"}, d.root, x->display(), "TileWindow", tiles, SIGTERM);
      },
      [&](testkit::Turn& turn) {
        return startToPaint(turn,
                            {benchFolder() + "/bench_plain_tiles", d.letters, d.program, std::to_string(kPlainWidth),
                             std::to_string(kPlainHeight)},
                            d.root, x->display(), "PlainTilesView", 1, SIGKILL,
                            {"NORVALENT_PROGRAM_DIR=" + d.program});  // where the image file library finds its own
      });
  state.counters["documents"] = count;
}
BENCHMARK(BM_StartToTilesAsProcesses)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(testkit::benchIterations(6));

}  // namespace start_tiles
}  // namespace
