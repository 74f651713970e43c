// The debug log.
#include "log.h"

#include <scribe/paths.h>

#include <plat/file.h>
#include <plat/text.h>

#include <cstdio>
#include <ctime>

namespace scribe {

uint32_t tickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

LogStamp LogStamp::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  LogStamp s;
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &s.time);
  s.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  return s;
}

std::string formatLogLine(const LogStamp& stamp, std::string_view function, std::string_view message,
                          uint32_t startTick, uint32_t endTick, bool timed) {
  char head[64];
  std::snprintf(head, sizeof head, "[%d/%02d/%02d %02d:%02d:%02d:%03d]", stamp.time.tm_year + 1900,
                stamp.time.tm_mon + 1, stamp.time.tm_mday, stamp.time.tm_hour, stamp.time.tm_min, stamp.time.tm_sec,
                stamp.milliseconds);
  std::string line(head);
  line.append(function).append("\t");
  if (timed) {
    uint32_t elapsed = endTick - startTick;  // modulo 2^32: the counter may wrap
    char t[32];
    std::snprintf(t, sizeof t, "%u.%03usec\t", elapsed / 1000u, elapsed % 1000u);
    line.append(t);
  }
  line.append(message);
  constexpr size_t kLineBuffer = 2048;
  if (line.size() > kLineBuffer - 3) line.assign(plat::text::cutAtBoundary(line, kLineBuffer - 3));
  return line.append("\r\n");
}

std::string logFilePath(std::string_view configPath) {
  std::string native = nativePath(configPath);
  size_t slash = fioFindLastChar(native, '/');
  // No folder, or only the root: the current folder.
  if (slash == 0) return "Scribe5.log";
  return native.substr(0, slash + 1) + "Scribe5.log";
}

void fioWriteLog(std::string_view configPath, std::string_view function, std::string_view message, uint32_t startTick,
                 uint32_t endTick, bool timed) {
  std::string line = formatLogLine(LogStamp::now(), function, message, startTick, endTick, timed);
  plat::file::File file;
  if (file.open(logFilePath(configPath), plat::file::kReadWrite, plat::file::kShareAll,
                plat::file::Create::OpenAlways) != plat::file::Status::Ok)
    return;
  uint64_t end = 0;
  if (file.size(end) != plat::file::Status::Ok) return;
  file.writeAt(end, line.data(), line.size());
}

}  // namespace scribe
