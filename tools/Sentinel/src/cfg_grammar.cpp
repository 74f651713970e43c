// The text grammar of the status monitor's CFG files: the loader, the
// section search, the key and value split, field lists, numbers, versions.
// Lines are UTF-8 inside (a file that is not valid UTF-8 is read as
// Shift_JIS), so the byte of a TAB, a quote or a bracket is always that
// character and never part of another.
#include <sentinel/sentinel_config.h>

#include <toollib/cfg_text.h>

#include <plat/cfg_sections.h>
#include <plat/file.h>
#include <plat/text.h>

#include <charconv>
#include <limits>

namespace sentinel {

CSentinelConfig::LinesRead CSentinelConfig::LoadCfgLines(const std::string& path, std::vector<std::string>& lines) {
  namespace pf = plat::file;
  lines.clear();
  pf::File f;
  // Readers may share the file; a writer holding it open keeps it locked.
  if (f.open(path, pf::kRead, pf::kShareRead, pf::Create::OpenExisting) != pf::Status::Ok) return LinesRead::OpenFailed;
  std::string bytes;
  char buf[65536];
  for (;;) {
    size_t got = 0;
    if (f.readSome(buf, sizeof buf, got) != pf::Status::Ok) return LinesRead::ReadFailed;
    if (got == 0) break;
    bytes.append(buf, got);
  }
  const std::string text = plat::text::asUtf8(bytes, plat::text::Encoding::ShiftJis);
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  while (!rest.empty()) {
    const size_t lf = rest.find('\n');
    const std::string_view raw = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    lines.push_back(CleanCfgLine(raw));
  }
  return LinesRead::Ok;
}

bool CSentinelConfig::ReadCfgLines(const std::string& path, std::vector<std::string>& lines) {
  switch (LoadCfgLines(path, lines)) {
    case LinesRead::Ok: return true;
    case LinesRead::OpenFailed: Message("Config File Not Found\n" + path); return false;
    case LinesRead::ReadFailed: Message("Config File Read Error\n" + path); return false;
  }
  return false;
}

std::string CSentinelConfig::CleanCfgLine(std::string_view raw) {
  if (raw.starts_with(';')) return {};
  return std::string(toollib::MfpTrimSpace(raw));
}

bool CSentinelConfig::IsSectionLine(std::string_view line) { return plat::profile::isCfgHeader(line); }

long CSentinelConfig::FindSection(const std::vector<std::string>& lines, std::string_view name, int& lineNumber) {
  // Only the first header of a name counts; on the last line it opens nothing.
  const std::optional<size_t> header = plat::profile::cfgSectionLine(lines, name);
  if (!header || *header + 1 == lines.size()) return -1;
  lineNumber = static_cast<int>(*header + 2);
  return static_cast<long>(*header + 1);
}

bool CSentinelConfig::SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  const size_t tab = line.find('\t');
  key = toollib::MfpTrimSpace(line.substr(0, tab));
  std::string_view v = tab == std::string_view::npos ? std::string_view{} : toollib::MfpTrimSpace(line.substr(tab + 1));
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  value = v;
  return !key.empty();
}

void CSentinelConfig::SplitTabFields(std::string_view value, std::vector<std::string>& fields) {
  fields.clear();
  if (value.empty()) return;
  for (;;) {
    const size_t tab = value.find('\t');
    fields.emplace_back(toollib::MfpTrimSpace(value.substr(0, tab)));
    if (tab == std::string_view::npos) return;
    const size_t next = value.find_first_not_of('\t', tab);
    value.remove_prefix(next == std::string_view::npos ? value.size() : next);
    if (value.empty()) {
      fields.emplace_back();  // the last field, empty after a closing TAB
      return;
    }
  }
}

bool CSentinelConfig::IsDecimalDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool CSentinelConfig::ParseDecimal(std::string_view text, int& out) {
  if (!IsDecimalDigits(text)) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;  // beyond 32 bits
  out = v;
  return true;
}

bool CSentinelConfig::ParseVersion(std::string_view text, int& major, int& minor) {
  const size_t dot = text.find('.');
  int ma = 0, mi = 0;
  if (!ParseDecimal(text.substr(0, dot), ma)) return false;
  if (dot != std::string_view::npos && !ParseDecimal(text.substr(dot + 1), mi)) return false;
  major = ma;
  minor = mi;
  return true;
}

namespace {

bool parsePrefixedNumber(std::string_view key, std::string_view prefix, int& number) {
  return key.starts_with(prefix) && CSentinelConfig::ParseDecimal(key.substr(prefix.size()), number);
}

}  // namespace

bool CSentinelConfig::ParseUStatusKey(std::string_view key, int& number) {
  return parsePrefixedNumber(key, "UStatus", number);
}

bool CSentinelConfig::ParseConfigKey(std::string_view key, int& number) {
  return parsePrefixedNumber(key, "Config", number);
}

void CSentinelConfig::ReplaceCrLfEscape(std::string& text) { toollib::MfpReplaceAll(text, "\\r\\n", "\r\n"); }

}  // namespace sentinel
