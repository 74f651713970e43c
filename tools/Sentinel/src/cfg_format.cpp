#include <sentinel/cfg_format.h>

#include <plat/text.h>

#include <cstdio>

namespace sentinel {

namespace {

// Reads a number of at most kMaxFormatWidth; false beyond it.
bool readCount(std::string_view f, size_t& at) {
  int n = 0;
  for (; at < f.size() && f[at] >= '0' && f[at] <= '9'; ++at) {
    n = n * 10 + (f[at] - '0');
    if (n > kMaxFormatWidth) return false;
  }
  return true;
}

}  // namespace

std::string FormatCfgText(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out.push_back(format[i++]);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    // %[flags][width][.precision]conversion
    size_t at = i + 1;
    while (at < format.size() && std::string_view("-+ #0").find(format[at]) != std::string_view::npos) ++at;
    bool fits = readCount(format, at);
    if (fits && at < format.size() && format[at] == '.') {
      ++at;
      fits = readCount(format, at);
    }
    const char conv = fits && at < format.size() ? format[at] : '\0';
    const bool isInt = conv == 'd' || conv == 'i', isText = conv == 's';
    const bool filled =
        (isInt || isText) && next < args.size() &&
        (isInt ? std::holds_alternative<int>(args[next]) : std::holds_alternative<std::string_view>(args[next]));
    if (!filled) {
      out.push_back('%');  // the rest of the sequence is plain text
      ++i;
      continue;
    }
    const std::string spec(format.substr(i, at + 1 - i));
    char buf[2 * kMaxFormatWidth + 32];
    if (isInt) {
      std::snprintf(buf, sizeof buf, spec.c_str(), std::get<int>(args[next]));
      out += buf;
    } else {
      // The text itself may be of any length: pad it here, cut to the precision.
      std::string_view text = std::get<std::string_view>(args[next]);
      const std::string_view inner = std::string_view(spec).substr(1, spec.size() - 2);
      const size_t dot = inner.find('.');
      const std::string_view head = inner.substr(0, dot);
      const bool left = head.find('-') != std::string_view::npos;
      const size_t digits = head.find_first_not_of("-+ #0");
      int width = 0, precision = -1;
      if (digits != std::string_view::npos)
        for (char c : head.substr(digits)) width = width * 10 + (c - '0');
      if (dot != std::string_view::npos) {
        precision = 0;
        for (char c : inner.substr(dot + 1)) precision = precision * 10 + (c - '0');
      }
      if (precision >= 0) text = plat::text::cutAtBoundary(text, static_cast<size_t>(precision));
      const std::string pad(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, ' ');
      out += left ? std::string(text) + pad : pad + std::string(text);
    }
    ++next;
    i = at + 1;
  }
  return out;
}

}  // namespace sentinel
