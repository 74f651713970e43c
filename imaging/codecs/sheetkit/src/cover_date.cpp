#include "cover_date.h"

#include <cstdio>
#include <cstdlib>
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

int eraFirstYear(const std::string& start) { return std::atoi(start.substr(0, 4).c_str()); }

}  // namespace

bool usesEra(int style) { return style >= 1 && style <= 19; }

std::string dateText(const DateStyle& s, const std::tm& date) {
  const int year = date.tm_year + 1900, month = date.tm_mon + 1, day = date.tm_mday;
  if (s.style > 30) {
    auto part = [&](const std::string& format) -> std::string {
      switch (format.empty() ? '\0' : format[0]) {
        case 'y': return yearText(year, format);
        case 'm': return numberText(month, format);
        case 'd': return numberText(day, format);
        default: return std::string();
      }
    };
    return part(s.formats[0]) + s.texts[1] + part(s.formats[1]) + s.texts[2] + part(s.formats[2]);
  }
  std::string yearPart =
      usesEra(s.style) ? std::to_string(year - eraFirstYear(s.eraStart) + 1) : yearText(year, s.formats[0]);
  const std::string parts[] = {
      s.texts[0], yearPart, s.texts[1], numberText(month, s.formats[1]), s.texts[2], numberText(day, s.formats[2]),
      s.texts[3]};
  std::string text = parts[0];
  for (size_t i = 1; i < std::size(parts); ++i) text += ' ' + parts[i];
  return text;
}

}  // namespace sheetkit
