// Paperdesk.log: each line is appended in one write to a file opened and
// closed for it, so that the line is in the file when the call returns and
// lines of several processes never mix.  The level test is the callers':
// a line is written whenever the debug mode is not 0.
#include "app_log.h"

#include <plat/file.h>
#include <plat/text.h>

#include <cstdio>
#include <ctime>

namespace paperdesk {

std::string elapsedText(uint32_t startTick, uint32_t endTick) {
  const uint32_t ms = endTick - startTick;  // modulo 2^32
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%03usec", ms / 1000, ms % 1000);
  return buf;
}

std::string formatLogLine(const LogStamp& t, std::string_view name, std::string_view message,
                          std::optional<uint32_t> elapsedMs) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%d/%02d/%02d %02d:%02d:%02d:%03d]", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  std::string line = stamp;
  line += name;
  line += '\t';
  if (elapsedMs) {
    line += elapsedText(0, *elapsedMs);
    line += '\t';
  }
  line += message;
  line = std::string(plat::text::cutAtBoundary(line, kLogLineBytes - 2));
  line += "\r\n";
  return line;
}

Clock Clock::system() {
  Clock c;
  c.now = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    return LogStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                    int(ts.tv_nsec / 1000000)};
  };
  c.ticks = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
  };
  return c;
}

void CPaperdeskApp::WriteLog(std::string_view name, std::string_view message, uint32_t startTick, uint32_t endTick,
                             bool withElapsed) const {
  if (settings_.debugMode == 0) return;
  std::optional<uint32_t> elapsed;
  if (withElapsed) elapsed = endTick - startTick;
  // A log that cannot be opened drops the line; the traced operation goes on.
  (void)plat::file::appendTo(LogFilePath(), formatLogLine(clock_.now(), name, message, elapsed));
}

}  // namespace paperdesk
