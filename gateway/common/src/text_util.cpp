// Small text helpers of the gateway manager.
#include <gatecommon/TextUtil.h>

#include <gatecommon/archive.h>

#include <climits>
#include <cstdint>

namespace gatedesk {

namespace {

// Compares plain characters, so the locale has no say and the bytes of a multi-byte UTF-8
// character do not count as blanks.
bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

int DecimalValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isSpaceChar(s[i])) ++i;
  bool negative = false;
  // One sign at most is taken: "+-5" has no digit after its sign and gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Holding v at 2147483648 keeps long digit runs from overflowing. The one step above INT_MAX
    // is needed so that "-2147483648" still reaches INT_MIN; without a minus sign, the value is
    // cut to 2147483647 below.
    if (v > INT_MAX) v = INT_MAX + 1LL;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

std::string_view TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && isSpaceChar(s[b])) ++b;
  return s.substr(b);
}

std::string_view TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && isSpaceChar(s[e - 1])) --e;
  return s.substr(0, e);
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::vector<std::string> SplitReplyLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test includes the end so that a last line without '\n' is taken too. After it, start is
  // size + 1 and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The carriage return goes before the emptiness test, so a line of "\r" alone is dropped:
    // "a\r\n\r\nb" gives "a" and "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitNonEmpty(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(sep, start);
    if (end == std::string_view::npos) end = s.size();
    // Separators at either end or side by side give nothing: ",a,,b" split at ',' gives "a" and
    // "b".
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

namespace {

// Where the extension of the file name starts, npos when it has none.
size_t extensionAt(std::string_view path) {
  // A dot in a folder name must not count, so "dir.x/list" has no extension. A name that starts
  // with its only dot, such as ".gwa", is all extension.
  size_t slash = path.find_last_of("/\\");
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot < nameStart ? std::string_view::npos : dot;
}

}  // namespace

// Without an extension the position is npos, for which substr takes the whole path, and ext is
// simply appended.
std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  return std::string(path.substr(0, extensionAt(path))) + std::string(ext);
}

std::string FileExtension(std::string_view path) {
  size_t dot = extensionAt(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

// On failure out keeps its earlier content.
bool ReadTextFile(const std::string& path, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!gatecommon::readArchiveFile(path, bytes)) return false;
  out = gatecommon::asUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

}  // namespace gatedesk
