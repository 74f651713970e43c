#include <plat/odbc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xls_writer.h"

namespace plat::odbc {

namespace {

constexpr const char* kTextPrefix = "[Norvalent][ODBC Text Driver] ";
constexpr const char* kExcelPrefix = "[Norvalent][ODBC Excel Driver] ";
constexpr const char* kManagerPrefix = "[Norvalent][ODBC Driver Manager] ";

std::string odbcUpper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string odbcTrim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool truthy(const std::optional<std::string>& v) {
  if (!v) return false;
  std::string u = odbcUpper(odbcTrim(*v));
  return u == "1" || u == "TRUE" || u == "YES";
}

// One line of a CSV file and its end: "\r\n", "\n", or "" when the file
// ends without one.
struct CsvLine {
  std::string text;
  std::string_view end;
};

bool nextCsvLine(std::istream& in, CsvLine& line) {
  if (!std::getline(in, line.text)) return false;
  line.end = in.eof() ? "" : "\n";
  if (!line.text.empty() && line.text.back() == '\r') {
    line.text.pop_back();
    // A file that ends between CR and LF lacks nothing of its last row.
    line.end = line.end.empty() ? "\r" : "\r\n";
  }
  return true;
}

// True when `line` holds only blanks from `i` up to a comma or its end: a
// quote there ends its field.
bool endsField(std::string_view line, size_t i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i == line.size() || line[i] == ',';
}

// The fields of a record read so far.
struct CsvRecord {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;     // inside a quoted field
  bool wasQuoted = false;  // the field began with a quote: kept as it stands
  void endField() {
    fields.push_back(wasQuoted ? std::move(field) : odbcTrim(field));
    field.clear();
    wasQuoted = false;
  }
};

// Reads one line into `r`: commas separate, a field may be enclosed in
// double quotes, and inside them "" stands for one quote.  A quote inside
// that is neither doubled nor followed by the field's end is a quote of the
// text.  A quoted field open at the line's end stays open for the next line.
void readCsvLine(std::string_view line, CsvRecord& r) {
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (r.quoted) {
      if (c != '"') {
        r.field += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        r.field += '"';
        ++i;
      } else if (endsField(line, i + 1)) {
        r.quoted = false;
      } else {
        r.field += '"';
      }
    } else if (c == '"' && odbcTrim(r.field).empty()) {
      r.field.clear();
      r.quoted = r.wasQuoted = true;
    } else if (c == ',') {
      r.endField();
    } else {
      r.field += c;
    }
  }
}

// Reads a line as journals were exported before quotes inside a quoted
// field were doubled: a quoted field runs to the first quote that ends it
// (blanks and a comma, or the line's end, after it) and every quote before
// that one is text.  False when a quoted field does not end on the line.
bool readUnescapedLine(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  for (size_t i = 0;; ++i) {
    size_t at = i;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at < line.size() && line[at] == '"') {
      size_t close = at + 1;
      while (close < line.size() && !(line[close] == '"' && endsField(line, close + 1))) ++close;
      if (close >= line.size()) return false;
      fields.emplace_back(line.substr(at + 1, close - at - 1));
      i = line.find(',', close + 1);
    } else {
      i = line.find(',', i);
      fields.push_back(odbcTrim(line.substr(at, i == std::string_view::npos ? std::string_view::npos : i - at)));
    }
    if (i == std::string_view::npos) return true;
  }
}

// Reads the record that begins with `line`, taking further lines of `in`
// for a quoted field that spans them.  `columns` is the table's column
// count (0 while reading the names).  A line that the usual reading does not
// give as `columns` fields, but that reads as them the way older journal
// exports wrote their quotes, is read that way.  `cut` is set for a record
// that the file's end cut short: it ends inside quotes, or its last line
// lacks a line end and it gives fewer fields than the table has columns.
std::vector<std::string> readCsvRecord(CsvLine& line, std::istream& in, size_t columns, bool& cut) {
  cut = false;
  CsvRecord r;
  readCsvLine(line.text, r);
  if (columns && (r.quoted || r.fields.size() + 1 != columns)) {
    std::vector<std::string> old;
    if (readUnescapedLine(line.text, old) && old.size() == columns) return old;
  }
  while (r.quoted) {
    const std::string end(line.end);
    if (end.empty() || !nextCsvLine(in, line)) {
      cut = true;
      break;
    }
    r.field += end;
    readCsvLine(line.text, r);
  }
  r.endField();
  if (columns && line.end.empty() && r.fields.size() < columns) cut = true;
  return std::move(r.fields);
}

bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// True when `name` stands in `text` as a whole name: neither the character
// before nor the one after continues a name.  Quotes, backquotes and
// brackets around it are no name characters.
bool namesWord(std::string_view text, std::string_view name) {
  auto continuesName = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '#' || c == '$' || u >= 0x80;
  };
  if (name.empty()) return false;
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    size_t end = at + name.size();
    if ((at == 0 || !continuesName(text[at - 1])) && (end == text.size() || !continuesName(text[end]))) return true;
  }
  return false;
}

std::string backquoted(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    out += c;
    if (c == '`') out += '`';
  }
  return out + "`";
}

}  // namespace

bool installedDrivers(char* buffer, size_t size, size_t* used) {
  size_t at = 0;
  bool whole = true;
  for (const char* name : {kTextDriverName, kExcelDriverName}) {
    size_t n = std::strlen(name) + 1;
    if (at + n + 1 > size) {
      whole = false;
      break;
    }
    std::memcpy(buffer + at, name, n);
    at += n;
  }
  if (size > at) buffer[at++] = 0;
  if (used) *used = at;
  return whole && size > 0;
}

std::vector<std::string> driverNames() { return {kTextDriverName, kExcelDriverName}; }

bool parseConnectionString(std::string_view text, Attributes& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ';' || std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) return false;
    std::string key = odbcUpper(odbcTrim(text.substr(i, eq - i)));
    if (key.empty()) return false;
    i = eq + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string value;
    if (i < text.size() && (text[i] == '{' || text[i] == '"' || text[i] == '\'')) {
      char close = text[i] == '{' ? '}' : text[i];
      size_t end = text.find(close, i + 1);
      if (end == std::string_view::npos) return false;
      value = std::string(text.substr(i + 1, end - i - 1));
      i = end + 1;
      while (i < text.size() && text[i] != ';') {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
        ++i;
      }
    } else {
      size_t end = text.find(';', i);
      if (end == std::string_view::npos) end = text.size();
      value = odbcTrim(text.substr(i, end - i));
      i = end;
    }
    out.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

std::optional<std::string> attribute(const Attributes& attrs, std::string_view key) {
  std::string k = odbcUpper(std::string(key));
  for (const auto& [name, value] : attrs)
    if (name == k) return value;
  return std::nullopt;
}

std::optional<Time> parseTime(std::string_view text) {
  std::string s = odbcTrim(text);
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    size_t start = i;
    long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 6) v = v * 10 + (s[i++] - '0');
    if (i == start) return std::nullopt;
    parts[count++] = int(v);
    if (i == s.size()) break;
    if (s[i] != ':') return std::nullopt;
    ++i;
  }
  if (i != s.size() || count < 2 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return Time{parts[0], parts[1], parts[2]};
}

// ---- Connection ------------------------------------------------------------

struct Connection::Impl {
  enum class Kind { Text, Excel } kind = Kind::Text;
  db::Database db;
  bool readOnly = false;
  bool namesRow = true;
  std::string workbook;   // Excel: the file written on close
  std::vector<std::string> created;  // Excel: tables in order of creation
  // Text: the folder's files not read yet, by table name.  A file is read
  // when a statement first names its table, so that files beside the
  // journals (large, or no table at all) cost nothing and fail nothing.
  struct UnreadFile {
    std::string table;
    std::string upper;          // the table name upper-cased
    std::string upperInQuotes;  // and with its backquotes doubled, as inside `...`
    std::filesystem::path path;
  };
  std::vector<UnreadFile> unread;
  // Text: the last rows of the files read that lack their line end.
  std::vector<CutRow> cutRows;

  const char* prefix() const { return kind == Kind::Text ? kTextPrefix : kExcelPrefix; }

  std::string engineError() const { return std::string(prefix()) + db.lastError().text; }

