#include <sentinel/trace.h>

#include <conduit/IpcTrace.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace sentinel {
namespace {

std::mutex g_hookLock;
TraceHook g_hook;

}  // namespace

TraceHook SetTraceHook(TraceHook hook) {
  std::lock_guard<std::mutex> g(g_hookLock);
  std::swap(g_hook, hook);
  return hook;
}

void SentinelTrace(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Each text is one line of the log: the trace channel turns its line end
  // into CR LF, and a text without one would run into the next line.
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  TraceHook hook;
  {
    std::lock_guard<std::mutex> g(g_hookLock);
    hook = g_hook;
  }
  if (hook) hook(line);
  else MfpTraceString(line.c_str());
}

}  // namespace sentinel
