#pragma once
// The status monitor's trace lines.  They go on the trace channel of the
// device data service (Conduit's MfpTrace, which stamps each line with the
// process id and the time and drops it while the service is not running);
// tests hook them to read them.
#include <functional>
#include <string>

namespace sentinel {

using TraceHook = std::function<void(const std::string& text)>;

// Replaces where the lines go (an empty hook: the trace channel) and
// returns the hook it replaces.
TraceHook SetTraceHook(TraceHook hook);

// Formats one line (printf rules, at most 1024 bytes), ends it with a line
// end where the text has none, and sends it.
void SentinelTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sentinel