  // Loads one CSV file as a table of texts.
  bool loadTable(const std::filesystem::path& file, const std::string& table, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      error = std::string(prefix()) + "Cannot open the file " + file.string();
      return false;
    }
    CsvLine line;
    std::vector<std::string> columns;
    bool cut = false;
    while (nextCsvLine(in, line)) {
      if (odbcTrim(line.text).empty()) continue;
      columns = readCsvRecord(line, in, 0, cut);
      break;
    }
    if (columns.empty()) columns.push_back("F1");
    std::string create = "CREATE TABLE " + backquoted(table) + " (";
    for (size_t c = 0; c < columns.size(); ++c) {
      std::string name = columns[c].empty() || hasControl(columns[c]) ? "F" + std::to_string(c + 1) : columns[c];
      // A name given twice gets the position's name.
      for (size_t p = 0; p < c; ++p)
        if (odbcUpper(columns[p]) == odbcUpper(name)) name = "F" + std::to_string(c + 1);
      columns[c] = name;
      create += (c ? ", " : "") + backquoted(name) + " TEXT";
    }
    create += ")";
    if (db.execute(create) != db::Result::Ok) {
      error = engineError();
      return false;
    }
    std::string insert = "INSERT INTO " + backquoted(table) + " VALUES (";
    for (size_t c = 0; c < columns.size(); ++c) insert += c ? ",?" : "?";
    insert += ")";
    while (nextCsvLine(in, line)) {
      if (odbcTrim(line.text).empty()) continue;
      auto fields = readCsvRecord(line, in, columns.size(), cut);
      if (cut) {
        // The file ends inside this row: it is no row of blanks, and the
        // caller learns that it was left out.
        cutRows.push_back({file.filename().string(), true});
        break;
      }
      // A last row with all its fields but no line end may still have lost
      // the end of its last field: it is read, and the caller learns of it.
      if (line.end.empty()) cutRows.push_back({file.filename().string(), false});
      db::Params params(columns.size());
      for (size_t c = 0; c < columns.size() && c < fields.size(); ++c)
        if (!fields[c].empty()) params[c] = fields[c];
      if (db.execute(insert, params) != db::Result::Ok) {
        error = engineError();
        return false;
      }
    }
    return true;
  }

  bool openText(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      error = std::string(kTextPrefix) + "'" + folder + "' is not a valid path.  Make sure that the path name is "
              "spelled correctly and that you are connected to the server on which the file resides.";
      return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::error_code fe;
      if (!entry.is_regular_file(fe)) continue;
      std::string name = entry.path().filename().string();
      size_t dot = name.rfind('.');
      if (dot == std::string::npos || hasControl(name)) continue;
      std::string ext = odbcUpper(name.substr(dot + 1));
      if (ext != "CSV" && ext != "TXT" && ext != "TAB" && ext != "ASC") continue;
      std::string table = name.substr(0, dot) + "#" + name.substr(dot + 1);
      std::string inQuotes = backquoted(table);
      unread.push_back({table, odbcUpper(table), odbcUpper(inQuotes.substr(1, inQuotes.size() - 2)), entry.path()});
    }
    return true;
  }

  // Reads the files whose tables `sql` may name: those whose name, as it
  // stands or as inside backquotes, is in it in any case as a whole word,
  // not as part of a longer name (a file read needlessly costs only time).
  // A file that fails is dropped again and stays unread.
  bool loadNamed(std::string_view sql, std::string& error) {
    if (unread.empty()) return true;
    const std::string upper = odbcUpper(std::string(sql));
    for (auto it = unread.begin(); it != unread.end();) {
      if (!namesWord(upper, it->upper) && (it->upperInQuotes == it->upper || !namesWord(upper, it->upperInQuotes))) {
        ++it;
        continue;
      }
      if (!loadTable(it->path, it->table, error)) {
        db.execute("DROP TABLE IF EXISTS " + backquoted(it->table));
        return false;
      }
      it = unread.erase(it);
    }
    return true;
  }

  // Excel: false when a created table holds more rows than its worksheet
  // can, so that a job learns it at the row that is one too many and not
  // only when the workbook is written.  Only an INSERT grows a table, and
  // the rowid it gave last bounds the rows it can have made: below the
  // limit nothing is looked at.  Past it, the largest rowid of each table
  // bounds its count and costs one step down the table's tree.
  bool tablesFit() {
    const size_t most = detail::kMaxSheetRows - (namesRow ? 1 : 0);
    if (db.lastInsertId() <= int64_t(most)) return true;
    for (const auto& table : created) {
      db::Value last;
      if (db.scalar("SELECT MAX(rowid) FROM " + backquoted(table), {}, last) != db::Result::Ok ||
          last.isNull() || size_t(last.asInteger()) <= most)
        continue;
      db::Value count;
      if (db.scalar("SELECT COUNT(*) FROM " + backquoted(table), {}, count) == db::Result::Ok &&
          size_t(count.asInteger()) > most)
        return false;
    }
    return true;
  }

  bool writeOut(std::string& error) {
    std::vector<detail::Sheet> sheets;
    for (const auto& table : created) {
      detail::Sheet sheet;
      sheet.name = table;
      if (namesRow) {
        std::vector<db::Value> header;
        db.forEach("SELECT name FROM pragma_table_info(?)", {table}, [&](const std::vector<db::Value>& row) {
          header.emplace_back(row[0].asText());
          return true;
        });
        sheet.rows.push_back(std::move(header));
      }
      auto r = db.forEach("SELECT * FROM " + backquoted(table) + " ORDER BY rowid", {},
                          [&](const std::vector<db::Value>& row) {
                            sheet.rows.push_back(row);
                            return true;
                          });
      if (r != db::Result::Ok) {
        error = engineError();
        return false;
      }
      sheets.push_back(std::move(sheet));
    }
    if (!detail::writeWorkbook(workbook, sheets, error)) {
      error = kExcelPrefix + error;
      return false;
    }
    return true;
  }
};

