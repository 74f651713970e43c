// The character rules of fax numbers.
#include <faxtools/dial_string.h>

#include <plat/text.h>

namespace dispatcher {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isDialString(std::string_view text) {
  if (plat::text::trim(text).empty()) return true;
  for (char c : text)
    if (!isDigit(c) && std::string_view("-*#T s/,").find(c) == std::string_view::npos) return false;
  return true;
}

bool isDiallableNumber(std::string_view text) {
  if (plat::text::trim(text).empty() || !isDialString(text)) return false;
  for (char c : text)
    if (isDigit(c)) return true;
  return false;
}

std::string filterDialString(std::string_view text) {
  std::string out;
  for (char c : text)
    if (isDigit(c) || std::string_view("-#*sT/,").find(c) != std::string_view::npos) out += c;
  return out;
}

bool DialInputGuard::check(std::string& boxText) const {
  bool accepted = !boxText.empty();
  bool anyBefore = false;
  bool seenS = false;
  for (char c : boxText) {
    if (isDigit(c) || c == '\b' || std::string_view(",/T #*-").find(c) != std::string_view::npos) {
      anyBefore = true;
      continue;
    }
    if (c == 's' && anyBefore && !seenS) {
      seenS = true;
      continue;
    }
    accepted = false;
    break;
  }
  if (!accepted) boxText = saved_;
  return accepted;
}

}  // namespace dispatcher
