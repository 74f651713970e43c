#include "trace.h"

#include "panel.h"

#include <plat/log.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace operface {

namespace {

constexpr size_t kColumns = kTraceLine - 2;
constexpr size_t kTextStart = 24;
constexpr size_t kTextColumns = kColumns - kTextStart;  // 102
constexpr size_t kBytesPerLine = 16;
constexpr plat::log::RingLayout kRing{kTraceLine, kTraceEnd};

std::string blankLine() { return plat::log::ringLine(kRing, ""); }

// The date, the time and the number in columns 0 to 22.
void stamp(std::string& line, int32_t number) {
  const plat::log::Stamp t = plat::log::localNow();
  char head[40];
  std::snprintf(head, sizeof head, "%02d/%02d/%02d %02d:%02d:%02d %5d", t.year % 100, t.month, t.day, t.hour, t.minute,
                t.second, static_cast<int>(number));
  line.replace(0, std::strlen(head), head);
}

std::vector<std::string> linesOf(int32_t number, const std::string* text, const uint8_t* data, size_t length) {
  std::vector<std::string> out;
  std::string line = blankLine();
  stamp(line, number);
  if (text) {
    size_t n = 0;
    while (n < text->size() && n < kTextColumns && static_cast<unsigned char>((*text)[n]) >= ' ') ++n;
    line.replace(kTextStart, n, text->substr(0, n));
    out.push_back(line);
    return out;
  }
  for (size_t at = 0; at < length || out.empty(); at += kBytesPerLine) {
    if (!out.empty()) line = blankLine();
    for (size_t i = 0; i < kBytesPerLine && at + i < length; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x ", data[at + i]);
      line.replace(kTextStart + 3 * i, 3, hex);
    }
    out.push_back(line);
    if (length == 0) break;
  }
  return out;
}

}  // namespace

bool WriteTrace(const std::string& path, int32_t number, const std::string* text, const void* data, size_t length) {
  // Other writers may read the file meanwhile, not write it.
  return plat::log::writeRing(path, kRing, linesOf(number, text, static_cast<const uint8_t*>(data), length), true) ==
         plat::log::RingResult::Written;
}

void Trace(const std::string& text, int32_t number) {
  if (panel().config.DebugMode != 0) WriteTrace(kTraceFile, number, &text, nullptr, 0);
}

void TraceBytes(int32_t number, const void* data, size_t length) {
  if (panel().config.DebugMode != 0) WriteTrace(kTraceFile, number, nullptr, data, length);
}

}  // namespace operface
