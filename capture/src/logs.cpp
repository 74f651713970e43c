/*
 * Formats printf-style messages and appends them to two logs in the Windows folder. Error lines go
 * straight from the formatter to the error log, whatever the trace level. Trace lines come from a
 * TraceStep's constructor and destructor, which take the lock of one shared state, check the level
 * and hand the line to a common writer. That state also holds the trace file's name and open
 * handle, so the setters and the reset and close calls take the same lock.
 */
#include "logs.h"

#include <plat/folders.h>
#include <plat/log.h>
#include <plat/path.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace capture {

namespace {

struct TraceState {
  std::mutex lock;
  std::string fileName = "capdrv.log";
  int32_t level = 0;
  bool deletedThisLoad = false;
  // The trace file while it stays open between lines.
  plat::log::LogFile file;
};

TraceState& traceState() {
  static TraceState s;
  return s;
}

// The format must take six integers, in the order year to second.
std::string nowText(const char* format) {
  const plat::log::Stamp t = plat::log::localNow();
  char buf[64];
  std::snprintf(buf, sizeof buf, format, t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

void appendToErrorLog(const std::string& text) { plat::log::appendLine(errorLogPath(), text); }

std::string formatMessage(const char* format, va_list args) {
  char buf[1024];
  // Text beyond 1023 bytes is cut off.
  std::vsnprintf(buf, sizeof buf, format, args);
  return buf;
}

uint32_t clockMilliseconds() { return plat::log::tickCount(); }

// Writes one trace line under the state's lock.
void traceLine(TraceState& s, const std::string& body) {
  std::string path = plat::path::join(plat::folders::windowsFolder(), s.fileName);
  // The first line after loading removes the previous log; later ones append, even after the file
  // was closed in between.
  if (!s.deletedThisLoad) {
    std::remove(path.c_str());
    s.deletedThisLoad = true;
  }
  if (!s.file.isOpen() && !s.file.open(path, plat::log::LogFile::Start::Append)) return;
  s.file.write(nowText("%04d/%02d/%02d %02d:%02d:%02d: ") + body + "\n");
  // At level 1 the file stays open between lines; from level 2 it is closed after each, so the
  // next line reopens it.
  if (s.level >= 2) s.file.close();
}

}  // namespace

std::string errorLogPath() { return plat::path::join(plat::folders::windowsFolder(), "capdrv.err"); }

void errorLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatMessage(format, args);
  va_end(args);
  appendToErrorLog(nowText("[%04d/%02d/%02d %02d:%02d:%02d]: ") + message + "\n");
}

void plainErrorLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = formatMessage(format, args);
  va_end(args);
  appendToErrorLog(message);
}

void setTraceFileName(const std::string& name) {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  s.fileName = name;
}

std::string traceLogPath() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  return plat::path::join(plat::folders::windowsFolder(), s.fileName);
}

const char* sourceTag() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  return s.fileName == "Fiocapdrv.log" ? "[Converter]" : "[Capdrvcmn]";
}

void setTraceLevel(int32_t level) {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  s.level = level;
  if (level == 0) s.file.close();
}

int32_t traceLevel() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  return s.level;
}

void resetTraceLog() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  s.file.close();
  std::remove(plat::path::join(plat::folders::windowsFolder(), s.fileName).c_str());
  // The old file is already gone, so the next line needn't delete it again.
  s.deletedThisLoad = true;
}

void closeTraceLog() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  s.file.close();
}

TraceStep::TraceStep(int level, const char* label, const char* description, std::string detail1,
                     std::string detail2)
    : level_(level), label_(label), description_(description) {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  // With the trace level at 1, a step of level 2 writes nothing.
  if (s.level == 0 || s.level < level_) return;
  start_ = clockMilliseconds();
  char buf[1024];
  std::snprintf(buf, sizeof buf, "[%-25s]:%s:%-25s:%-30s\t:%-50s\t:%-30s", label_, "START ",
                "所要時間             ", description_, detail1.c_str(), detail2.c_str());
  traceLine(s, buf);
}

TraceStep::~TraceStep() {
  TraceState& s = traceState();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.level == 0 || s.level < level_) return;
  char time[64];
  // The 32-bit subtraction survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 gives
  // 0x200, printed as 0.512 sec.
  std::snprintf(time, sizeof time, "所要時間  %04.3f sec", static_cast<double>(uint32_t(clockMilliseconds() - uint32_t(start_))) * 0.001);
  char buf[1024];
  std::snprintf(buf, sizeof buf, "[%-25s]:%s:%-25s:%-30s\t:%-50s\t:%-30s", label_, "END   ", time, description_,
                endDetail.c_str(), "");
  traceLine(s, buf);
}

}  // namespace capture
