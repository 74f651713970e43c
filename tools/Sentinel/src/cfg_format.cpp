/*
 * Expands a printf-like format from a CFG file with typed arguments, so that text from a file can
 * never make printf read an argument that is not there. Only %d, %i, %s and %% are honoured, and a
 * sequence that does not fit the next argument stays in the output as plain text. Numbers go
 * through snprintf, texts are cut and padded here.
 */
#include <sentinel/cfg_format.h>

#include <plat/text.h>

#include <cstdio>

namespace sentinel {

namespace {

// Reads a number of at most kMaxFormatWidth (0 when there are no digits); false beyond it.
bool readCount(std::string_view f, size_t& at, int& n) {
  n = 0;
  for (; at < f.size() && f[at] >= '0' && f[at] <= '9'; ++at) {
    // The limit is tested after each digit, so a long run of digits ends the loop before n can
    // overflow.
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
    bool left = false;
    for (; at < format.size() && std::string_view("-+ #0").find(format[at]) != std::string_view::npos; ++at)
      left = left || format[at] == '-';
    int width = 0, precision = -1;
    bool fits = readCount(format, at, width);
    if (fits && at < format.size() && format[at] == '.') {
      ++at;
      // A point without digits gives precision 0, as in printf: "%.s" prints nothing of its text.
      fits = readCount(format, at, precision);
    }
    const char conv = fits && at < format.size() ? format[at] : '\0';
    const bool isInt = conv == 'd' || conv == 'i', isText = conv == 's';
    const bool filled =
        (isInt || isText) && next < args.size() &&
        (isInt ? std::holds_alternative<int>(args[next]) : std::holds_alternative<std::string_view>(args[next]));
    // The argument is not used up, so the next conversion that fits takes it: "%x %d" with 7 gives
    // "%x 7".
    if (!filled) {
      out.push_back('%');  // the rest of the sequence is plain text
      ++i;
      continue;
    }
    if (isInt) {
      const std::string spec(format.substr(i, at + 1 - i));
      // Width and precision are each at most kMaxFormatWidth, which bounds the digits and padding;
      // the 32 covers sign and terminator.
      char buf[2 * kMaxFormatWidth + 32];
      std::snprintf(buf, sizeof buf, spec.c_str(), std::get<int>(args[next]));
      out += buf;
    } else {
      // The text itself may be of any length: pad it here, cut to the precision.
      std::string_view text = std::get<std::string_view>(args[next]);
      if (precision >= 0) text = plat::text::cutAtBoundary(text, static_cast<size_t>(precision));
      // Width counts bytes and the padding is spaces even with the 0 flag: "%-5s" with "ab" gives
      // "ab" and three spaces.
      const std::string pad(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, ' ');
      out += left ? std::string(text) + pad : pad + std::string(text);
    }
    ++next;
    i = at + 1;
  }
  return out;
}

}  // namespace sentinel
