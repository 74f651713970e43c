// The memory trace lines: developers' diagnostics that no operation calls.
// The figures come from /proc/meminfo.
#include "app_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace paperdesk {

namespace {

// The number after "<field>:" in kB, as bytes; 0 when the field is missing.
uint64_t meminfoField(std::string_view text, std::string_view field) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':') continue;
    uint64_t kb = 0;
    for (char c : line.substr(field.size() + 1))
      if (c >= '0' && c <= '9') kb = kb * 10 + uint64_t(c - '0');
      else if (c != ' ' && c != '\t') break;
    return kb * 1024;
  }
  return 0;
}

// The blanks that make `n` fill ten characters.
std::string blanksFor(uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ');
}

// /proc files report no length: read until the end.
MemoryStatus systemMemoryStatus() {
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fd);
  return parseMeminfo(text);
}

}  // namespace

MemoryStatus parseMeminfo(std::string_view text) {
  MemoryStatus m;
  m.total = meminfoField(text, "MemTotal");
  m.available = std::min(meminfoField(text, "MemAvailable"), m.total);
  m.loadPercent = m.total ? uint32_t((m.total - m.available) * 100 / m.total) : 0;
  return m;
}

std::string physicalMemoryName(const MemoryStatus& m) {
  return "Physical memory [" + std::to_string(m.total - m.available) + "/" + std::to_string(m.total) + "(" +
         std::to_string(m.loadPercent) + "%)] :";
}

std::string memoryChangeName(uint64_t before, uint64_t after) {
  const bool grew = after > before;
  const uint64_t change = grew ? after - before : before - after;
  return std::string(grew ? "Allocated physical memory\t[" : "Freed physical memory\t\t[") + blanksFor(change) +
         (grew ? "+" : "-") + std::to_string(change) + "(" + blanksFor(after) + std::to_string(after) + ")]";
}

MemoryStatus CPaperdeskApp::memoryStatus() const { return memoryStatus_ ? memoryStatus_() : systemMemoryStatus(); }

uint64_t CPaperdeskApp::GetUsedPhysicalMemory() const {
  const MemoryStatus m = memoryStatus();
  return m.total - m.available;
}

void CPaperdeskApp::WritePhysicalMemoryLog(std::string_view message) const {
  WriteLog(physicalMemoryName(memoryStatus()), message);
}

void CPaperdeskApp::WritePhysicalMemoryChangeLog(std::string_view message, uint64_t before, uint64_t after) const {
  WriteLog(memoryChangeName(before, after), message);
  const MemoryStatus m = memoryStatus();
  if (m.loadPercent > 90) WriteLog("Loaded physical memory = " + std::to_string(m.loadPercent) + "% :", message);
}

}  // namespace paperdesk
