#pragma once
// Journal fields as the lists show them: status and result texts by label
// key, the broadcast id, the entry time in the order of the country and in
// the pattern of "DateFormat", and fax numbers with their PIN masked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace logbook {

class Labels;

// The text of key "Status<n>": "LOSS" when the file lacks it.
std::string statusText(const Labels& labels, int64_t status);
// The text of key "ErrCode<code>", or the code itself when the file lacks it.
std::string errCodeText(const Labels& labels, std::string_view code);
// The result of a job waiting for its next try, by the key "RetryWaiting"
// with %1 the reason (the failed try's result text, its leading "Failed: "
// left out), %2 the tries that did not go and %3 the next try's time.
std::string retryText(const Labels& labels, std::string_view reason, std::string_view tries, std::string_view nextTry);
// "" for "0", else the id unchanged.
std::string bcIdText(std::string_view id);

// EntryTimeForLocale: country code 81 keeps "yy/mm/dd hh:mm:ss"; any other
// makes it "mm/dd/yy hh:mm:ss".
std::string entryTimeForLocale(std::string_view entryTime, int countryCode);

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};
// The year of a two-digit year: the one of the hundred years that end 20
// years after `currentYear`, so that the journal's two-digit years keep
// their century as the years go by (in 2030, 30 is 2030 and 29 is 2029).
int fullYear(int twoDigitYear, int currentYear);
// The local clock's year.
int currentYear();

// A date and time of the text "a/b/c h:m:s" (the time may be left out),
// read year first (`yearFirst`) or month first; a two-digit year as
// `fullYear` of `thisYear`.  Nothing for a text that is no valid date and
// time.
std::optional<DateTime> parseDateTime(std::string_view text, bool yearFirst, int thisYear = currentYear());

// The date in a pattern: "yyyy" four-digit year, "yy" two-digit year,
// "MM"/"M" month, "dd"/"d" day, "HH"/"H" hour (0-23), "mm"/"m" minute,
// "ss"/"s" second, "w" day of the week (1 Sunday to 7 Saturday), "ww" week
// of the year (weeks start on Sunday, week 1 holds 1 January); text in
// single quotes and every other character as it stands.
std::string formatDateTime(const DateTime& t, std::string_view pattern);

// The entry time as the list shows it: reordered for the country, read in
// that order and written in the pattern; a text that is no date stays as
// stored.
std::string entryTimeText(std::string_view entryTime, int countryCode, std::string_view pattern);

// MaskPinCode: "P" starts and "N" ends the masking (neither is copied);
// each character in between becomes one "*".
std::string maskPinCode(std::string_view text);

}  // namespace logbook
