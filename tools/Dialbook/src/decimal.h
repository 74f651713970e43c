#pragma once
// The decimal number at the start of a text, as atoi reads it (leading
// white space and a sign allowed, 0 when there is none), held to int.
#include <cctype>
#include <climits>
#include <string>
#include <string_view>

namespace dialbook {

inline int LeadingDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    if (value <= INT_MAX) value = value * 10 + (s[i] - '0');
  if (negative) return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace dialbook

namespace dialbook {

// The type item's value of an all-double-byte value: 2 to the power of the
// type bit (its decimal number taken modulo 32), in decimal.
inline std::string TypeBitValue(std::string_view bit) {
  const unsigned shift = static_cast<unsigned>(((LeadingDecimal(bit) % 32) + 32) % 32);
  return std::to_string(1u << shift);
}

}  // namespace dialbook
