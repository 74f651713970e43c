#pragma once
// Benchmarks that fix their iteration count (a scan, a print road, a
// program start) take it through benchIterations: the benchmarks' smoke
// test, which only checks that they still build and run, sets
// NORVALENT_BENCH_SMOKE and runs each case once.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace testkit {

inline benchmark::IterationCount benchIterations(benchmark::IterationCount n) {
  return std::getenv("NORVALENT_BENCH_SMOKE") ? 1 : n;
}

}  // namespace testkit
