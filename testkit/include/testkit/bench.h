#pragma once
// Benchmarks that fix their iteration count (a scan, a print road, a
// program start) take it through benchIterations: the benchmarks' smoke
// test, which only checks that they still build and run, sets
// NORVALENT_BENCH_SMOKE and runs each case once.
//
// Benchmarks keep their suite roots and program folders for the whole
// process; benchScratchFolder makes one and removes it when the process
// ends, so that runs leave no page files behind.
#include <benchmark/benchmark.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

inline benchmark::IterationCount benchIterations(benchmark::IterationCount n) {
  return std::getenv("NORVALENT_BENCH_SMOKE") ? 1 : n;
}

// A new folder /tmp/<prefix>_XXXXXX, removed with all it holds at exit
// (with the runtime folders of the suite roots made in it).
// A benchmark cannot run without it, so failing to make one ends the run.
inline std::string benchScratchFolder(const std::string& prefix) {
  struct Folders {
    std::mutex lock;
    std::vector<std::string> made;
  };
  static Folders* folders = [] {
    auto* f = new Folders;
    std::atexit([] {
      for (const std::string& path : folders->made) removeTree(path);
    });
    return f;
  }();
  std::string name = "/tmp/" + prefix + "_XXXXXX";
  if (!::mkdtemp(name.data())) {
    std::fprintf(stderr, "no scratch folder %s: %s\n", name.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::lock_guard<std::mutex> hold(folders->lock);
  folders->made.push_back(name);
  return name;
}

// One side's run in a turn: `why` says what failed; stop() ends the timing
// early, so that what the side does after it (ending a program) is not
// counted.
class Turn {
 public:
  std::string why;
  void stop() {
    if (!stopped_) end_ = std::chrono::steady_clock::now();
    stopped_ = true;
  }
  double seconds() {
    stop();
    return std::chrono::duration<double>(end_ - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), end_;
  bool stopped_ = false;
};

// Ours and its plain counterpart timed in turns by the wall clock, one
// run of each an iteration, the one that goes first alternating: a load
// that changes from minute to minute falls on both sides of a turn.  Each
// side is a callable bool(Turn&), false on failure, which ends the case
// with the turn's `why`.  The iteration's time is ours (register the case
// with UseManualTime); counters "ratio" (the median over the turns of
// counterpart time / our time), "ours_ms" and "plain_ms" (the medians).
template <class Ours, class Plain>
void timeInTurns(benchmark::State& state, Ours ours, Plain plain) {
  std::vector<double> ratios, oursTimes, plainTimes;
  std::string why;
  const auto timed = [&why](auto& work, double& seconds) {
    Turn turn;
    const bool ok = work(turn);
    seconds = turn.seconds();
    if (!ok) why = turn.why.empty() ? "a run failed" : turn.why;
    return ok;
  };
  bool oursFirst = true;
  for (auto _ : state) {
    double oursSeconds = 0, plainSeconds = 0;
    const bool ok = oursFirst ? timed(ours, oursSeconds) && timed(plain, plainSeconds)
                              : timed(plain, plainSeconds) && timed(ours, oursSeconds);
    if (!ok) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(oursSeconds);
    ratios.push_back(plainSeconds / oursSeconds);
    oursTimes.push_back(oursSeconds * 1e3);
    plainTimes.push_back(plainSeconds * 1e3);
    oursFirst = !oursFirst;
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["ours_ms"] = median(std::move(oursTimes));
  state.counters["plain_ms"] = median(std::move(plainTimes));
}

}  // namespace testkit