Connection::Connection() = default;
Connection::~Connection() {
  if (impl_) close();
}

bool Connection::isOpen() const { return impl_ != nullptr; }

std::vector<CutRow> Connection::cutRows() const { return impl_ ? impl_->cutRows : std::vector<CutRow>(); }

bool Connection::open(std::string_view connectionString, unsigned options) {
  error_.clear();
  if (impl_) {
    error_ = std::string(kManagerPrefix) + "Connection is already open";
    return false;
  }
  Attributes attrs;
  if (!parseConnectionString(connectionString, attrs)) {
    error_ = std::string(kManagerPrefix) + "Invalid connection string attribute";
    return false;
  }
  auto driver = attribute(attrs, "DRIVER");
  auto impl = std::make_unique<Impl>();
  if (driver && *driver == kTextDriverName) {
    impl->kind = Impl::Kind::Text;
  } else if (driver && *driver == kExcelDriverName) {
    impl->kind = Impl::Kind::Excel;
  } else {
    error_ = std::string(kManagerPrefix) + "Data source name not found and no default driver specified";
    return false;
  }
  auto dbq = attribute(attrs, "DBQ");
  if (!dbq || dbq->empty()) {
    error_ = std::string(impl->prefix()) + "No database (DBQ) was named";
    return false;
  }
  if (db::Database::openMemory(impl->db) != db::Result::Ok) {
    error_ = std::string(impl->prefix()) + "Cannot open the working database";
    return false;
  }
  if (impl->kind == Impl::Kind::Text) {
    // The text driver changes no file: its connections are read only.
    impl->readOnly = true;
    if (!impl->openText(*dbq, error_)) return false;
  } else {
    auto readOnlyAttr = attribute(attrs, "READONLY");
    impl->readOnly = (options & ReadOnly) || (readOnlyAttr && truthy(readOnlyAttr));
    auto names = attribute(attrs, "FIRSTROWHASNAMES");
    impl->namesRow = !names || truthy(names);
    auto create = attribute(attrs, "CREATE_DB");
    std::error_code ec;
    if (create && !create->empty()) {
      impl->workbook = *create;
    } else if (std::filesystem::exists(*dbq, ec)) {
      // Existing workbooks are not read: only new ones are written.
      error_ = std::string(kExcelPrefix) + "Cannot open the existing workbook '" + *dbq +
               "': this driver only creates workbooks";
      return false;
    } else {
      error_ = std::string(kExcelPrefix) + "'" + *dbq + "' is not a valid path or file name";
      return false;
    }
    if (impl->readOnly) {
      error_ = std::string(kExcelPrefix) + "Cannot create a workbook through a read-only connection";
      return false;
    }
  }
  impl_ = std::move(impl);
  return true;
}

