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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

inline benchmark::IterationCount benchIterations(benchmark::IterationCount n) {
  return std::getenv("NORVALENT_BENCH_SMOKE") ? 1 : n;
}

// A new folder /tmp/<prefix>_XXXXXX, removed with all it holds at exit.
// A benchmark cannot run without it, so failing to make one ends the run.
inline std::string benchScratchFolder(const std::string& prefix) {
  struct Folders {
    std::mutex lock;
    std::vector<std::string> made;
  };
  static Folders* folders = [] {
    auto* f = new Folders;
    std::atexit([] {
      std::error_code ignored;
      for (const std::string& path : folders->made) std::filesystem::remove_all(path, ignored);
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

}  // namespace testkit
