#pragma once
// Small operations of the designer's preview rendering: the cover-sheet
// names by their string numbers, the text of a date frame, the comment text
// of a file, and a picture reduced to black and white.
#include <chrono>
#include <coverlet/cover_sheet.h>
#include <optional>
#include <string>

#include <plat/db.h>
#include <plat/imagekit.h>

namespace coverlet {

// The cover-sheet name under string number 300 + n ("S_SEL" for 102); empty
// for a number that has none.
inline std::string_view handoffString(int16_t n) { return psfName(300 + n); }

// A date in the date-format patterns of the fax database: "yyyy", "yy",
// "mmmm", "mmm", "mm", "m", "dddd", "ddd", "dd", "d", "y" (day of the
// year), "w" (day of the week, Sunday 1), "ww" (week of the year, the week
// of 1 January being the first), "q" (quarter); text in double quotes and a
// character after "\" stand as they are, and so does every other character.
std::string formatDatePattern(std::chrono::year_month_day date, std::string_view pattern);

// The text of date format `dateNo` for `date`: st1, part 1, st2, part 2,
// st3, part 3, st4, where the parts are the date in the patterns fmt1 ..
// fmt3.  Formats up to 20 count years from the start of their period, the
// first year being 1 (and for era years 1 to 10 part 1 keeps only its second
// character).  "False" when the format has no row, the date lies outside the
// period, or the row (a Null pattern) or the date cannot be used.
std::string formatCoverDate(plat::db::Database& db, std::chrono::year_month_day date, int16_t dateNo);
std::string formatCoverDate(const std::string& databasePath, std::chrono::year_month_day date, int16_t dateNo);

// The comment of a comment file: one text in double quotes, maybe over
// several lines, the closing quote followed by a line break.  Gives the text
// between the quotes with CR LF between its lines; empty when the file
// cannot be opened; nothing when it is too short to hold the quotes.
std::optional<std::string> readQuotedTextFile(const std::string& path);

// Loads a picture at 24 bits and makes every pixel that is not pure white
// black.
plat::imagekit::Status loadMonochromePicture(const std::string& path, plat::imagekit::Bitmap& out);

}  // namespace coverlet
