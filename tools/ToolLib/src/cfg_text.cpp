#include <toollib/cfg_text.h>

#include <plat/file.h>
#include <plat/text.h>

#include <cstdio>

namespace toollib {

namespace {

bool isCfgSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view afterEquals(std::string_view line, bool& found) {
  const size_t eq = line.find('=');
  found = eq != std::string_view::npos;
  return found ? line.substr(eq + 1) : std::string_view{};
}

// Appends `s` to a field, which keeps its first kMaxFieldBytes bytes in
// whole characters; once a character does not fit the field is full.
void appendBounded(std::string& out, bool& full, std::string_view s) {
  if (full || out.size() + s.size() > kMaxFieldBytes) {
    full = true;
    return;
  }
  out.append(s);
}

std::string finishEscapedField(const std::string& raw, bool unquote) {
  std::string_view f = MfpTrimSpace(raw);
  if (unquote && f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
  return std::string(f);
}

}  // namespace

std::string_view MfpTrimSpace(std::string_view s) {
  while (!s.empty() && isCfgSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isCfgSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view MfpTrimTabs(std::string_view s) {
  while (!s.empty() && s.front() == '\t') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\t') s.remove_suffix(1);
  return s;
}

std::string CMfpCfgLine::GetKey(std::string_view line) {
  const size_t eq = line.find('=');
  return std::string(MfpTrimSpace(eq == std::string_view::npos ? line : line.substr(0, eq)));
}

std::string CMfpCfgLine::GetValue(std::string_view line) {
  bool found = false;
  return std::string(MfpTrimSpace(afterEquals(line, found)));
}

std::string CMfpCfgLine::GetQuotedValue(std::string_view line) {
  bool found = false;
  const std::string_view v = afterEquals(line, found);
  const size_t first = v.find('"');
  const size_t last = v.rfind('"');
  if (first == std::string_view::npos || first == last) return {};
  return std::string(v.substr(first + 1, last - first - 1));
}

int MfpSplitChar(std::string_view text, std::vector<std::string>& parts, char sep, bool stripQuotes) {
  parts.clear();
  if (text.empty()) return 0;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(sep, from);
    std::string_view part = MfpTrimSpace(text.substr(from, at == std::string_view::npos ? text.size() - from : at - from));
    if (stripQuotes) {
      while (!part.empty() && part.front() == '"') part.remove_prefix(1);
      while (!part.empty() && part.back() == '"') part.remove_suffix(1);
    }
    parts.emplace_back(part);
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return static_cast<int>(parts.size());
}

int MfpSplitEscaped(std::string_view text, std::vector<std::string>& parts, bool unquote) {
  parts.clear();
  if (text.empty()) return 0;
  std::string field;
  bool full = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t n = MfpCharBytes(text, i);
      appendBounded(field, full, text.substr(i, n));
      i += n;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) break;  // a backslash at the very end ends the text
      const size_t n = MfpCharBytes(text, i + 1);
      appendBounded(field, full, text.substr(i + 1, n));
      i += 1 + n;
    } else if (c == ',') {
      parts.push_back(finishEscapedField(field, unquote));
      field.clear();
      full = false;
      ++i;
    } else {
      appendBounded(field, full, text.substr(i, 1));
      ++i;
    }
  }
  parts.push_back(finishEscapedField(field, unquote));
  return static_cast<int>(parts.size());
}

void MfpUnescapeCrLf(std::string& text) {
  for (const auto& [from, to] : {std::pair{'r', '\r'}, std::pair{'n', '\n'}}) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == from) {
        out.push_back(to);
        ++i;
      } else {
        out.push_back(text[i]);
      }
    }
    text = std::move(out);
  }
}

void MfpReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size())
    out.append(text, from, at - from).append(replacement);
  text = out.append(text, from, std::string::npos);
}

size_t MfpCharBytes(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 1;
  if (b >= 0xF0 && b < 0xF8) n = 4;
  else if (b >= 0xE0) n = 3;
  else if (b >= 0xC0) n = 2;
  if (n == 1 || i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

bool MfpIsDoubleByteAt(std::string_view s, size_t i) {
  const size_t n = MfpCharBytes(s, i);
  if (n == 1) return false;
  if (n == 3) {
    // Half-width katakana U+FF61..U+FF9F: EF BD A1..BF, EF BE 80..9F.
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (static_cast<unsigned char>(s[i]) == 0xEF && ((b1 == 0xBD && b2 >= 0xA1) || (b1 == 0xBE && b2 <= 0x9F)))
      return false;
  }
  return true;
}

bool MfpIsAllDoubleByte(std::string_view text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); i += MfpCharBytes(text, i))
    if (!MfpIsDoubleByteAt(text, i)) return false;
  return true;
}

bool MfpHasDoubleByte(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += MfpCharBytes(text, i))
    if (MfpIsDoubleByteAt(text, i)) return true;
  return false;
}

size_t MfpCodePageLength(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += MfpCharBytes(text, i)) n += MfpIsDoubleByteAt(text, i) ? 2 : 1;
  return n;
}

void MfpSplitCfgText(std::string_view bytes, std::vector<std::string>& lines) {
  lines.clear();
  std::string text = plat::text::asUtf8(bytes, plat::text::Encoding::ShiftJis);
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty()) {
    // One read takes the line with its line feed, or at most kMaxLineChars bytes.
    const size_t lf = rest.find('\n');
    size_t take = lf == std::string_view::npos ? rest.size() : lf + 1;
    if (take > kMaxLineChars) take = plat::text::cutAtBoundary(rest, kMaxLineChars).size();
    if (take == 0) take = MfpCharBytes(rest, 0);
    std::string_view line = rest.substr(0, take);
    rest.remove_prefix(take);
    if (!line.empty() && line.back() == '\n') {
      line.remove_suffix(1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    lines.emplace_back(line);
  }
}

CfgRead MfpReadCfgBytes(const std::string& path, std::string& bytes) {
  namespace pf = plat::file;
  bytes.clear();
  pf::File f;
  const pf::Status opened = f.openRead(path);
  // A folder opens as a file the C library reads nothing from: a failed read.
  if (opened != pf::Status::Ok && opened != pf::Status::IsDirectory) return CfgRead::OpenFailed;
  bool failed = opened != pf::Status::Ok;
  char buf[65536];
  for (size_t got = 0; !failed;) {
    failed = f.readSome(buf, sizeof buf, got) != pf::Status::Ok;
    bytes.append(buf, got);
    if (got < sizeof buf) break;
  }
  if (failed) {
    // Keep the whole lines read before the error.
    const size_t lastLf = bytes.rfind('\n');
    bytes.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
  }
  return failed ? CfgRead::ReadFailed : CfgRead::Ok;
}

CfgRead MfpReadCfgLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  const CfgRead r = MfpReadCfgBytes(path, bytes);
  MfpSplitCfgText(bytes, lines);
  return r;
}

}  // namespace toollib
