/*
 * Keeps one process-wide trace switch and folder, which SetTrace stores and the writers read
 * through an atomic flag and a mutex-guarded copy, and rebuilds the log path for every line, so
 * that a changed folder applies from the next line on.
 */
#include "trace.h"

#include <scanhost/driver_config.h>

#include <plat/file.h>
#include <plat/path.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace scanhost {

namespace {

std::atomic<bool> traceOn{false};
std::mutex folderLock;
std::string traceFolder;

}  // namespace

void SetTrace(uint8_t debugMode, const std::string& driverDir) {
  {
    std::lock_guard lock(folderLock);
    traceFolder = driverDir;
  }
  // Set after the folder, so a thread that sees the trace newly on also finds its folder.
  traceOn = debugMode == 1;
}

std::string TracePath() {
  std::string folder;
  {
    std::lock_guard lock(folderLock);
    folder = traceFolder;
  }
  if (folder.empty()) {
    char cwd[scanner::kPathField] = {};
    if (::getcwd(cwd, sizeof cwd - 1)) folder = cwd;
  }
  return plat::path::fromWindows(WithSeparator(folder) + "Scndrv.log");
}

void Trace(std::string_view text) {
  if (traceOn) scanner::AppendLogLine(TracePath(), text);
}

void TraceWindow(std::string_view text, uint32_t hwnd, std::string_view label) {
  if (!traceOn) return;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", hwnd);
  std::string line(text);
  line += label;
  line += hex;
  Trace(line);
}

}  // namespace scanhost
