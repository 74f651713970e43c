// Log files in the user's temporary folder and the library's global log.
#include <plat/export.h>
#include <plat/log.h>
#include <plat/path.h>
#include <unistd.h>
#include <zelcmn/gen.h>

#include <mutex>
#include <string>

#include "base/gen.h"

namespace zel::gen {
namespace {

// "<title>.log" emptied, owner-only, never through a link, only a regular file.
FILE* openLog(const char* title) {
  // A null or empty title logs to ZelLog.log.
  std::string name = title && *title ? std::string(title) : std::string("ZelLog");
  std::string folder = userTempFolder();
  // The title becomes the file's name, so one that is not a plain file name gives no log at all.
  if (folder.empty() || !plat::path::isPlainFileName(name + ".log")) return nullptr;
  plat::log::LogFile file;
  if (!file.open(folder + name + ".log", plat::log::LogFile::Start::Empty, 0600)) return nullptr;
  // The descriptor leaves the LogFile here, so this function must close it if no stream can be
  // made; otherwise the stream owns it.
  const int fd = file.release();
  FILE* stream = ::fdopen(fd, "w");
  if (!stream) {
    ::close(fd);
    return nullptr;
  }
  std::fprintf(stream, "ﾛｸﾞﾀｲﾄﾙ\t： %s\n", title ? title : "");
  std::fflush(stream);
  return stream;
}

// The mutex guards the stream, and a null stream means that no global log is open.
struct GlobalLog {
  std::mutex mutex;
  FILE* stream = nullptr;
};

GlobalLog& globalLog() {
  static GlobalLog log;
  return log;
}

// Takes no lock itself; the callers for the global log hold its mutex. Each line is flushed, so it
// has left the stream's buffer if the program ends abruptly.
void writeLine(FILE* stream, const char* text) {
  const plat::log::Stamp t = plat::log::localNow();
  std::fprintf(stream, "%2d/%2d/%2d %2d:%2d:%2d\t: %s\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
               text ? text : "");
  std::fflush(stream);
}

int32_t clockMilliseconds() { return int32_t(plat::log::tickCount()); }

}  // namespace
}  // namespace zel::gen

NV_ENTRY int32_t GenOpenLogFile(GenLogFile* log, const char* title) {
  return plat::guardedEntry(int32_t(-1), [&]() -> int32_t {
    if (!log) return -1;
    log->stream = zel::gen::openLog(title);
    return log->stream ? 0 : -1;
  });
}

NV_ENTRY int32_t GenCloseLogFile(FILE* stream) { return stream ? std::fclose(stream) : EOF; }

NV_ENTRY int32_t GenWriteLog(FILE* stream, const char* text) {
  if (stream) zel::gen::writeLine(stream, text);
  return 0;
}

// Returns 0 even if no log could be opened; later plain writes then do nothing. A log already open
// is closed first.
NV_ENTRY int32_t GenOpenGlobalLogFile(const char* title) {
  return plat::guardedEntry(int32_t(0), [&] {
    zel::gen::GlobalLog& log = zel::gen::globalLog();
    std::lock_guard lock(log.mutex);
    if (log.stream) std::fclose(log.stream);
    log.stream = zel::gen::openLog(title);
    return 0;
  });
}

NV_ENTRY int32_t GenCloseGlobalLogFile() {
  zel::gen::GlobalLog& log = zel::gen::globalLog();
  std::lock_guard lock(log.mutex);
  if (!log.stream) return 0;
  int32_t r = std::fclose(log.stream);
  log.stream = nullptr;
  return r;
}

NV_ENTRY int32_t GenWriteGlobalLog(const char* text) {
  zel::gen::GlobalLog& log = zel::gen::globalLog();
  std::lock_guard lock(log.mutex);
  if (log.stream) zel::gen::writeLine(log.stream, text);
  return 0;
}

NV_ENTRY int32_t GenWriteGlobalLogEx(const char* name, const char* text1, const char* text2, const char* text3,
                                     int32_t end, int32_t* startClock) {
  return plat::guardedEntry(int32_t(0), [&] {
    zel::gen::GlobalLog& log = zel::gen::globalLog();
    std::lock_guard lock(log.mutex);
    // Unlike the plain write, this one opens the default log when none is open.
    if (!log.stream) log.stream = zel::gen::openLog(nullptr);
    int32_t now = zel::gen::clockMilliseconds();
    char timeField[64];
    if (!end) {
      // The start time is stored even when there is no log to write to.
      if (startClock) *startClock = now;
      std::snprintf(timeField, sizeof timeField, "所要時間             ");
    } else {
      // Unsigned subtraction survives the clock's wrap: from 2147483647 to -2147483648 is 1
      // millisecond.
      uint32_t elapsed = startClock ? uint32_t(now) - uint32_t(*startClock) : 0;
      std::snprintf(timeField, sizeof timeField, "所要時間  %04.3f sec", elapsed / 1000.0);
    }
    if (!log.stream) return 0;
    std::string line(1024, '\0');
    for (;;) {
      int n = std::snprintf(line.data(), line.size(), "[%-50s]:%s:%-25s:%-30s\t:%-50s\t:%-30s", name ? name : "",
                            end ? "END   " : "START ", timeField, text1 ? text1 : "", text2 ? text2 : "",
                            text3 ? text3 : "");
      if (n < 0) return 0;
      // snprintf returns the length the whole line needs, without the terminator. A line of 1500
      // characters does not fit the first 1024 bytes, so the buffer grows to 1501 and the second
      // pass succeeds; a length of exactly 1024 must grow too.
      if (size_t(n) < line.size()) {
        line.resize(size_t(n));
        break;
      }
      line.assign(size_t(n) + 1, '\0');
    }
    zel::gen::writeLine(log.stream, line.c_str());
    return 0;
  });
}
