// The monitor's settings, port list, registry records and log.
#include "monitor.h"

#include "lpr.h"

#include <plat/log.h>
#include <plat/registry.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace queuelink {
namespace {

using plat::registry::Hive;
using plat::registry::Key;
using plat::registry::Result;

thread_local uint32_t tLastError = 0;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

Port* findExact(std::string_view name) {
  for (Port* p : ports()) {
    if (sameName(p->name, name)) return p;
  }
  return nullptr;
}

int settingValue(const std::string& text, int fallback) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? fallback : static_cast<int>(v);
}

}  // namespace

std::recursive_mutex& lock() {
  static std::recursive_mutex m;
  return m;
}

Settings& settings() {
  static Settings s;
  return s;
}

std::vector<Port*>& ports() {
  static std::vector<Port*> list;
  return list;
}

Port* findPort(std::string_view name) {
  if (Port* p = findExact(name)) return p;
  if (!name.empty() && name.back() == ':') return findExact(name.substr(0, name.size() - 1));
  return findExact(std::string(name) + ":");
}

Port* addPortToList(std::string_view name) {
  if (Port* p = findExact(name)) return p;
  auto* p = new Port;
  p->name = std::string(name);
  p->size = static_cast<uint32_t>(sizeof(Port) + p->name.size() + 1);
  ports().push_back(p);
  return p;
}

bool removePortFromList(std::string_view name) {
  Port* p = findPort(name);
  if (!p) return false;
  auto& list = ports();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == p) {
      list.erase(it);
      break;
    }
  }
  // The record stays: a handle of OpenPort may still point at it.
  return true;
}

void getRegList() {
  Key key;
  const Result r = Key::open(Hive::LocalMachine, kPortsKey, key);
  if (r != Result::Ok) {
    logf(3, "GetRegList: Can't Open SubKeys=%s (%lx)", kPortsKey, static_cast<unsigned long>(r));
    return;
  }
  std::vector<plat::registry::ValueInfo> values;
  key.values(values);
  Settings& s = settings();
  for (const auto& v : values) {
    std::string text;
    if (key.queryString(v.name, text) != Result::Ok) continue;
    const std::string& n = v.name;
    if (sameName(n, "Logging")) s.logging = settingValue(text, s.logging);
    else if (sameName(n, "LpdCheck")) s.lpdCheck = settingValue(text, s.lpdCheck);
    else if (sameName(n, "RespCheck")) s.respCheck = settingValue(text, s.respCheck);
    else if (sameName(n, "DstPortToggle")) s.dstPortToggle = settingValue(text, s.dstPortToggle);
    else if (sameName(n, "SendCtrlFileLevel")) s.sendCtrlFileLevel = settingValue(text, s.sendCtrlFileLevel);
    else if (sameName(n, "UserName")) s.userName = text.substr(0, 31);
    else if (sameName(n, "ResultTimer")) s.resultTimer = settingValue(text, s.resultTimer);
    else if (sameName(n, "RetryCounter")) s.retryCounter = settingValue(text, s.retryCounter);
    else if (sameName(n, "SendTimer")) s.sendTimer = settingValue(text, s.sendTimer);
    else if (sameName(n, "CheckSockReadable")) s.checkSockReadable = settingValue(text, s.checkSockReadable);
  }
  // Negative waits would never end or never wait.
  if (s.resultTimer < 0) s.resultTimer = 0;
  if (s.sendTimer < 0) s.sendTimer = 0;
  std::vector<std::string> names;
  key.subKeys(names);
  for (const auto& n : names) addPortToList(n);
}

std::string tempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

void logf(int level, const char* format, ...) {
  int logging = 0;
  {
    std::lock_guard<std::recursive_mutex> g(lock());
    logging = settings().logging;
  }
  if (level > logging) return;
  char message[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  const plat::log::Stamp t = plat::log::localNow();
  char line[2200];
  const int n = std::snprintf(line, sizeof(line), "%02d/%02d/%04d %02d:%02d:%02d %s\r\n", t.month, t.day, t.year,
                              t.hour, t.minute, t.second, message);
  // A message that cannot be written is dropped.
  if (n < 0) return;
  const size_t length = std::min(static_cast<size_t>(n), sizeof(line) - 1);
  plat::log::appendLine(tempFolder() + "/mylog.txt", std::string_view(line, length));
}

void setLastError(uint32_t e) { tLastError = e; }
uint32_t lastError() { return tLastError; }

bool splitPortName(std::string_view name, std::string& host, std::string& queue) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  host = std::string(name.substr(0, colon));
  queue = std::string(name.substr(colon + 1));
  return true;
}

bool lprPortCheck(std::string_view name) {
  // The queue goes into LPD commands and the control file, and the name
  // names a registry key: no blanks, control characters or separators.
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '\\' || c == '/') return false;
  }
  Key spoolerPorts, existing;
  if (Key::open(Hive::LocalMachine, kSpoolerPortsKey, spoolerPorts) == Result::Ok &&
      spoolerPorts.openSubKey(name, existing) == Result::Ok) {
    return false;
  }
  std::string host, queue;
  if (!splitPortName(name, host, queue) || host.empty() || queue.empty() || queue.find(':') != std::string::npos) {
    return false;
  }
  plat::net::Address addr;
  return resolveHost(host, addr);
}

}  // namespace queuelink
