// Texts of journal fields.
#include <logbook/journal_text.h>
#include <logbook/settings.h>

#include <cstdio>
#include <ctime>

namespace logbook {

std::string statusText(const Labels& labels, int64_t status) { return labels.get("Status" + std::to_string(status)); }

std::string errCodeText(const Labels& labels, std::string_view code) {
  const std::string text = labels.get("ErrCode" + std::string(code));
  return text == kLoss ? std::string(code) : text;
}

std::string retryText(const Labels& labels, std::string_view reason, std::string_view tries, std::string_view nextTry) {
  constexpr std::string_view kFailed = "Failed: ";
  if (reason.substr(0, kFailed.size()) == kFailed) reason.remove_prefix(kFailed.size());
  std::string text = labels.get("RetryWaiting");
  const std::string_view values[] = {reason, tries, nextTry};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3') {
      out += values[text[i + 1] - '1'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string bcIdText(std::string_view id) { return id == "0" ? std::string() : std::string(id); }

std::string entryTimeForLocale(std::string_view t, int countryCode) {
  if (countryCode == 81) return std::string(t);
  auto at = [&](size_t from, size_t n) { return from < t.size() ? t.substr(from, n) : std::string_view(); };
  std::string out;
  out.append(at(3, 2)).append("/").append(at(6, 2)).append("/").append(at(0, 2)).append(" ").append(at(9, 8));
  return out;
}

namespace {

// Reads an unsigned number of 1 to 4 digits at `i`.
bool number(std::string_view s, size_t& i, int& out, size_t& digits) {
  digits = 0;
  out = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 4) out = out * 10 + (s[i++] - '0'), ++digits;
  return digits > 0;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}
// Day of the week, 0 Sunday.
int weekday(int y, int m, int d) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}
int dayOfYear(int y, int m, int d) {
  int n = d;
  for (int k = 1; k < m; ++k) n += daysIn(y, k);
  return n;
}

}  // namespace

int fullYear(int twoDigitYear, int currentYear) {
  int year = currentYear - currentYear % 100 + twoDigitYear;
  if (year > currentYear + 20) year -= 100;
  else if (year <= currentYear - 80) year += 100;
  return year;
}

int currentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

std::optional<DateTime> parseDateTime(std::string_view s, bool yearFirst, int thisYear) {
  size_t i = 0, digits[3] = {};
  int part[3] = {};
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && (i >= s.size() || s[i++] != '/')) return std::nullopt;
    if (!number(s, i, part[k], digits[k])) return std::nullopt;
  }
  const size_t yearAt = yearFirst ? 0 : 2;
  DateTime t;
  t.year = part[yearAt];
  t.month = yearFirst ? part[1] : part[0];
  t.day = yearFirst ? part[2] : part[1];
  if (digits[yearAt] <= 2) t.year = fullYear(t.year, thisYear);
  if (i < s.size()) {
    if (s[i++] != ' ') return std::nullopt;
    int* hms[3] = {&t.hour, &t.minute, &t.second};
    for (int k = 0; k < 3; ++k) {
      size_t n = 0;
      if (k > 0 && (i >= s.size() || s[i++] != ':')) return std::nullopt;
      if (!number(s, i, *hms[k], n) || n > 2) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month) || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

std::string formatDateTime(const DateTime& t, std::string_view p) {
  std::string out;
  auto put = [&](int v, int width) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*d", width, v);
    out += b;
  };
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    if (c == '\'') {
      const size_t end = p.find('\'', i + 1);
      out.append(p.substr(i + 1, (end == std::string_view::npos ? p.size() : end) - i - 1));
      i = end == std::string_view::npos ? p.size() : end + 1;
      continue;
    }
    const int width = run >= 2 ? 2 : 1;
    switch (c) {
      case 'y':
        if (run >= 4) put(t.year, 4), run = 4;
        else if (run >= 2) put(t.year % 100, 2), run = 2;
        else out += c;
        break;
      case 'M': put(t.month, width), run = width; break;
      case 'd': put(t.day, width), run = width; break;
      case 'H': put(t.hour, width), run = width; break;
      case 'm': put(t.minute, width), run = width; break;
      case 's': put(t.second, width), run = width; break;
      case 'w':
        if (run >= 2) {
          // Week 1 holds 1 January; a week starts on Sunday.
          put((dayOfYear(t.year, t.month, t.day) - 1 + weekday(t.year, 1, 1)) / 7 + 1, 1), run = 2;
        } else {
          put(weekday(t.year, t.month, t.day) + 1, 1);
        }
        break;
      default: out.append(p.substr(i, run));
    }
    i += run;
  }
  return out;
}

std::string entryTimeText(std::string_view entryTime, int countryCode, std::string_view pattern) {
  const std::string local = entryTimeForLocale(entryTime, countryCode);
  const std::optional<DateTime> t = parseDateTime(local, countryCode == 81);
  return t ? formatDateTime(*t, pattern) : std::string(entryTime);
}

std::string maskPinCode(std::string_view text) {
  std::string out;
  bool masking = false;
  for (char c : text) {
    if (c == 'P') masking = true;
    else if (c == 'N') masking = false;
    else if (!masking) out += c;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += '*';  // one for each character
  }
  return out;
}

}  // namespace logbook
