// The preview rendering's small operations: dates of date frames, comment
// files and black-and-white pictures.
#include <coverlet/preview_helpers.h>

#include <cstdio>
#include <plat/file.h>
#include <plat/profile.h>
#include <plat/text.h>

namespace coverlet {

namespace {

namespace chr = std::chrono;

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The remainder keeps the result at two digits: 7 gives "07", 2026 gives "26".
std::string twoDigits(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u", v % 100);
  return buf;
}

// Pattern words, longest first.
constexpr std::string_view kDateWords[] = {"yyyy", "mmmm", "dddd", "mmm", "ddd", "yy", "mm",
                                           "dd",   "ww",   "y",    "m",   "d",   "w",  "q"};

// Expects a valid date, since month and weekday index the name tables, and a word from kDateWords:
// whatever matches none of the tests is answered as the week number.
std::string dateWord(chr::year_month_day date, std::string_view word) {
  const int year = static_cast<int>(date.year());
  const unsigned month = static_cast<unsigned>(date.month());
  const unsigned day = static_cast<unsigned>(date.day());
  const chr::sys_days days(date);
  const chr::sys_days newYear(chr::year_month_day(date.year(), chr::January, chr::day(1)));
  const unsigned weekday = chr::weekday(days).c_encoding();  // Sunday 0
  // The + 1 makes 1 January day 1, not day 0.
  const int dayOfYear = static_cast<int>((days - newYear).count()) + 1;
  if (word == "yyyy") return std::to_string(year);
  if (word == "yy") return twoDigits(static_cast<unsigned>(year % 100));
  if (word == "y") return std::to_string(dayOfYear);
  if (word == "mmmm") return kMonthNames[month - 1];
  if (word == "mmm") return std::string(kMonthNames[month - 1], 3);
  if (word == "mm") return twoDigits(month);
  if (word == "m") return std::to_string(month);
  if (word == "dddd") return kDayNames[weekday];
  if (word == "ddd") return std::string(kDayNames[weekday], 3);
  if (word == "dd") return twoDigits(day);
  if (word == "d") return std::to_string(day);
  if (word == "w") return std::to_string(weekday + 1);
  // Integer division groups the months in threes: May gives (5 - 1) / 3 + 1 = 2.
  if (word == "q") return std::to_string((month - 1) / 3 + 1);
  // Weeks start on Sunday; the week of 1 January is the first.
  const unsigned newYearWeekday = chr::weekday(newYear).c_encoding();
  // Adding the weekday of 1 January shifts the count to Sunday starts. In 2026 that day is a
  // Thursday (4), so 3 January gives (2 + 4) / 7 + 1 = 1 and Sunday the 4th gives (3 + 4) / 7 + 1
  // = 2.
  return std::to_string((dayOfYear - 1 + static_cast<int>(newYearWeekday)) / 7 + 1);
}

// Null, text without three numbers and impossible dates such as 2026-02-30 all give no date. Text
// after the day, such as a time, is ignored.
std::optional<chr::year_month_day> storedDate(const plat::db::Value& v) {
  if (v.isNull()) return std::nullopt;
  int y = 0, m = 0, d = 0;
  if (std::sscanf(v.asText().c_str(), "%d-%d-%d", &y, &m, &d) != 3) return std::nullopt;
  chr::year_month_day date{chr::year(y), chr::month(static_cast<unsigned>(m)), chr::day(static_cast<unsigned>(d))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string trimmedColumn(const plat::db::Recordset& rs, const char* column) {
  return std::string(plat::text::trim(rs.text(column)));
}

}  // namespace

// Scans left to right, trying quoted text, then a backslash escape, then a date word, then the
// plain character. Letters meant literally need quoting: an unquoted "day" on 27 December 2026
// becomes "27a361", as d and y are date words.
std::string formatDatePattern(chr::year_month_day date, std::string_view pattern) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '"') {
      size_t close = pattern.find('"', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text; i then passes the end and
      // the loop stops.
      if (close == std::string_view::npos) close = pattern.size();
      out += pattern.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    // A backslash at the very end has nothing to escape and is copied as itself.
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    bool matched = false;
    // The first match wins, so the longest-first order matters: with "m" ahead of "mmmm", December
    // would print as "12121212".
    for (std::string_view word : kDateWords) {
      if (pattern.size() - i >= word.size() && plat::text::iequals(pattern.substr(i, word.size()), word)) {
        out += dateWord(date, word);
        i += word.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += pattern[i++];
  }
  return out;
}

// Each failure is reported as the text "False", so callers must compare the result rather than
// test for emptiness.
std::string formatCoverDate(plat::db::Database& db, chr::year_month_day date, int16_t dateNo) {
  static const std::string kFalse = "False";
  if (!date.ok()) return kFalse;
  plat::db::Recordset rs;
  if (plat::db::Recordset::openQuery(db, "SELECT * FROM mstDate WHERE dateno = ?", {dateNo}, rs) !=
          plat::db::Result::Ok ||
      rs.eof())
    return kFalse;
  const std::optional<chr::year_month_day> start = storedDate(rs.value("sdate"));
  const std::optional<chr::year_month_day> end = storedDate(rs.value("edate"));
  // Both ends of the period belong to it: a date equal to sdate or edate is accepted.
  if (!start || !end || chr::sys_days(*start) > chr::sys_days(date) || chr::sys_days(*end) < chr::sys_days(date))
    return kFalse;

  chr::year_month_day working = date;
  bool shortForm = false;
  if (rs.integer("dateno") <= 20) {
    // Era years: the first calendar year of the period is year 1.
    const int k = static_cast<int>(date.year()) - static_cast<int>(start->year());
    working = chr::year_month_day(chr::year(2000 + (k + 1) % 100), date.month(), date.day());
    if (!working.ok()) return kFalse;  // 29 February in a year without it
    // A one-digit era year shows as one digit ("1", not "01").
    shortForm = k + 1 < 10;
  }
  static const char* const kPatterns[] = {"fmt1", "fmt2", "fmt3"};
  for (const char* column : kPatterns)
    if (rs.isNull(column)) return kFalse;  // no usable format, as a missing row
  std::string parts[3];
  for (int i = 0; i < 3; ++i) parts[i] = formatDatePattern(working, trimmedColumn(rs, kPatterns[i]));
  // Keeps only the second character of the first part, "08" becoming "8", which relies on fmt1
  // yielding just the two-digit year.
  if (shortForm) parts[0] = parts[0].size() >= 2 ? parts[0].substr(1, 1) : std::string();
  // The literal texts are the separators between the parts: their blanks
  // are meant ("December 27, 2026"), as on the sent page.
  const std::string text =
      rs.text("st1") + parts[0] + rs.text("st2") + parts[1] + rs.text("st3") + parts[2] + rs.text("st4");
  // Only the outer ends are trimmed, so an empty st1 or st4 does no harm and inner blanks stay.
  return std::string(plat::text::trim(text));
}

std::string formatCoverDate(const std::string& databasePath, chr::year_month_day date, int16_t dateNo) {
  plat::db::Database db;
  if (plat::db::Database::open(databasePath, db) != plat::db::Result::Ok) return "False";
  return formatCoverDate(db, date, dateNo);
}

// The two empty outcomes differ: a file that cannot be read gives an empty text, while one too
// short to hold two quotes gives no value, which renderSheetBitmap treats as a failure.
std::optional<std::string> readQuotedTextFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(plat::profile::resolveFile(path), bytes) != plat::file::Status::Ok) return std::string();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Every line, whatever its break, followed by CR LF.
  std::string all;
  size_t i = 0;
  while (i < text.size()) {
    size_t brk = text.find_first_of("\r\n", i);
    if (brk == std::string_view::npos) brk = text.size();
    all += text.substr(i, brk - i);
    all += "\r\n";
    i = brk;
    // CR LF is skipped as one break; taken singly, its two characters would add an empty line.
    if (i < text.size()) i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
  }
  // Without the opening quote, the closing quote and its line break.
  if (all.size() < 4) return std::nullopt;
  // Characters are dropped by position, without checking that they are quotes. A file holding "Hi"
  // in quotes becomes six characters with CR LF, and substr(1, 2) leaves Hi.
  return all.substr(1, all.size() - 4);
}

plat::imagekit::Status loadMonochromePicture(const std::string& path, plat::imagekit::Bitmap& out) {
  // The 24 bits asked for here are what the three-byte steps below depend on.
  plat::imagekit::Status st = plat::imagekit::load(path, 1, 24, out);
  if (st != plat::imagekit::Status::Ok) return st;
  for (uint32_t y = 0; y < out.height(); ++y) {
    // The pointer is fetched anew for each row, so padding at a row's end is never taken for
    // pixels.
    uint8_t* p = out.row(y);
    for (uint32_t x = 0; x < out.width(); ++x, p += 3) {
      // Only pure white stays white; even FE FE FE turns black. Afterwards a pixel's three bytes
      // are equal, which lets sheetPicture test just the first.
      const bool white = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
      if (!white) p[0] = p[1] = p[2] = 0;
    }
  }
  return st;
}

}  // namespace coverlet
