#include "img_log.h"

#include <plat/text.h>
#include <sys/file.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <plat/file.h>

#include "bytes.h"

namespace sheetkit {

namespace {

constexpr size_t kTextBytes = kLogLineBytes - 2;

std::string finishLine(std::string text) {
  text.resize(kTextBytes, ' ');
  text += "\r\n";
  return text;
}

// The offset in a header line, or 0 when it holds no offset of an entry line
// (a damaged header starts the entries again at line 1).
uint32_t headerOffset(const char* header) {
  uint64_t value = 0;
  size_t i = 0;
  for (; i < kLogLineBytes && header[i] >= '0' && header[i] <= '9'; ++i) {
    value = value * 10 + uint64_t(header[i] - '0');
    if (value >= kLogWrapOffset) return 0;
  }
  if (i == 0 || value < kLogLineBytes || value % kLogLineBytes != 0) return 0;
  return static_cast<uint32_t>(value);
}

// Holds an advisory lock on the log while one entry is written, so that two
// processes logging at once do not write over each other's line.
class LogLock {
 public:
  explicit LogLock(int fd) : fd_(fd) { ::flock(fd_, LOCK_EX); }
  ~LogLock() { ::flock(fd_, LOCK_UN); }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  int fd_;
};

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
  return finishLine(std::move(line));
}

uint32_t nextLogOffset(uint32_t offset) {
  uint32_t next = offset + kLogLineBytes;
  return next >= kLogWrapOffset ? kLogLineBytes : next;
}

void writeImgLog(int32_t code, std::string_view message) {
  namespace pf = plat::file;
  pf::File log;
  if (log.open(kLogFileName, pf::kReadWrite, pf::kShareAll, pf::Create::OpenAlways) != pf::Status::Ok) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string entry = logEntryLine(local, code, message);
  LogLock lock(log.fd());
  uint32_t offset = kLogLineBytes;
  uint64_t size = 0;
  if (log.size(size) != pf::Status::Ok) return;
  if (size == 0) {
    std::string blank = finishLine(std::string());
    if (log.writeAt(0, blank.data(), blank.size()) != pf::Status::Ok) return;
  } else {
    char header[kLogLineBytes];
    if (size < kLogLineBytes || log.readAt(0, header, sizeof header) != pf::Status::Ok) return;
    if (uint32_t stored = headerOffset(header)) offset = stored;
  }
  if (log.writeAt(offset, entry.data(), entry.size()) != pf::Status::Ok) return;
  std::string header = finishLine(std::to_string(nextLogOffset(offset)));
  log.writeAt(0, header.data(), header.size());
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
