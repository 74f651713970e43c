#pragma once
// Dates and times written by Win32 pictures (GetDateFormat and
// GetTimeFormat): in a date picture d, dd (day), ddd, dddd (short and long
// day name), M, MM (month), MMM, MMMM (short and long month name), y, yy,
// yyyy and yyyyy (year); in a time picture h, hh (12-hour), H, HH
// (24-hour), m, mm, s, ss, t (first letter of the AM/PM text) and tt.
// Text in single quotes is copied as it stands ('' is one quote); every
// other character is copied too.  Names and AM/PM texts come from the
// locale's own (glibc's LC_TIME), the user's unless one is named.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::datetime {

// A local date and time as Win32's SYSTEMTIME carries it; the day of the
// week is worked out from the date.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// `locale` empty: the user's (LC_ALL, LC_TIME, LANG); a locale the system
// lacks gives the C locale's names.
PLAT_EXPORT std::string formatDate(std::string_view picture, const LocalTime& t, const std::string& locale = {});
PLAT_EXPORT std::string formatTime(std::string_view picture, const LocalTime& t, const std::string& locale = {});

// 0 Sunday to 6 Saturday.
PLAT_EXPORT int dayOfWeek(int year, int month, int day);

}  // namespace plat::datetime
