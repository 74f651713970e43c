#include "trace.h"

#include "panel.h"

#include <plat/file.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace operface {

namespace {

constexpr size_t kColumns = kTraceLine - 2;
constexpr size_t kTextStart = 24;
constexpr size_t kTextColumns = kColumns - kTextStart;  // 102
constexpr size_t kBytesPerLine = 16;
// Another writer holds the file for a moment only: tried again for up to
// two seconds.
constexpr int kOpenTries = 2000;

std::string blankLine() {
  std::string line(kColumns, ' ');
  return line + "\r\n";
}

// The date, the time and the number in columns 0 to 22.
void stamp(std::string& line, int32_t number) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char head[40];
  std::snprintf(head, sizeof head, "%02d/%02d/%02d %02d:%02d:%02d %5d", (t.tm_year + 1900) % 100, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(number));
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
  plat::file::File f;
  plat::file::Status s = plat::file::Status::SharingViolation;
  for (int i = 0; i < kOpenTries && s == plat::file::Status::SharingViolation; ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s = f.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::OpenAlways);
  }
  if (s != plat::file::Status::Ok) return false;
  uint64_t size = 0;
  if (f.size(size) != plat::file::Status::Ok) return false;
  uint64_t next = kTraceLine;
  if (size > 0) {
    char head[kTraceLine];
    if (f.readAt(0, head, sizeof head) != plat::file::Status::Ok) return false;
    next = std::strtoull(std::string(head, strnlen(head, sizeof head)).c_str(), nullptr, 10);
    if (next < kTraceLine || next >= kTraceEnd || next % kTraceLine) next = kTraceLine;
  }
  for (const std::string& line : linesOf(number, text, static_cast<const uint8_t*>(data), length)) {
    if (f.writeAt(next, line.data(), line.size()) != plat::file::Status::Ok) return false;
    next += kTraceLine;
    if (next >= kTraceEnd) next = kTraceLine;
  }
  std::string head = blankLine();
  const std::string digits = std::to_string(next);
  head.replace(0, digits.size(), digits);
  return f.writeAt(0, head.data(), head.size()) == plat::file::Status::Ok;
}

void Trace(const std::string& text, int32_t number) {
  if (panel().config.DebugMode != 0) WriteTrace(kTraceFile, number, &text, nullptr, 0);
}

void TraceBytes(int32_t number, const void* data, size_t length) {
  if (panel().config.DebugMode != 0) WriteTrace(kTraceFile, number, nullptr, data, length);
}

}  // namespace operface
