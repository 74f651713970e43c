#pragma once
// Writes worksheets of texts and numbers as a BIFF8 workbook in an OLE2
// compound file.
#include <plat/db.h>

#include <string>
#include <vector>

namespace plat::odbc::detail {

// The rows a worksheet holds, a names row included, and what a table that
// would need more is told.
inline constexpr size_t kMaxSheetRows = 65536;
inline constexpr const char* kTooManyRows =
    "Too many rows for a worksheet: a worksheet holds at most 65536 rows, the names row included";

struct Sheet {
  std::string name;                           // UTF-8 (or Latin-1) text
  std::vector<std::vector<db::Value>> rows;   // Null cells stay blank
};

// The BIFF8 "Workbook" stream of the sheets.  False with `error` when a
// sheet holds more rows or columns than a worksheet can.
bool buildWorkbookStream(const std::vector<Sheet>& sheets, std::vector<uint8_t>& out, std::string& error);

// Writes the sheets as a workbook file at `path`, replacing it.
bool writeWorkbook(const std::string& path, const std::vector<Sheet>& sheets, std::string& error);

// A text as UTF-16 code units: UTF-8 when it is valid UTF-8, else Latin-1.
std::u16string toUtf16(const std::string& text);

}  // namespace plat::odbc::detail
