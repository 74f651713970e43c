// Each line opens the log, appends itself in one write and closes it, so
// that the host's thread and the print worker may log at the same time
// without a lock; the file is never truncated.
#include "debug_log.h"

#include <cstdio>

#include "state.h"

namespace adjunct {

std::string formatLogLine(const plat::log::Stamp& t, const char* text) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%d/%02d/%02d %02d:%02d:%02d:%03d]\t", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  // Texts longer than the usual 2048-byte line are written whole.
  std::string line = stamp;
  line += text ? text : "";
  line += "\r\n";
  return line;
}

std::string logPathFor(const std::string& configPath) { return plat::log::besideConfig(configPath, "adjunct.log"); }

}  // namespace adjunct

void CommSubDebugLog(const char* text) {
  adjunct::CommSubState& st = adjunct::commSubState();
  if (st.logOn != 1 || st.logPath.empty()) return;
  plat::log::appendLine(st.logPath, adjunct::formatLogLine(plat::log::localNow(), text));
}
