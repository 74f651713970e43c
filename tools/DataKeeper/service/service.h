#pragma once
// The device data service as a process: its command line ("/Install",
// "/Remove", each with "/Quiet"), the guard against a second instance, the
// readiness event that the status monitor waits on, and the start and stop
// of the trace thread and the main thread under the platform's service
// module.
#include <cstdint>
#include <string>

namespace datakeeper::service {

inline constexpr const char* kServiceName = "Data Keeper";
inline constexpr const char* kBoxCaption = "Data Keeper Install";

// What MfpCtrl.cfg [service] sets: how long the start waits for the trace
// thread ("TraceStartWait", milliseconds) and whether the main loop wakes
// for a tool message ("WakeOnToolMessage", 1) or only after its 100 ms wait
// (0).
struct Settings {
  uint32_t traceStartWaitMs = 30000;
  bool wakeOnToolMessage = true;
};
Settings ReadSettings(const std::string& cfgPath);

// The program: the exit code.
int Main(int argc, char** argv);

}  // namespace datakeeper::service
