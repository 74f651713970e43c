// The reply texts of the monitor's requests, read into m_PrinterInfoData.
#include "reply_text.h"

#include <sentinel/printer_data.h>
#include <sentinel/trace.h>

#include <algorithm>

namespace sentinel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The number of a CODEn or DISPLAYn key: 0 without digits, nothing when
// the rest is not a number.
std::optional<uint32_t> EntryNumber(std::string_view rest) {
  // "CODE" leaves an empty rest and gives 0, "CODE12" gives 12, and "CODEX" gives nothing, so its
  // line is skipped.
  return rest.empty() ? std::optional<uint32_t>(0) : DecimalU32(rest);
}

// Keeps the list sorted by number with one entry for each number, which the binary search relies
// on. CODE3 and DISPLAY3 arrive as two half-filled entries and end up in one, in whichever order
// they come.
void MergeStatus(std::vector<PrinterStatusEntry>& list, PrinterStatusEntry entry) {
  auto at = std::lower_bound(list.begin(), list.end(), entry.number,
                             [](const PrinterStatusEntry& e, uint32_t n) { return e.number < n; });
  if (at == list.end() || at->number != entry.number) {
    list.insert(at, std::move(entry));
    return;
  }
  // Only a filled half overwrites: a DISPLAY line has an empty code and must not wipe the one
  // already stored. Of two CODE lines with the same number, the later one wins.
  if (!entry.code.empty()) at->code = std::move(entry.code);
  if (!entry.display.empty()) at->display = std::move(entry.display);
}

// A real CR LF would end the reply line, so a display text carries its breaks as the four
// characters \r\n, which become a real break here.
std::string WithLineBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 4, "\\r\\n") == 0) {
      out += "\r\n";
      // Three here and one from the loop's own step pass the four characters.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Gives at least one line: an empty reply yields one empty string, and "A", CR LF, "B", CR LF
// yields "A", "B" and "". The readers below therefore test for two lines before using lines[1].
std::vector<std::string> ReplyLines(std::string_view reply) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = reply.find("\r\n");
    lines.push_back(Trimmed(reply.substr(0, end)));
    if (end == std::string_view::npos) break;
    reply.remove_prefix(end + 2);
  }
  return lines;
}

// A lone quote stays as it is, since it cannot be both the opening and the closing one; a pair
// with nothing between gives an empty string.
std::string Unquoted(std::string value) {
  if (value.size() > 1 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

std::optional<std::pair<std::string, std::string>> SplitKeyValue(std::string_view line) {
  // Only the first "=" splits, so "A=B=C" gives the key A and the value B=C.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string key = Trimmed(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  // Trimmed before the quotes come off, so blanks inside the quotes survive.
  return std::pair{std::move(key), Unquoted(Trimmed(line.substr(eq + 1)))};
}

std::optional<uint32_t> DecimalU32(std::string_view text) {
  // 4294967295 has ten digits, so longer text is refused, leading zeros included. Ten digits also
  // keep v below 10000000000, far from overflowing 64 bits.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

bool CPrinterData::ReadInfoID(std::string_view reply) {
  // Cleared first, so a reply that is too short leaves an empty ID and not the previous one.
  m_PrinterInfoData.ID.text.clear();
  const std::vector<std::string> lines = ReplyLines(reply);
  if (lines.size() < 2) return false;
  m_PrinterInfoData.ID.text = Unquoted(lines[1]);
  return true;
}

bool CPrinterData::ReadInfoStatus(std::string_view reply) {
  auto& status = m_PrinterInfoData.Status;
  // The status is rebuilt from this reply alone: entries the device no longer reports disappear,
  // and without an ONLINE line both flags stay false.
  status.list.clear();
  status.online = false;
  status.offline = false;
  const std::vector<std::string> lines = ReplyLines(reply);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto kv = SplitKeyValue(lines[i]);
    if (!kv) continue;
    auto& [key, value] = *kv;
    if (key == "ONLINE") {
      // Two flags and not one: a value other than TRUE or FALSE leaves both clear, and the device
      // then counts as neither online nor offline.
      status.online = value == "TRUE";
      status.offline = value == "FALSE";
      if (!status.online) SentinelTrace("CPrinterData::ReadInfoStatus ONLINE format error: %s\n", value.c_str());
      continue;
    }
    const bool code = key.starts_with("CODE");
    if (!code && !key.starts_with("DISPLAY")) continue;
    const std::optional<uint32_t> number = EntryNumber(std::string_view(key).substr(code ? 4 : 7));
    if (!number) continue;
    PrinterStatusEntry entry{*number, {}, {}};
    (code ? entry.code : entry.display) = code ? value : WithLineBreaks(value);
    MergeStatus(status.list, std::move(entry));
  }
  return true;
}

bool CPrinterData::ReadInfoConfig(std::string_view reply) {
  auto& config = m_PrinterInfoData.Config;
  config.list.clear();
  // A reply without a CODE line counts as good. The CODE line itself does not go into the list,
  // and the other pairs are kept even when the code is not M0000.
  bool answer = true;
  const std::vector<std::string> lines = ReplyLines(reply);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto kv = SplitKeyValue(lines[i]);
    if (!kv) continue;
    if (kv->first == "CODE")
      answer = kv->second == "M0000";
    else
      config.list.push_back(std::move(*kv));
  }
  return answer;
}

bool CPrinterData::ReadInfoPageCount(std::string_view reply) {
  // Zeroed first, so each failing return below leaves a count of 0.
  m_PrinterInfoData.PageCount.count = 0;
  const std::vector<std::string> lines = ReplyLines(reply);
  if (lines.size() < 2) return false;
  const auto kv = SplitKeyValue(lines[1]);
  if (!kv || kv->first != "PAGECOUNT") return false;
  const std::optional<uint32_t> count = DecimalU32(kv->second);
  if (!count) return false;
  m_PrinterInfoData.PageCount.count = *count;
  return true;
}

// The result says whether the list could be read, and found whether the name is in it; a reply of
// fewer than two lines is a readable list without the name.
bool CPrinterData::ReadTextObjectList(std::string_view reply, const std::string& name, bool& found) {
  found = false;
  const std::vector<std::string> lines = ReplyLines(reply);
  if (lines.size() < 2) return true;
  const auto code = SplitKeyValue(lines[1]);
  if (!code || code->second != "M0000") return false;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    // An entry is two KEY=VALUE pairs parted by the first blank, such as "A=x.txt B=120". The key
    // names are not compared, but both values must be filled, and the first must equal name
    // exactly.
    const auto object = SplitKeyValue(std::string_view(line).substr(0, blank));
    const auto size = SplitKeyValue(std::string_view(line).substr(blank + 1));
    if (object && size && !object->second.empty() && !size->second.empty() && object->second == name) {
      found = true;
      break;
    }
  }
  return true;
}

}  // namespace sentinel
