// Date texts: the style's tokens become format codes by five passes, and the
// codes are filled from the date; reading takes the numbers between '/'.
#include <plat/export.h>
#include <plat/text.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/date_text.h"

namespace zel::date {
namespace {

// Turns dates into texts by a style such as YYYY/MM/DD and reads them back. Writing checks the
// date, rewrites the style's tokens into % codes with successive replacements and then fills in
// the codes. Reading matches the numbers of the text to the fields of the style by their place
// between slashes, and does not check that the result is a real date. The exports add null
// handling and result codes, and the text of the current time goes through the same path as any
// other date.
void replaceAll(std::string& s, std::string_view token, std::string_view by) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, token.size(), token) == 0) {
      out += by;
      i += token.size();
    } else {
      out += s[i++];
    }
  }
  s = std::move(out);
}

// 2000 is a leap year by the 400 rule, while 1900 is not.
bool leapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDate(const ZelDate& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays below.
  if (d.year < 100 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  int last = kDays[d.month - 1] + (d.month == 2 && leapYear(d.year) ? 1 : 0);
  return d.day <= last && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
         d.second <= 59;
}

}  // namespace

std::optional<std::string> format(std::string_view style, const ZelDate& date) {
  if (!validDate(date)) return std::nullopt;
  std::string codes(style);
  // Percent signs of the style are doubled first, so they come out as themselves and are not
  // mistaken for codes made by the later passes.
  replaceAll(codes, "%", "%%");
  // YYYY must go before YY, or a four-letter year would become two two-digit years.
  replaceAll(codes, "YYYY", "%Y");
  replaceAll(codes, "YY", "%y");
  replaceAll(codes, "MM", "%m");
  replaceAll(codes, "DD", "%d");
  std::string out;
  char part[8];
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != '%' || i + 1 == codes.size()) {
      out += codes[i];
      continue;
    }
    switch (codes[++i]) {
      case 'Y': std::snprintf(part, sizeof part, "%04d", date.year); break;
      case 'y': std::snprintf(part, sizeof part, "%02d", date.year % 100); break;
      case 'm': std::snprintf(part, sizeof part, "%02d", date.month); break;
      case 'd': std::snprintf(part, sizeof part, "%02d", date.day); break;
      default: part[0] = codes[i], part[1] = '\0';  // "%%"
    }
    out += part;
  }
  return out;
}

ZelDate parse(std::string_view text, std::string_view style) {
  constexpr size_t kSlots = 11;
  constexpr uint64_t kKeep = 1000000000;  // numbers are kept below 10^9
  ZelDate d{};
  std::array<uint64_t, kSlots> numbers{};
  size_t slashes = 0;
  for (char c : text) {
    if (c == '/') {
      ++slashes;
    } else if (c >= '0' && c <= '9' && slashes < kSlots) {
      // Only the last ten digits are carried, so a long run of digits cannot overflow. Characters
      // other than digits and slashes are skipped: 2024-03-05 is the single number 20240305.
      numbers[slashes] = (numbers[slashes] * 10 + uint64_t(c - '0')) % (kKeep * 10);
    }
  }
  size_t s = 0, start = 0;
  for (;;) {
    size_t end = style.find('/', start);
    bool last = end == std::string_view::npos;
    std::string_view fieldText = style.substr(start, last ? std::string_view::npos : end - start);
    // A field before the last one counts only if the text has a slash after it. With style
    // YYYY/MM/DD the text 2024/03 has one slash, so the year is read while month and day stay 0.
    bool used = last ? s <= slashes : s < slashes;
    if (used && s < kSlots) {
      int years = 0, months = 0, days = 0;
      for (char c : fieldText) {
        years += c == 'Y' || c == 'y';
        months += c == 'M' || c == 'm';
        days += c == 'D' || c == 'd';
      }
      // The number of letters says how many of the last digits are taken: YY turns 2024 into 24.
      // The modulus stops at 10^9, so the result fits an int32_t.
      auto kept = [&](int letters) {
        uint64_t modulus = 1;
        for (int i = 0; i < letters && modulus < kKeep; ++i) modulus *= 10;
        return int32_t(numbers[s] % modulus);
      };
      if (years) d.year = kept(years);
      else if (months) d.month = kept(months);
      else if (days) d.day = kept(days);
    }
    if (last) break;
    start = end + 1;
    ++s;
  }
  // Short years are put in the 2000s, so 24 becomes 2024; a year that was not read is 0 and
  // becomes 2000.
  if (d.year <= 100) d.year += 2000;
  return d;
}

}  // namespace zel::date

NV_ENTRY int32_t ZelDateGetText(char* out, int32_t size, const char* style, const ZelDate* date) {
  return plat::guardedEntry(ZEL_DATE_INVALID, [&]() -> int32_t {
    if (size < 1 || !out) return ZEL_DATE_NO_ROOM;
    out[0] = '\0';
    if (!date) return ZEL_DATE_INVALID;
    std::optional<std::string> text = zel::date::format(style ? style : "", *date);
    if (!text) return ZEL_DATE_INVALID;
    // A copied length shorter than the text means the buffer was too small; the cut text stays in
    // it.
    return plat::text::copyToBuffer(out, size_t(size), *text) == text->size() ? ZEL_DATE_OK : ZEL_DATE_CUT;
  });
}

NV_ENTRY int32_t ZelDateGetTextNow(char* out, int32_t size, const char* style) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  // The C library counts years from 1900 and months from 0.
  ZelDate d{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  return ZelDateGetText(out, size, style, &d);
}

NV_ENTRY int32_t ZelDateGetDateByText(ZelDate* date, const char* text, const char* style) {
  return plat::guardedEntry(int32_t(0), [&] {
    if (date) *date = zel::date::parse(text ? text : "", style ? style : "");
    return 0;
  });
}
