#include <plat/memory_status.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace plat {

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

}  // namespace

MemoryStatus parseMeminfo(std::string_view text) {
  MemoryStatus m;
  m.total = meminfoField(text, "MemTotal");
  m.available = std::min(meminfoField(text, "MemAvailable"), m.total);
  m.loadPercent = m.total ? uint32_t((m.total - m.available) * 100 / m.total) : 0;
  return m;
}

// /proc files report no length: read until the end.
MemoryStatus memoryStatus() {
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fd);
  return parseMeminfo(text);
}

}  // namespace plat
