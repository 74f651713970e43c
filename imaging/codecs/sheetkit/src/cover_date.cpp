#include "cover_date.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace sheetkit {

namespace {

// A year by its format text: two digits when the text is two characters.
std::string yearText(int year, const std::string& format) {
  char buf[16];
  if (format.size() == 2) std::snprintf(buf, sizeof buf, "%02d", ((year % 100) + 100) % 100);
  else std::snprintf(buf, sizeof buf, "%d", year);
  return buf;
}

// A month or day: with a leading zero when the format text is two characters.
std::string numberText(int value, const std::string& format) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format.size() == 2 ? "%02d" : "%d", value);
  return buf;
}

// A month: its name for "mmmm", the name's first three letters for "mmm",
// else its number.
std::string monthText(int month, const std::string& format) {
  static constexpr const char* kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  if (format.size() >= 4) return kNames[month - 1];
  if (format.size() == 3) return std::string(kNames[month - 1], 3);
  return numberText(month, format);
}

int eraFirstYear(const std::string& start) { return std::atoi(start.substr(0, 4).c_str()); }

bool isWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The pieces in order, with one blank where two words would run together
// and after a comma or full stop that a word follows (separators read from
// the sheet may have lost their blanks); none beside other separators
// ("2026/12/17", "2026年12月17日").
std::string joinedDate(std::initializer_list<std::string> pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    if (!out.empty() && isWordByte(piece.front()) &&
        (isWordByte(out.back()) || out.back() == ',' || out.back() == '.'))
      out += ' ';
    out += piece;
  }
  return out;
}

}  // namespace

bool usesEra(int style) { return style >= 1 && style <= 19; }

std::string dateText(const DateStyle& s, const std::tm& date) {
  const int year = date.tm_year + 1900, month = date.tm_mon + 1, day = date.tm_mday;
  if (usesEra(s.style)) {
    const std::string parts[] = {s.texts[0],
                                 std::to_string(year - eraFirstYear(s.eraStart) + 1),
                                 s.texts[1],
                                 numberText(month, s.formats[1]),
                                 s.texts[2],
                                 numberText(day, s.formats[2]),
                                 s.texts[3]};
    std::string text = parts[0];
    for (size_t i = 1; i < std::size(parts); ++i) text += ' ' + parts[i];
    return text;
  }
  // Each part is what its format names, so that a format with the month or
  // the day first ("mmmm d, yyyy") reads in its own order.
  auto part = [&](const std::string& format) -> std::string {
    switch (format.empty() ? '\0' : format[0]) {
      case 'y': return yearText(year, format);
      case 'm': return monthText(month, format);
      case 'd': return numberText(day, format);
      default: return std::string();
    }
  };
  if (s.style > 30) return part(s.formats[0]) + s.texts[1] + part(s.formats[1]) + s.texts[2] + part(s.formats[2]);
  return joinedDate({s.texts[0], part(s.formats[0]), s.texts[1], part(s.formats[1]), s.texts[2],
                     part(s.formats[2]), s.texts[3]});
}

}  // namespace sheetkit
