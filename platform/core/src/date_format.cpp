// Win32 date and time pictures over glibc's locale names.
#include <plat/date_format.h>

#include <langinfo.h>
#include <locale.h>

namespace plat::datetime {

namespace {

// The locale's LC_TIME names while the object lives.
class TimeNames {
 public:
  // A locale name the system does not have falls back to "C"; if that fails too, loc_ stays null
  // and item gives empty strings.
  explicit TimeNames(const std::string& name) {
    loc_ = ::newlocale(LC_TIME_MASK, name.c_str(), nullptr);
    if (!loc_) loc_ = ::newlocale(LC_TIME_MASK, "C", nullptr);
  }
  ~TimeNames() {
    if (loc_) ::freelocale(loc_);
  }
  TimeNames(const TimeNames&) = delete;
  TimeNames& operator=(const TimeNames&) = delete;
  std::string item(nl_item i) const { return loc_ ? ::nl_langinfo_l(i, loc_) : ""; }

 private:
  locale_t loc_ = nullptr;
};

// Pads with zeros on the left and never cuts: 7 in 2 digits gives 07, 2024 in 2 digits stays 2024.
// The sign is dropped.
std::string number(int v, size_t digits) {
  std::string s = std::to_string(v < 0 ? -v : v);
  while (s.size() < digits) s.insert(s.begin(), '0');
  return s;
}

// The run of `c` starting at `i`.
size_t runOf(std::string_view p, size_t i) {
  size_t n = 1;
  while (i + n < p.size() && p[i + n] == p[i]) ++n;
  return n;
}

// A quoted literal at `i` (the opening quote) into `out`; the index after it.
size_t literal(std::string_view p, size_t i, std::string& out) {
  ++i;
  while (i < p.size()) {
    if (p[i] == '\'') {
      // A doubled quote inside the literal stands for one quote, so 'o''clock' gives o'clock.
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      return i + 1;
    }
    out += p[i++];
  }
  // Without a closing quote the rest of the picture is literal text.
  return i;
}

// Hands element each run of one character with its length; a run it answers false for is copied as
// it stands, so separators need no case of their own.
template <class Element>
std::string format(std::string_view p, Element element) {
  std::string out;
  for (size_t i = 0; i < p.size();) {
    if (p[i] == '\'') {
      i = literal(p, i, out);
      continue;
    }
    const size_t n = runOf(p, i);
    if (!element(p[i], n, out)) out.append(p.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// 0 is Sunday, matching the order of the names from ABDAY_1 and DAY_1, and also the answer for a
// month outside 1 to 12. For 29 February 2024 the year becomes 2023, and 2023 + 505 - 20 + 5 + 3 +
// 29 = 2545 leaves 4, Thursday.
int dayOfWeek(int year, int month, int day) {
  // Sakamoto's method, Gregorian calendar.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  // January and February count with the year before, so that a leap day falls at the end of its
  // counted year.
  if (month < 3) year -= 1;
  const int w = (year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

std::string formatDate(std::string_view picture, const LocalTime& t, const std::string& locale) {
  const TimeNames names(locale);
  const int weekday = dayOfWeek(t.year, t.month, t.day);
  return format(picture, [&](char c, size_t n, std::string& out) {
    switch (c) {
      case 'd':
        if (n == 1) out += std::to_string(t.day);
        else if (n == 2) out += number(t.day, 2);
        else if (n == 3) out += names.item(nl_item(ABDAY_1 + weekday));
        else out += names.item(nl_item(DAY_1 + weekday));
        return true;
      case 'M':
        // A month out of range writes nothing yet counts as handled, and so never indexes outside
        // the month names.
        if (t.month < 1 || t.month > 12) return true;
        if (n == 1) out += std::to_string(t.month);
        else if (n == 2) out += number(t.month, 2);
        else if (n == 3) out += names.item(nl_item(ABMON_1 + t.month - 1));
        else out += names.item(nl_item(MON_1 + t.month - 1));
        return true;
      case 'y':
        if (n == 1) out += std::to_string(t.year % 100);
        else if (n == 2) out += number(t.year % 100, 2);
        else out += number(t.year, 4);
        return true;
      default: return false;
    }
  });
}

std::string formatTime(std::string_view picture, const LocalTime& t, const std::string& locale) {
  const TimeNames names(locale);
  // Hours 0 and 12 both show as 12, and 13 as 1.
  const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return format(picture, [&](char c, size_t n, std::string& out) {
    switch (c) {
      case 'h': out += n == 1 ? std::to_string(h12) : number(h12, 2); return true;
      case 'H': out += n == 1 ? std::to_string(t.hour) : number(t.hour, 2); return true;
      case 'm': out += n == 1 ? std::to_string(t.minute) : number(t.minute, 2); return true;
      case 's': out += n == 1 ? std::to_string(t.second) : number(t.second, 2); return true;
      case 't': {
        // An empty marker, as some locales have, leaves first at 0 and writes nothing.
        const std::string marker = names.item(t.hour < 12 ? AM_STR : PM_STR);
        // One character: its UTF-8 bytes.
        size_t first = marker.empty() ? 0 : 1;
        while (first < marker.size() && (static_cast<unsigned char>(marker[first]) & 0xC0) == 0x80) ++first;
        out += n == 1 ? marker.substr(0, first) : marker;
        return true;
      }
      default: return false;
    }
  });
}

}  // namespace plat::datetime
