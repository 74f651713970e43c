// Paperdesk.log: each line is appended in one write to a file opened and
// closed for it, so that the line is in the file when the call returns and
// lines of several processes never mix.  The level test is the callers':
// a line is written whenever the debug mode is not 0.
#include "app_log.h"

#include <plat/log.h>
#include <plat/text.h>

#include <cstdio>

namespace paperdesk {

std::string elapsedText(uint32_t startTick, uint32_t endTick) { return plat::log::elapsedText(startTick, endTick); }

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

Clock Clock::system() { return Clock{plat::log::localNow, plat::log::tickCount}; }

void CPaperdeskApp::WriteLog(std::string_view name, std::string_view message, uint32_t startTick, uint32_t endTick,
                             bool withElapsed) const {
  if (settings().debugMode == 0) return;
  std::optional<uint32_t> elapsed;
  if (withElapsed) elapsed = endTick - startTick;
  // A log that cannot be opened drops the line; the traced operation goes on.
  (void)plat::log::appendLine(LogFilePath(), formatLogLine(clock_.now(), name, message, elapsed));
}

}  // namespace paperdesk