bool Connection::execute(std::string_view sql, const db::Params& params) {
  error_.clear();
  if (!impl_) {
    error_ = std::string(kManagerPrefix) + "Connection not open";
    return false;
  }
  // Only CREATE TABLE and INSERT change anything a driver keeps.
  std::string head = odbcUpper(odbcTrim(sql.substr(0, std::min<size_t>(sql.size(), 64))));
  bool isSelect = head.rfind("SELECT", 0) == 0;
  if (!isSelect && impl_->readOnly) {
    error_ = std::string(impl_->prefix()) + "Cannot update.  Database or object is read-only.";
    return false;
  }
  if (!impl_->loadNamed(sql, error_)) return false;
  bool isCreate = head.rfind("CREATE", 0) == 0;
  std::vector<std::string> before;
  if (isCreate) {
    impl_->db.forEach("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", {},
                      [&](const std::vector<db::Value>& r) {
                        before.push_back(r[0].asText());
                        return true;
                      });
  }
  int64_t changed = 0;
  if (impl_->db.execute(sql, params, &changed) != db::Result::Ok) {
    error_ = impl_->engineError();
    return false;
  }
  if (isCreate) {
    impl_->db.forEach("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", {},
                      [&](const std::vector<db::Value>& r) {
                        std::string name = r[0].asText();
                        if (std::find(before.begin(), before.end(), name) == before.end())
                          impl_->created.push_back(name);
                        return true;
                      });
  } else if (impl_->kind == Impl::Kind::Excel && !isSelect && changed > 0 && !impl_->tablesFit()) {
    error_ = std::string(kExcelPrefix) + detail::kTooManyRows;
    return false;
  }
  return true;
}

bool Connection::query(std::string_view sql, Recordset& out) {
  error_.clear();
  out = Recordset();
  if (!impl_) {
    error_ = std::string(kManagerPrefix) + "Connection not open";
    return false;
  }
  out.driver_ = impl_->prefix();
  if (!impl_->loadNamed(sql, error_)) return false;
  // The query runs once; its rows are all the copy there is.
  auto r = impl_->db.forEach(
      sql, {},
      [&](const std::vector<db::Value>& row) {
        out.rows_.push_back(row);
        return true;
      },
      &out.names_);
  if (r != db::Result::Ok) {
    out = Recordset();
    error_ = impl_->engineError();
    return false;
  }
  return true;
}

bool Connection::close() {
  if (!impl_) return true;
  std::unique_ptr<Impl> impl = std::move(impl_);
  bool ok = true;
  if (impl->kind == Impl::Kind::Excel && !impl->readOnly) ok = impl->writeOut(error_);
  impl->db.close();
  return ok;
}

void Connection::discard() {
  if (!impl_) return;
  impl_->db.close();
  impl_.reset();
}

// ---- Recordset -------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::eof() const { return at_ >= rows_.size(); }
void Recordset::moveNext() {
  if (at_ < rows_.size()) ++at_;
}
size_t Recordset::fieldCount() const { return names_.size(); }
const std::string& Recordset::fieldName(size_t i) const {
  static const std::string none;
  return i < names_.size() ? names_[i] : none;
}

std::string Recordset::text(size_t i) const {
  if (eof() || i >= rows_[at_].size()) return {};
  return rows_[at_][i].asText();
}

bool Recordset::number(size_t i, std::optional<double>& out) {
  out.reset();
  if (eof() || i >= rows_[at_].size()) {
    error_ = driver_ + "No current record";
    return false;
  }
  const db::Value& v = rows_[at_][i];
  if (v.isInteger() || v.isReal()) {
    out = v.asReal();
    return true;
  }
  std::string s = odbcTrim(v.asText());
  if (s.empty()) return true;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) {
    error_ = driver_ + "Invalid character value for cast specification (column " + std::to_string(i + 1) + ")";
    return false;
  }
  out = d;
  return true;
}

bool Recordset::time(size_t i, std::optional<Time>& out) {
  out.reset();
  if (eof() || i >= rows_[at_].size()) {
    error_ = driver_ + "No current record";
    return false;
  }
  std::string s = odbcTrim(rows_[at_][i].asText());
  if (s.empty()) return true;
  out = parseTime(s);
  if (!out) {
    error_ = driver_ + "Invalid time value (column " + std::to_string(i + 1) + ")";
    return false;
  }
  return true;
}

}  // namespace plat::odbc
