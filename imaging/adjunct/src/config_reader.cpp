// Adjunct.cfg is read whole, from its first line, for every key.  It is
// read into memory rather than mapped, so that a file cut short while it is
// read gives a short text and never a fault.  A line ends at LF (a CR before it is not
// part of the line), so files with LF-only line ends and a last line
// without a line end read as well as CR LF files.
#include "config_reader.h"

#include <fcntl.h>
#include <errno.h>
#include <plat/path.h>
#include <unistd.h>

namespace adjunct {

namespace {

// One line of the file without its line end.
struct CfgLine {
  std::string_view text;
  bool last;  // no line follows
};

class CfgLines {
 public:
  explicit CfgLines(std::string_view file) : rest_(file) {}
  bool next(CfgLine& out) {
    if (done_) return false;
    size_t nl = rest_.find('\n');
    if (nl == std::string_view::npos) {
      done_ = true;
      if (rest_.empty()) return false;
      out = {rest_, true};
      return true;
    }
    std::string_view line = rest_.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest_.remove_prefix(nl + 1);
    out = {line, rest_.empty()};
    if (rest_.empty()) done_ = true;
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

bool isHeaderOf(std::string_view line, std::string_view section) {
  return line.size() >= section.size() + 2 && line[0] == '[' && line.substr(1, section.size()) == section &&
         line[section.size() + 1] == ']';
}

}  // namespace

uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value) {
  CfgLines lines(file);
  CfgLine line;
  bool inSection = false;
  while (lines.next(line)) {
    if (isHeaderOf(line.text, section)) {
      inSection = true;
      break;
    }
  }
  if (!inSection || key.empty()) return 0;
  while (lines.next(line)) {
    std::string_view t = line.text;
    if (!t.empty() && t[0] == '[') return 0;  // the next section begins
    if (t.size() <= key.size() || t.substr(0, key.size()) != key) continue;
    char after = t[key.size()];
    if (after != '=' && after != ' ') continue;
    size_t eq = t.find('=', key.size());
    if (eq == std::string_view::npos) return 0;
    size_t start = eq + 1;
    while (start < t.size() && t[start] == ' ') ++start;
    value.assign(t.substr(start));
    return uint32_t(std::min<size_t>(value.size(), UINT32_MAX));
  }
  return 0;
}

}  // namespace adjunct

uint32_t CommSubReadCfgValue(const char* section, const char* key, const char* def, std::string& value,
                             const char* path) {
  value = def ? def : "";
  if (!section || !key || !path) return 0;
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, size_t(n));
  }
  uint32_t found = text.empty() ? 0 : adjunct::findCfgValue(text, section, key, value);
  ::close(fd);
  return found;
}
