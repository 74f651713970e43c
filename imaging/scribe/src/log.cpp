// The debug log.
#include "log.h"

#include <scribe/paths.h>

#include <plat/text.h>

#include <cstdio>

namespace scribe {

// Builds the lines of the debug log and appends them to a file beside the configuration.
// fioWriteLog takes the local time, has formatLogLine make the line and logFilePath find the file,
// and keeps no state between calls.
uint32_t tickCount() { return plat::log::tickCount(); }

std::string formatLogLine(const plat::log::Stamp& stamp, std::string_view function, std::string_view message,
                          uint32_t startTick, uint32_t endTick, bool timed) {
  char head[64];
  std::snprintf(head, sizeof head, "[%d/%02d/%02d %02d:%02d:%02d:%03d]", stamp.year, stamp.month, stamp.day,
                stamp.hour, stamp.minute, stamp.second, stamp.millisecond);
  std::string line(head);
  line.append(function).append("\t");
  if (timed) line.append(plat::log::elapsedText(startTick, endTick)).append("\t");
  line.append(message);
  constexpr size_t kLineBuffer = 2048;
  // The cut leaves room for the line end: 2045 bytes of text plus CR LF make 2047, so a long
  // message cannot lose its line end.
  if (line.size() > kLineBuffer - 3) line.assign(plat::text::cutAtBoundary(line, kLineBuffer - 3));
  return line.append("\r\n");
}

std::string logFilePath(std::string_view configPath) {
  std::string native = nativePath(configPath);
  // "/etc/scribe.ini" gives 4 and so "/etc/Scribe5.log".
  size_t slash = fioFindLastChar(native, '/');
  // No folder, or only the root: the current folder.
  if (slash == 0) return "Scribe5.log";
  return native.substr(0, slash + 1) + "Scribe5.log";
}

void fioWriteLog(std::string_view configPath, std::string_view function, std::string_view message, uint32_t startTick,
                 uint32_t endTick, bool timed) {
  plat::log::appendLine(logFilePath(configPath),
                        formatLogLine(plat::log::localNow(), function, message, startTick, endTick, timed));
}

}  // namespace scribe
