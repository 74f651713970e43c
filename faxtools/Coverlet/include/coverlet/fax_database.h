#pragma once
// What the cover-sheet code reads of the fax database: the parts of a date
// format, which a sheet carries for readers without the database, and the
// user's own phone-book entry, which fills the sender's record.
#include <coverlet/cover_sheet.h>
#include <coverlet/field_record.h>

#include <optional>
#include <string>
#include <vector>

#include <plat/db.h>

namespace coverlet {

// The fixed texts st1 .. st4 (empty for Null), the patterns fmt1 .. fmt3 and
// the era start sdate as "year/month/day" without padding, of the row of
// mstDate with this dateno.  Eight empty parts when there is no such row,
// its patterns are not all there (Null), or the table cannot be read: the
// sheet stays readable for the designer.
DateParts dateFormatParts(plat::db::Database& db, int32_t dateNo);
DateParts dateFormatParts(const std::string& databasePath, int32_t dateNo);

// A date format as the format choice lists it: its number and its text.
struct ListedDateFormat {
  int16_t dateNo = 0;
  std::string text;
};

// The formats of mstDate for every country (countrycode 0) and for
// `countryCode`, in the order the table gives them: a format from 20 on as
// st1 fmt1 st2 fmt2 st3 fmt3 st4, an era group (numbers below 20) only by
// its first member (1, 11) with st1 in angle brackets; each column trimmed.
// Empty when the database cannot be read.
std::vector<ListedDateFormat> listedDateFormats(plat::db::Database& db, int16_t countryCode);
std::vector<ListedDateFormat> listedDateFormats(const std::string& databasePath, int16_t countryCode);

// Gives every date frame of the sheet the parts of its format.
void refreshDateParts(CoverSheet& sheet, plat::db::Database& db);

// The user's own entry: the datPhonebook row with tourokuid 0.  Nothing when
// the database or the row cannot be read.
std::optional<PhonebookParticulars> ownEntry(plat::db::Database& db);

}  // namespace coverlet
