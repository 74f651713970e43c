// Benchmarks install suites of their own (SuiteSetup writes desktop entries
// and icons under $XDG_DATA_HOME): each benchmark process gets a data home
// of its own, removed at exit, so that a run leaves the desktop of whoever
// started it as it was.
#include <testkit/bench.h>

#include <cstdlib>

namespace {

const bool privateDataHome = [] {
  return ::setenv("XDG_DATA_HOME", testkit::benchScratchFolder("bench_data_home").c_str(), 1) == 0;
}();

}  // namespace
