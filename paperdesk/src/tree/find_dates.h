#pragma once
// The date arithmetic of the Find sheet's Date page: the order of a date's
// fields from the DateFormat setting ("M/D/Y": month, day, year), typed
// dates read in that order, the pictures dates are shown with, and the
// ranges of the past months and past days up to today.
#include <paperdesk/pane_operations.h>

#include <array>
#include <string>
#include <string_view>

namespace paperdesk::find {

// The three fields of a date in the setting's order: 'Y', 'M' or 'D'.  A
// setting that does not name each of them once, with only '/' between
// them, reads as "M/D/Y".
std::array<char, 3> dateFieldOrder(std::string_view dateFormat);

// The date typed in the setting's order, fields separated by '/': false
// for another separator, a character that is not a digit, a missing
// field, a year outside 100 to 9999 or a day the calendar lacks.  The
// time is 00:00:00.
bool ParseDateText(std::string_view text, std::string_view dateFormat, DocumentDate& out);

// Today's date as the edit fields show it (two-digit month and day, four
// digits of year, in the setting's order), and the date pickers' picture.
std::string dateText(const DocumentDate& date, std::string_view dateFormat);
std::string pickerPicture(std::string_view dateFormat);

// The days of a month (February by the Gregorian leap rule).
int daysInMonth(int year, int month);
// `n` months before `today`, the day lowered to the length of that month;
// and `n` days before `today`.  The time is 00:00:00.
DocumentDate monthsBefore(const DocumentDate& today, int n);
DocumentDate daysBefore(const DocumentDate& today, int n);

}  // namespace paperdesk::find
