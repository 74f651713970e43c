// The plug-in's debug log "qtxrzmui.fle" in the user's temporary folder,
// switched on per MFCPropPage call by the printer's "logdebug" value.  The
// file is created readable by its owner only; UIDATA dumps never show the
// security-print PIN.
#include <plat/log.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

bool logOn = false;
plat::log::LogFile logFile;

void logWrite(const std::string& entry) {
  if (!logOn) return;
  if (!logFile.isOpen()) {
    const std::string folder = plat::path::fromWindows("C:\\Temp");
    plat::path::ensureFolder(folder);
    if (!logFile.open(plat::path::join(folder, "qtxrzmui.fle"), plat::log::LogFile::Start::Append, 0600)) return;
  }
  // Every entry is formatted into at most 1024 characters.
  logFile.write(std::string_view(entry).substr(0, 1023));
}

std::string logStamp() {
  const plat::log::Stamp t = plat::log::localNow();
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

void logOpen(const char* printerName) {
  plat::registry::Key k;
  plat::registry::Value v;
  logOn = plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                    std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                                        (printerName ? printerName : ""),
                                    k) == plat::registry::Result::Ok &&
          k.query("logdebug", v) == plat::registry::Result::Ok;
}

void logClose() { logFile.close(); }

void logText(const char* message, const char* where, int line) {
  if (!logOn) return;
  std::string m(message, strnlen(message, 512));
  char tail[128];
  std::snprintf(tail, sizeof tail, "[%.80s][%04d]\r\n", where, line);
  logWrite(logStamp() + " [" + m + "] " + tail);
}

void logDump(const char* title, const void* bytes, size_t size, const char* where, int line) {
  if (!logOn) return;
  std::string hex;
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < std::min<size_t>(size, 1024); ++i) {
    char two[4];
    std::snprintf(two, sizeof two, "%02x ", b[i]);
    hex += two;
  }
  char tail[128];
  std::snprintf(tail, sizeof tail, "[%.80s][%04d]\r\n", where, line);
  logWrite(logStamp() + " [" + std::string(title, strnlen(title, 64)) + "] [" + hex + "] " + tail);
}

void logUiData(const char* title, const UIDATA* ui, const char* where, int line) {
  if (!logOn || ui == nullptr) return;
  UIDATA copy;
  std::memcpy(&copy, ui, sizeof copy);
  std::memset(copy.printerData.pin, 0, sizeof copy.printerData.pin);
  logDump(title, &copy, sizeof copy, where, line);
}

}  // namespace qtxui
