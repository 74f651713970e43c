#pragma once
// A small ODBC driver manager with two drivers of its own, for the tools
// that read and write tables through connection strings.
//
// - The text driver ("DBQ=<folder>") shows every ".csv", ".txt", ".tab"
//   and ".asc" file of a folder as a table named after the file with its
//   last "." replaced by "#" ("journal#csv").  The first line of a file
//   names the columns; every value is a text, and a recordset reads a text
//   of the form "h:m[:s]" as a time.  A file is read when a statement
//   first names its table.  Its connections are read only.  A last row
//   without its line end may have been cut short by the file's end:
//   cutRows() names its file, and the row is left out when it ends inside
//   quotes or gives fewer fields than the table has columns.
// - The Excel driver ("DBQ=<file>.xls", "CREATE_DB=<file>") starts with an
//   empty workbook: the tables created through the connection become the
//   worksheets of a BIFF8 workbook written to the file when the connection
//   closes (with FIRSTROWHASNAMES=1, the first row holds the column names).
//
// Statements run in an in-memory SQLite database.  Every failure keeps a
// driver's error text ("[Norvalent][ODBC Text Driver] ...") for the caller
// to show.
#include <plat/db.h>
#include <plat/export.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::odbc {

inline constexpr const char* kTextDriverName = "Norvalent Text Driver (*.txt; *.csv)";
inline constexpr const char* kExcelDriverName = "Norvalent Excel Driver (*.xls)";

// The installer's list of drivers: the names, each ended by a zero, and an
// empty name at the end, in `buffer` of `size` bytes.  False when the list
// does not fit (the buffer then holds as many whole names as fit, ended).
PLAT_EXPORT bool installedDrivers(char* buffer, size_t size, size_t* used = nullptr);
// The same list as names.
PLAT_EXPORT std::vector<std::string> driverNames();

// The attributes of a connection string ("KEY=value;..."), keys in upper
// case, values with their braces or quotes taken away.  False on a string
// whose braces or quotes are not closed or that holds an attribute without
// "=".
using Attributes = std::vector<std::pair<std::string, std::string>>;
PLAT_EXPORT bool parseConnectionString(std::string_view text, Attributes& out);
PLAT_EXPORT std::optional<std::string> attribute(const Attributes& attrs, std::string_view key);

// A time read from a text "h:m" or "h:m:s".
struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// Reads "h:m" or "h:m:s" (each part one or more digits, minutes and
// seconds below 60), with white space around it allowed.
PLAT_EXPORT std::optional<Time> parseTime(std::string_view text);

class Recordset;

// The last row of a text file that ends without a line end.
struct CutRow {
  std::string file;      // the file's name, as in its folder
  bool leftOut = false;  // ended inside quotes or short of the columns: not read
  bool operator==(const CutRow&) const = default;
};

class PLAT_EXPORT Connection {
 public:
  enum Option : unsigned {
    None = 0,
    ReadOnly = 1,   // the connection makes no change
    NoPrompt = 2,   // the driver shows no dialog of its own (it never does)
  };

  Connection();
  ~Connection();  // closes (and writes the workbook) when still open
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens a connection without a data source name: DRIVER names one of
  // driverNames() (braces optional).  False with errorText() on failure.
  bool open(std::string_view connectionString, unsigned options = None);
  bool isOpen() const;

  // Runs one statement with its ? parameters.
  bool execute(std::string_view sql, const db::Params& params = {});
  // Runs a query and gives its rows, read forward only.
  bool query(std::string_view sql, Recordset& out);

  // Ends the connection; the Excel driver writes its workbook here.
  bool close();
  // Ends the connection without writing anything (after a failed job).
  void discard();

  const std::string& errorText() const { return error_; }
  // Text driver: the files read so far whose last row lacks its line end.
  std::vector<CutRow> cutRows() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// The rows of a query, read forward only by column position.
class PLAT_EXPORT Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;

  bool eof() const;
  void moveNext();
  size_t fieldCount() const;
  const std::string& fieldName(size_t i) const;

  // The field as text (Null reads as "").
  std::string text(size_t i) const;
  // The field as a number: nullopt for Null or an empty text; false with
  // errorText() for a text that is no number.
  bool number(size_t i, std::optional<double>& out);
  // The field as a time: nullopt for Null or an empty text; false with
  // errorText() for a text that is no time.
  bool time(size_t i, std::optional<Time>& out);

  const std::string& errorText() const { return error_; }

 private:
  friend class Connection;
  std::vector<std::string> names_;
  std::vector<std::vector<db::Value>> rows_;
  size_t at_ = 0;
  std::string driver_;
  std::string error_;
};

}  // namespace plat::odbc
