#include "trace.h"

#include "driver_config.h"

#include <plat/file.h>
#include <plat/path.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace scanhost {

namespace {

constexpr size_t kLineBuffer = 2048;

std::atomic<bool> traceOn{false};
std::mutex folderLock;
std::string traceFolder;

}  // namespace

void SetTrace(uint8_t debugMode, const std::string& driverDir) {
  {
    std::lock_guard lock(folderLock);
    traceFolder = driverDir;
  }
  traceOn = debugMode == 1;
}

std::string TracePath() {
  std::string folder;
  {
    std::lock_guard lock(folderLock);
    folder = traceFolder;
  }
  if (folder.empty()) {
    char cwd[scanner::kPathField] = {};
    if (::getcwd(cwd, sizeof cwd - 1)) folder = cwd;
  }
  return plat::path::fromWindows(WithSeparator(folder) + "Scndrv.log");
}

std::string TraceLine(std::string_view text, int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
  char line[kLineBuffer];
  const int head = std::snprintf(line, sizeof line, "%d/%d/%d %d:%d:%d:%d\t", year, month, day, hour, minute, second,
                                 millisecond);
  std::string out(line, static_cast<size_t>(head));
  // The text is cut so that the line with its CR LF fits the buffer.
  out.append(text.substr(0, kLineBuffer - 1 - 2 - out.size()));
  out += "\r\n";
  return out;
}

void Trace(std::string_view text) {
  if (!traceOn) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const std::string line = TraceLine(text, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
  // One append of the whole line: lines of several writers never mix.
  plat::file::appendTo(TracePath(), line);
}

void TraceWindow(std::string_view text, uint32_t hwnd, std::string_view label) {
  if (!traceOn) return;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", hwnd);
  std::string line(text);
  line += label;
  line += hex;
  Trace(line);
}

}  // namespace scanhost
