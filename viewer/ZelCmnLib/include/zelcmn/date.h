#pragma once
// Date texts of Date annotations: a date formatted by a date style (a text
// in which YYYY, YY, MM and DD stand for the parts of the date) and read
// back from such a text.
#include <plat/export.h>

#include <cstdint>

struct ZelDate {
  int32_t year;  // four digits
  int32_t month;  // 1-12
  int32_t day;    // 1-31
  int32_t hour;
  int32_t minute;
  int32_t second;
};

// Results of the formatting.
inline constexpr int32_t ZEL_DATE_OK = 0;
inline constexpr int32_t ZEL_DATE_NO_ROOM = 1;   // a buffer size below 1: nothing written
inline constexpr int32_t ZEL_DATE_INVALID = 2;   // the record is no valid date: an empty text
inline constexpr int32_t ZEL_DATE_CUT = 3;       // cut to size - 1 bytes (at a character boundary) and terminated

NV_ENTRY int32_t ZelDateGetText(char* out, int32_t size, const char* style, const ZelDate* date);
// The same with the local date and time of now.
NV_ENTRY int32_t ZelDateGetTextNow(char* out, int32_t size, const char* style);
// Year, month and day from the numbers of a text, separated by '/', in the
// order of the style's letter groups (Y, M, D in either case); the time is
// 0 and a year of 100 or less has 2000 added.  At most 11 numbers are
// read; numbers after the eleventh are ignored.  Always 0.
NV_ENTRY int32_t ZelDateGetDateByText(ZelDate* date, const char* text, const char* style);
