// Port names and the native devices they stand for.
#include <plat/port.h>

#include "terminal_mark.h"

#include <plat/process.h>
#include <plat/registry.h>
#include <plat/text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace plat::port {

namespace {

// The marks of the terminals port names were registered with, beside the
// names (the names' key lists only devices): "<path>|<pid namespace>|<registrar>".
constexpr const char* kMarksKey = "SOFTWARE\\Norvalent\\Platform\\Ports\\Terminals";
constexpr char kMarkBar = '|';

// "COM1:" is the same port as "COM1".
std::string_view plainName(std::string_view portName) {
  std::string_view name = text::trim(portName);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return name;
}

// The number after a three-letter prefix ("COM12" -> 12).
std::optional<int> portNumber(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !text::iequals(name.substr(0, prefix.size()), prefix)) return std::nullopt;
  int n = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || ptr != last || n <= 0) return std::nullopt;
  return n;
}

std::string registeredDevice(std::string_view portName) {
  registry::Key key;
  if (registry::Key::open(registry::Hive::LocalMachine, kPortsKey, key) != registry::Result::Ok) return {};
  std::string device;
  if (key.queryString(portName, device) != registry::Result::Ok) return {};
  return device;
}

// The slave end of a pseudo-terminal: a character device of the kernel's
// pseudo-terminal slave majors (136 to 143).
bool isTerminalSlave(const std::string& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0 || !S_ISCHR(s.st_mode)) return false;
  const unsigned m = major(s.st_rdev);
  return m >= 136 && m <= 143;
}

// This process's pid namespace (the inode of /proc/self/ns/pid), when the
// /proc mounted here is that namespace's own (/proc/self is this process's
// pid): only then are a registrar's pid and start, and the /proc entries
// an opener checks them against, read in the same numbers.
std::optional<unsigned long long> ownPidNamespace() {
  char link[32];
  const ssize_t n = ::readlink("/proc/self", link, sizeof link);
  if (n <= 0 || std::string_view(link, static_cast<size_t>(n)) != std::to_string(::getpid())) return std::nullopt;
  struct stat s {};
  if (::stat("/proc/self/ns/pid", &s) != 0) return std::nullopt;
  return static_cast<unsigned long long>(s.st_ino);
}

// The mark of `path` when it is a pseudo-terminal this process registers;
// "" for a device that stays, and where this process cannot name itself in
// numbers an opener can check (then the name opens as written).
std::string terminalMark(const std::string& path) {
  if (!isTerminalSlave(path)) return {};
  const std::optional<unsigned long long> ns = ownPidNamespace();
  if (!ns) return {};
  return path + kMarkBar + std::to_string(*ns) + kMarkBar + process::ownerMark();
}

std::string markOf(std::string_view portName) {
  registry::Key key;
  std::string mark;
  if (registry::Key::open(registry::Hive::LocalMachine, kMarksKey, key) != registry::Result::Ok ||
      key.queryString(plainName(portName), mark) != registry::Result::Ok)
    return {};
  return mark;
}

// Keeps `mark` beside `portName`; "" forgets it.
bool keepMark(std::string_view portName, const std::string& mark) {
  const std::string_view name = plainName(portName);
  registry::Key key;
  if (mark.empty()) {
    if (registry::Key::open(registry::Hive::LocalMachine, kMarksKey, key) != registry::Result::Ok) return true;
    const registry::Result r = key.deleteValue(name);
    return r == registry::Result::Ok || r == registry::Result::ValueMissing;
  }
  return registry::Key::create(registry::Hive::LocalMachine, kMarksKey, key) == registry::Result::Ok &&
         key.setString(name, mark) == registry::Result::Ok;
}

bool opensAsTerminal(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios t{};
  const bool ok = ::tcgetattr(fd, &t) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string nativeDevice(std::string_view portName) {
  const std::string_view name = plainName(portName);
  if (std::string device = registeredDevice(name); !device.empty()) return device;
  if (auto n = portNumber(name, "COM")) return "/dev/ttyS" + std::to_string(*n - 1);
  if (auto n = portNumber(name, "LPT")) return "/dev/parport" + std::to_string(*n - 1);
  return {};
}

bool registerPort(std::string_view portName, std::string_view devicePath) {
  registry::Key key;
  if (devicePath.empty()) {
    if (registry::Key::open(registry::Hive::LocalMachine, kPortsKey, key) == registry::Result::Ok) {
      const registry::Result r = key.deleteValue(portName);
      if (r != registry::Result::Ok && r != registry::Result::ValueMissing) return false;
    }
    return keepMark(portName, "");
  }
  // A device that stays (a serial port, which may be unplugged and plugged
  // back) has no mark; a pseudo-terminal is this process's for as long as
  // it runs.  The name is written before its mark, and openers read them
  // the other way round.
  const std::string path(devicePath);
  const std::string mark = terminalMark(path);
  if (mark.empty() && !keepMark(portName, "")) return false;
  if (registry::Key::create(registry::Hive::LocalMachine, kPortsKey, key) != registry::Result::Ok ||
      key.setString(portName, path) != registry::Result::Ok)
    return false;
  if (mark.empty() || keepMark(portName, mark)) return true;
  // A terminal's name without its mark would stand for whatever terminal
  // the path names after this one: no name at all is the safe failure.
  key.deleteValue(portName);
  return false;
}

std::vector<std::string> comPortsInUse() {
  std::vector<std::pair<int, std::string>> found;
  registry::Key key;
  std::vector<registry::ValueInfo> values;
  if (registry::Key::open(registry::Hive::LocalMachine, kPortsKey, key) == registry::Result::Ok) key.values(values);
  for (const auto& v : values) {
    auto n = portNumber(v.name, "COM");
    if (!n || v.value.type != registry::Type::String) continue;
    const std::string device(v.value.data.begin(), v.value.data.end());
    if (::access(device.c_str(), F_OK) == 0) found.emplace_back(*n, "COM" + std::to_string(*n));
  }
  for (int n = 1; n <= 32; ++n) {
    const std::string name = "COM" + std::to_string(n);
    if (std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.first == n; })) continue;
    if (!registeredDevice(name).empty()) continue;  // registered to a device that is gone
    if (opensAsTerminal("/dev/ttyS" + std::to_string(n - 1))) found.emplace_back(n, name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(std::move(f.second));
  return names;
}

namespace detail {

std::string liveDevice(std::string_view portName) {
  // The mark first: as registerPort writes the name before the mark, the
  // name read after it is never older than it, so a new registration's
  // mark (for its new path) cannot let the stale name read before it pass.
  const std::string mark = markOf(portName);
  std::string device = nativeDevice(portName);
  const size_t registrar = mark.rfind(kMarkBar);
  if (device.empty() || registrar == std::string::npos || registrar == 0) return device;
  const size_t ns = mark.rfind(kMarkBar, registrar - 1);
  if (ns == std::string::npos || std::string_view(mark).substr(0, ns) != device) return device;
  // A registrar of another pid namespace cannot be looked up here.
  const std::optional<unsigned long long> here = ownPidNamespace();
  if (!here || std::string_view(mark).substr(ns + 1, registrar - ns - 1) != std::to_string(*here)) return device;
  return process::ownerRunning(std::string_view(mark).substr(registrar + 1)) ? device : std::string();
}

}  // namespace detail

}  // namespace plat::port
