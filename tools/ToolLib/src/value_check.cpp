#include <toollib/value_check.h>

#include <toollib/cfg_text.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace toollib {

namespace {

constexpr std::array<std::string_view, 23> kValueTypeNames = {
    "ALPHA", "C6226", "CHAR_ID", "DDHHMM", "DIAL", "DIGIT", "FLOAT", "FULL_SIZE",
    "HHMM", "JIS7", "JIS8", "JIS8_OR_C6226", "NEED", "NUMBER", "NUMBER_ID", "PB_CODE",
    "FIND_CHAR_JPN", "FIND_CHAR_JPN_OR_JIS8", "FIND_CHAR_1", "MIN_MAX", "IP_ADDRESS", "JIS7AN", "JIS8ANK"};

// The index list of FIND_CHAR_JPN: 44 hiragana.
constexpr std::string_view kIndexKana =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ";

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
bool isLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnumChar(char c) { return isDigitChar(c) || isLetterChar(c); }

// True when every character is a single byte that `ok` accepts.
bool everyAsciiChar(std::string_view v, const std::function<bool(char)>& ok) {
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80 || !ok(c)) return false;
  return true;
}

bool allDigits(std::string_view v) { return everyAsciiChar(v, isDigitChar); }

std::string_view withoutSign(std::string_view v) {
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
  return v;
}

bool twoDigitsInRange(std::string_view v, int lo, int hi) {
  if (v.size() != 2 || !allDigits(v)) return false;
  const int n = (v[0] - '0') * 10 + (v[1] - '0');
  return n >= lo && n <= hi;
}

bool passesHhmm(std::string_view v) {
  const size_t colon = v.find(':');
  if (colon == std::string_view::npos) return false;
  return twoDigitsInRange(v.substr(0, colon), 0, 23) && twoDigitsInRange(v.substr(colon + 1), 0, 59);
}

bool passesDdhhmm(std::string_view v) {
  const size_t colon = v.find(':');
  if (colon == std::string_view::npos) return false;
  return twoDigitsInRange(v.substr(0, colon), 1, 31) && passesHhmm(v.substr(colon + 1));
}

bool passesJis8Ank(std::string_view v) {
  for (size_t i = 0; i < v.size(); i += MfpCharBytes(v, i)) {
    const size_t n = MfpCharBytes(v, i);
    if (n == 1 ? !isAlnumChar(v[i]) : MfpIsDoubleByteAt(v, i)) return false;
  }
  return true;
}

bool passesFindCharJpn(std::string_view v) {
  for (size_t i = 0; i < v.size(); i += MfpCharBytes(v, i)) {
    const size_t n = MfpCharBytes(v, i);
    if (!MfpIsDoubleByteAt(v, i)) return false;
    const std::string_view ch = v.substr(i, n);
    bool found = false;
    for (size_t k = 0; k < kIndexKana.size() && !found; k += MfpCharBytes(kIndexKana, k))
      found = kIndexKana.substr(k, MfpCharBytes(kIndexKana, k)) == ch;
    if (!found) return false;
  }
  return true;
}

bool passesIpAddress(std::string_view v) {
  std::vector<std::string> parts;
  if (MfpSplitChar(v, parts, '.', false) != 4) return false;
  for (const std::string& p : parts)
    if (p.empty() || p.size() > 3 || !allDigits(p)) return false;
  return true;
}

}  // namespace

bool CMfpValueCheck::IsTypeName(std::string_view name) {
  for (std::string_view n : kValueTypeNames)
    if (n == name) return true;
  return false;
}

int CMfpValueCheck::Check(std::string_view v, std::string_view type, int requiredLength, int applyNeed) {
  // The checks that look at an empty value themselves.
  if (type == "NEED") return applyNeed ? !v.empty() : 1;
  if (type == "FIND_CHAR_1") return !v.empty() && MfpCharBytes(v, 0) == v.size();
  if (v.empty()) return 1;
  // The device reads its texts in its code page: a character without a code
  // there cannot reach it.
  if (!MfpHasCodePageCodes(v)) return 0;

  if (type == "ALPHA") return everyAsciiChar(v, isLetterChar);
  // Double-byte text goes to the device in JIS codes: a character without one cannot.
  if (type == "C6226") return MfpIsAllDoubleByte(v) && MfpHasJisCodes(v);
  if (type == "CHAR_ID" || type == "JIS8ANK") return passesJis8Ank(v);
  if (type == "DDHHMM") return passesDdhhmm(v);
  if (type == "DIAL")
    return everyAsciiChar(v, [](char c) { return isDigitChar(c) || c == ' ' || c == '#' || c == '*' || c == '-' || c == '/'; });
  if (type == "DIGIT") return allDigits(v);
  if (type == "FLOAT") return everyAsciiChar(withoutSign(v), [](char c) { return isDigitChar(c) || c == '.'; });
  if (type == "FULL_SIZE") return requiredLength < 0 || MfpCodePageLength(v) >= static_cast<size_t>(requiredLength);
  if (type == "HHMM") return passesHhmm(v);
  if (type == "JIS7") return everyAsciiChar(v, [](char) { return true; });
  if (type == "JIS7AN") return everyAsciiChar(v, isAlnumChar);
  if (type == "JIS8") return !MfpHasDoubleByte(v);
  if (type == "JIS8_OR_C6226") return !MfpHasDoubleByte(v) || (MfpIsAllDoubleByte(v) && MfpHasJisCodes(v));
  if (type == "NUMBER") return allDigits(withoutSign(v));
  if (type == "NUMBER_ID") return everyAsciiChar(v, [](char c) { return isDigitChar(c) || c == '+' || c == ' '; });
  if (type == "PB_CODE") return everyAsciiChar(v, [](char c) { return isDigitChar(c) || c == '*' || c == '#'; });
  if (type == "FIND_CHAR_JPN") return passesFindCharJpn(v);
  if (type == "FIND_CHAR_JPN_OR_JIS8") return passesFindCharJpn(v) || !MfpHasDoubleByte(v);
  if (type == "IP_ADDRESS") return passesIpAddress(v);
  return 1;  // MIN_MAX and names without a check of their own
}

}  // namespace toollib
