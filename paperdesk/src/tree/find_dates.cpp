/*
 * Turns the DateFormat setting into a field order that parsing, printing and the picker picture
 * all share, so a date printed with a setting reads back under the same one. Each of them goes
 * through dateFieldOrder and so gets the same month-day-year fallback. Day ranges are computed by
 * converting to a serial day number and back, month ranges directly on year and month. Nothing is
 * stored between calls.
 */
#include "find_dates.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace paperdesk::find {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day falls at the end of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
DocumentDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections keep a leap day in its own year: day 1460 gives (1460 - 1) / 365 = 3, where
  // plain division would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {uint16_t(y), uint16_t(m), uint16_t(d), 0, 0, 0, 0};
}

}  // namespace

std::array<char, 3> dateFieldOrder(std::string_view dateFormat) {
  std::array<char, 3> order{};
  size_t n = 0;
  for (char c : dateFormat) {
    if (c == '/') continue;
    // The n == 3 test comes before the write below and keeps it inside the array.
    if ((c != 'Y' && c != 'M' && c != 'D') || n == 3 || std::find(order.begin(), order.begin() + n, c) != order.begin() + n)
      return {'M', 'D', 'Y'};
    order[n++] = c;
  }
  if (n != 3) return {'M', 'D', 'Y'};
  return order;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool ParseDateText(std::string_view text, std::string_view dateFormat, DocumentDate& out) {
  const std::array<char, 3> order = dateFieldOrder(dateFormat);
  uint32_t field[3] = {};
  bool read[3] = {};
  size_t at = 0;
  for (size_t f = 0; f < order.size() && at < text.size(); ++f) {
    size_t start = at;
    uint64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // The cap stops long digit runs from overflowing, yet stays above 9999 so that such a year
      // is still refused.
      value = std::min<uint64_t>(value * 10 + uint64_t(text[at] - '0'), 100000);
      ++at;
    }
    if (at > start) {
      field[f] = uint32_t(value);
      read[f] = true;
    }
    while (at < text.size() && text[at] == '/') ++at;
    if (at < text.size() && (text[at] < '0' || text[at] > '9')) return false;
  }
  // An empty field, as in "3//2024", leaves a later one unread and ends here.
  if (!read[0] || !read[1] || !read[2]) return false;
  uint32_t year = 0, month = 0, day = 0;
  for (size_t f = 0; f < 3; ++f) (order[f] == 'Y' ? year : order[f] == 'M' ? month : day) = field[f];
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      int(day) > daysInMonth(int(year), int(month)))
    return false;
  out = {uint16_t(year), uint16_t(month), uint16_t(day), 0, 0, 0, 0};
  return true;
}

std::string dateText(const DocumentDate& date, std::string_view dateFormat) {
  std::string out;
  for (char c : dateFieldOrder(dateFormat)) {
    char part[8];
    if (c == 'Y') std::snprintf(part, sizeof part, "%04u", unsigned(date.year));
    else std::snprintf(part, sizeof part, "%02u", unsigned(c == 'M' ? date.month : date.day));
    out += (out.empty() ? "" : "/") + std::string(part);
  }
  return out;
}

std::string pickerPicture(std::string_view dateFormat) {
  std::string out;
  for (char c : dateFieldOrder(dateFormat)) {
    out += out.empty() ? "" : "'/'";
    out += c == 'Y' ? "yyyy" : c == 'M' ? "MM" : "dd";
  }
  return out;
}

DocumentDate monthsBefore(const DocumentDate& today, int n) {
  int year = today.year - n / 12;
  const int c = n % 12;
  int month = today.month;
  // A remainder equal to the month must also cross into the previous year, as there is no month 0:
  // March less 3 gives 3 + 12 - 3 = 12, December.
  if (c < month) {
    month -= c;
  } else {
    year -= 1;
    month += 12 - c;
  }
  // 31 March 2024 less one month becomes 29 February.
  const int day = std::min<int>(today.day, daysInMonth(year, month));
  return {uint16_t(year), uint16_t(month), uint16_t(day), 0, 0, 0, 0};
}

DocumentDate daysBefore(const DocumentDate& today, int n) {
  return civilFromDays(daysFromCivil(today.year, today.month, today.day) - n);
}

}  // namespace paperdesk::find
