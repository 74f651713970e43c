#include "img_log.h"

#include <plat/log.h>
#include <plat/text.h>

#include <cstdarg>
#include <cstdio>

#include "bytes.h"

namespace sheetkit {

namespace {

constexpr plat::log::RingLayout kRing{kLogLineBytes, kLogWrapOffset};

}  // namespace

std::string logEntryLine(const std::tm& t, int32_t code, std::string_view message) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  char head[32];
  std::snprintf(head, sizeof head, "%.17s %5d ", stamp + 2, static_cast<int>(code));
  size_t end = 0;
  while (end < message.size() && static_cast<unsigned char>(message[end]) >= 0x20) ++end;
  std::string line = head;
  line.resize(24, ' ');
  line += plat::text::cutAtBoundary(message.substr(0, end), kLogMessageBytes);
  return plat::log::ringLine(kRing, line);
}

uint32_t nextLogOffset(uint32_t offset) {
  uint32_t next = offset + kLogLineBytes;
  return next >= kLogWrapOffset ? kLogLineBytes : next;
}

void writeImgLog(int32_t code, std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Writers of several processes hold each other out while they write.
  plat::log::writeRing(kLogFileName, kRing, {logEntryLine(local, code, message)});
}

void imgLog(int32_t code, const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  writeImgLog(code, message);
}

}  // namespace sheetkit
