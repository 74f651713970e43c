// Each line opens the log, appends itself in one write and closes it, so
// that the host's thread and the print worker may log at the same time
// without a lock; the file is never truncated.
#include "debug_log.h"

#include <plat/file.h>
#include <plat/path.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "state.h"

namespace adjunct {

std::string formatLogLine(const std::tm& t, int ms, const char* text) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%d/%02d/%02d %02d:%02d:%02d:%03d]\t", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, ms);
  // Texts longer than the usual 2048-byte line are written whole.
  std::string line = stamp;
  line += text ? text : "";
  line += "\r\n";
  return line;
}

std::string logPathFor(const std::string& configPath) {
  std::string native = plat::path::isWindowsPath(configPath) ? plat::path::fromWindows(configPath) : configPath;
  size_t slash = native.find_last_of('/');
  if (slash == std::string::npos || slash == 0) {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return "adjunct.log";
    return plat::path::join(cwd, "adjunct.log");
  }
  return native.substr(0, slash + 1) + "adjunct.log";
}

}  // namespace adjunct

void CommSubDebugLog(const char* text) {
  adjunct::CommSubState& st = adjunct::commSubState();
  if (st.logOn != 1 || st.logPath.empty()) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  std::string line = adjunct::formatLogLine(local, int(now.tv_nsec / 1000000), text);
  plat::file::appendTo(st.logPath, line);
}
