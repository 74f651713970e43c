// Checks and texts shared by the auto-dial and parameters dialogs.
#include <gatedesk/AutoDialRules.h>

#include <gatecommon/TextUtil.h>

#include <algorithm>
#include <cstdio>

namespace gatedesk {

KeyRange RangeOfType(const ModelKeyRanges& ranges, int entryType) {
  switch (entryType) {
    case kEntryAbbr: return ranges.abbr;
    case kEntryOneTouch: return ranges.oneTouch;
    default: return ranges.program;
  }
}

int EntryTypeOfNumber(const ModelKeyRanges& ranges, int value) {
  if (ranges.abbr.contains(value)) return kEntryAbbr;
  if (ranges.oneTouch.contains(value)) return kEntryOneTouch;
  if (ranges.program.contains(value)) return kEntryProgram;
  return -1;
}

std::string CheckEntryNumber(std::string_view model, int entryType, int value) {
  const KeyRange r = RangeOfType(KeyRangesFor(model), entryType);
  if (r.contains(value)) return {};
  const char* kind = entryType == kEntryAbbr       ? "ABBR"
                     : entryType == kEntryOneTouch ? "One-Touch"
                                                   : "Program";
  // A model without One-Touch keys names an empty range as 0-0.
  const int low = r.present() ? r.low : 0, high = r.present() ? r.high : 0;
  return std::string(kind) + " Key number must be between " + std::to_string(low) + "-" + std::to_string(high) +
         " for model " + std::string(model) + ".";
}

bool IsGroupMember(const ModelKeyRanges& ranges, const AutoDialEntry& entry) {
  if (entry.entryType == kEntryProgram && entry.programKind == kProgramOneTouch) return true;
  return ranges.groupMembers.contains(DecimalValue(entry.entryNumber));
}

bool EntryEmailValid(std::string_view s) {
  return std::count(s.begin(), s.end(), '@') == 1 && s.front() != '@';
}

bool SenderEmailValid(std::string_view s) { return EntryEmailValid(s) && s.back() != '@'; }

bool PhoneCharsValid(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '*' || c == '#'; });
}

bool GatewayAddressValid(std::string_view s) {
  if (s.find('@') == std::string_view::npos) return false;
  const size_t first = s.find('.'), last = s.rfind('.');
  if (first == std::string_view::npos) return false;
  return last != 0 && last != s.size() - 1 && first != 0;
}

std::vector<int> ExpandMemberList(std::string_view list) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view piece = Trim(list.substr(start, end - start));
    if (!piece.empty()) {
      const size_t dash = piece.find('-');
      if (dash == std::string_view::npos) {
        out.push_back(DecimalValue(piece));
      } else {
        const int lo = DecimalValue(piece.substr(0, dash)), hi = DecimalValue(piece.substr(dash + 1));
        if (lo < hi)
          for (int v = lo; v <= hi; ++v) out.push_back(v);
      }
    }
    start = end + 1;
  }
  return out;
}

std::string ComposeMemberList(const std::vector<int>& values) {
  std::string out;
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    while (j + 1 < values.size() && values[j + 1] == values[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += EntryNumberText(values[i]);
    if (j > i) out += " - " + EntryNumberText(values[j]);
    i = j + 1;
  }
  return out;
}

bool BreaksScript(std::string_view s) { return s.find(';') != std::string_view::npos || HasLineBreak(s); }

std::string EntryNumberText(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3d", value);
  return buf;
}

std::string SenderNumberText(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2d", value);
  return buf;
}

}  // namespace gatedesk
