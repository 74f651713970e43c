#pragma once
// A reader that must never wait on a pipe, checked with a bound: a test of
// such a reader ends with a failure instead of hanging.
#include <chrono>
#include <functional>
#include <string>

namespace testkit {

// Runs `run` on this thread and whether it ended without waiting on the
// pipe `pipe`: once `bound` has passed, every open waiting on the pipe
// meets a writer that leaves at once (the reader finds it empty), so that
// `run` ends.  The bound is a failure limit, not a time the test takes.
bool endsWithoutWaitingOn(const std::string& pipe, const std::function<void()>& run,
                          std::chrono::milliseconds bound = std::chrono::seconds(30));

}  // namespace testkit
