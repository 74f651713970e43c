#pragma once
// What the scanner host and the TWAIN source share of the driver's files:
// the reader of their configuration files (drvcfg.cfg, Config.cfg) and the
// form of a line of their common trace log Scndrv.log.
#include <plat/log.h>
#include <plat/mapped_profile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace scanner {

// One key of a CR LF configuration file, `size` bytes of room; the value's
// length, 0 (with the default in the buffer) when it is not set.
inline uint32_t GetCfgString(const char* section, const char* key, const char* def, char* buffer, uint32_t size,
                             const std::string& path) {
  return plat::profile::getMappedString(section, key, def, buffer, size, path, plat::profile::kScannerCfgRules);
}

// The room of one log line, CR LF included.
inline constexpr size_t kLogLineBuffer = 2048;

// One log line as it is written, for a given local time: the date and time
// without leading zeros, a tab, the text (cut to the line's room) and CR LF.
inline std::string TraceLine(std::string_view text, int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  char head[64];
  const int n =
      std::snprintf(head, sizeof head, "%d/%d/%d %d:%d:%d:%d\t", year, month, day, hour, minute, second, millisecond);
  std::string out(head, static_cast<size_t>(n));
  out.append(text.substr(0, kLogLineBuffer - 1 - 2 - out.size()));
  out += "\r\n";
  return out;
}

// Appends one line stamped with the local time now, whole, so that the
// lines of several writers of the file never mix.
inline void AppendLogLine(const std::string& path, std::string_view text) {
  const plat::log::Stamp t = plat::log::localNow();
  plat::log::appendLine(path, TraceLine(text, t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond));
}

}  // namespace scanner
