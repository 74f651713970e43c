// The fax database's tables, its shipped rows, numbering and access.
#include <faxtools/fax_database.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>

namespace dispatcher {

namespace db = plat::db;

namespace {

db::Column text(const char* name) { return db::Column::text(name, 255); }
db::Column integer(const char* name) { return db::Column::integer(name); }
db::Column longInt(const char* name) { return db::Column::longInt(name); }

struct FolderRow {
  int32_t id;
  const char* name;
};

// The fixed folders of each phone book: its cover-sheet root, phone-book
// root, index folders (by the first character of a name) and group root.
constexpr FolderRow kLatinFolders[] = {
    {0, "Cover sheets"}, {101, "Phone book"}, {102, "A-C"}, {103, "D-F"}, {104, "G-I"}, {105, "J-L"},
    {106, "M-O"},        {107, "P-S"},        {108, "T-V"}, {109, "W-Z"}, {110, "Other"}, {201, "Groups"}};
constexpr FolderRow kKanaFolders[] = {
    {0, "送付状"},  {101, "電話帳"}, {102, "ア行"}, {103, "カ行"}, {104, "サ行"}, {105, "タ行"},  {106, "ナ行"},
    {107, "ハ行"}, {108, "マ行"},   {109, "ヤ行"}, {110, "ラ行"}, {111, "ワ行"}, {112, "その他"}, {201, "グループ"}};

constexpr const char* kHonorifics[] = {"Mr.", "Ms.", "Mrs.", "Dr.", "様", "殿", "御中", "先生"};

struct DateRow {
  int32_t dateno, countrycode;
  const char *sdate, *edate, *fmt1, *fmt2, *fmt3, *st1, *st2, *st3, *st4;
};
// Era styles (numbers up to 20, counted from the era's first year) for the
// Japanese installation, and calendar styles for every installation.
constexpr DateRow kDateStyles[] = {
    {1, 81, "1989-01-08 00:00:00", "2019-04-30 23:59:59", "yy", "m", "d", "平成", "年", "月", "日"},
    {2, 81, "2019-05-01 00:00:00", "2099-12-31 23:59:59", "yy", "m", "d", "令和", "年", "月", "日"},
    {21, 81, "1900-01-01 00:00:00", "2099-12-31 23:59:59", "yyyy", "m", "d", "", "年", "月", "日"},
    {22, 0, "1900-01-01 00:00:00", "2099-12-31 23:59:59", "yyyy", "mm", "dd", "", "/", "/", ""},
    {23, 1, "1900-01-01 00:00:00", "2099-12-31 23:59:59", "mmmm", "d", "yyyy", "", " ", ", ", ""},
    {24, 1, "1900-01-01 00:00:00", "2099-12-31 23:59:59", "d", "mmmm", "yyyy", "", " ", " ", ""},
};

db::Result fillTemplate(db::Database& d) {
  db::Transaction t(d);
  if (!t.ok()) return t.result();
  auto run = [&](std::string_view sql, const db::Params& params) { return d.execute(sql, params); };
  for (const auto& [country, rows] : {std::pair{1, std::span<const FolderRow>(kLatinFolders)},
                                      std::pair{81, std::span<const FolderRow>(kKanaFolders)}})
    for (const FolderRow& f : rows)
      if (db::Result r = run("INSERT INTO datFolda VALUES (?, ?, ?)", {f.id, f.name, country}); r != db::Result::Ok)
        return r;
  if (db::Result r = run("INSERT INTO datPhonebook VALUES (0, 0, '', '', '', '', '', '', '', '', '', '', '', 0, '', -1)",
                         {});
      r != db::Result::Ok)
    return r;
  for (const char* h : kHonorifics)
    if (db::Result r = run("INSERT INTO mstKeisyou VALUES (?)", {h}); r != db::Result::Ok) return r;
  for (const DateRow& r : kDateStyles)
    if (db::Result res = run("INSERT INTO mstDate VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {r.dateno, r.countrycode, r.sdate, r.edate, r.fmt1, r.fmt2, r.fmt3, r.st1, r.st2, r.st3,
                              r.st4});
        res != db::Result::Ok)
      return res;
  return t.commit();
}

}  // namespace

db::Schema faxDatabaseSchema() {
  return {{
      db::Table{"datFolda",
                {integer("foldaid"), text("foldaname"), integer("countrycode")},
                {db::Index{"PrimaryKey", {"foldaid", "countrycode"}, true}}},
      db::Table{"datPhonebook",
                {integer("foldaid"), longInt("tourokuid"), text("companyname"), text("syozoku"), text("name"),
                 text("kananame"), text("keisyou"), text("yakusyoku"), text("address"), text("gaisentel"),
                 text("naisentel"), text("gaisenfax"), text("naisenfax"), integer("faxcheck"), text("mailaddress"),
                 integer("countryno")},
                {db::Index{"PrimaryKey", {"tourokuid"}, true}}},
      db::Table{"datGroup", {longInt("tourokuid"), integer("foldaid")}, {}},
      db::Table{"datGroupTmp", {longInt("tourokuid"), integer("foldaid")}, {}},
      db::Table{"datCoverlet",
                {integer("coverletno"), text("psfname"), integer("foldaid"), text("syurui")},
                {db::Index{"PrimaryKey", {"coverletno"}, true}}},
      db::Table{"datHyouji",
                {integer("coverletno"), text("hassinck"), text("nameflg"), text("comflg"), text("addflg"),
                 text("syozokuflg"), text("yakuflg"), text("ntelflg"), text("gtelflg"), text("nfaxflg"),
                 text("gfaxflg"), text("mailaddflg"), text("countryflg"), text("keisyouflg")},
                {}},
      db::Table{"mstDate",
                {integer("dateno"), integer("countrycode"), db::Column::dateTime("sdate"),
                 db::Column::dateTime("edate"), text("fmt1"), text("fmt2"), text("fmt3"), text("st1"), text("st2"),
                 text("st3"), text("st4")},
                {}},
      db::Table{"mstKeisyou", {text("keisyou")}, {}},
  }};
}

bool writeFaxDatabaseTemplate(const std::string& path, std::string& why) {
  bool created = false;
  db::Result r = db::Database::create(path, faxDatabaseSchema(), &created);
  if (r != db::Result::Ok || !created) {
    why = r != db::Result::Ok ? db::describe(r) : "the file exists already";
    return false;
  }
  db::Database d;
  r = db::Database::open(path, d);
  if (r == db::Result::Ok) r = fillTemplate(d);
  if (r == db::Result::Ok) r = d.close();
  if (r != db::Result::Ok) {
    why = db::describe(r) + std::string(": ") + d.lastError().text;
    d = db::Database();
    plat::file::remove(path);
    return false;
  }
  return true;
}

std::string quoteSql(std::string_view text) {
  if (plat::text::trim(text).empty()) return {};
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

NumberRange rangeOf(Numbering kind) {
  switch (kind) {
    case Numbering::CoverSheet: return {0, 32767};
    case Numbering::Entry: return {1, 32767};
    case Numbering::Group: return {202, 301};
    case Numbering::SheetFolder: return {1, 99};
  }
  return {0, -1};
}

std::optional<int32_t> lowestFreeNumber(std::span<const int32_t> inUse, NumberRange range) {
  int32_t next = range.first;
  for (int32_t n : inUse) {
    if (n < next) continue;  // below the range, or a repeated number
    if (n > next) break;     // a gap
    ++next;
  }
  if (next > range.last) return std::nullopt;
  return next;
}

std::optional<int32_t> nextNumber(db::Database& d, Numbering kind, int32_t countryCode) {
  const NumberRange range = rangeOf(kind);
  const bool folder = kind == Numbering::Group || kind == Numbering::SheetFolder;
  const char* sql =
      kind == Numbering::CoverSheet
          ? "SELECT coverletno FROM datCoverlet WHERE coverletno BETWEEN ?1 AND ?2 ORDER BY coverletno"
      : kind == Numbering::Entry
          ? "SELECT tourokuid FROM datPhonebook WHERE tourokuid BETWEEN ?1 AND ?2 ORDER BY tourokuid"
          : "SELECT foldaid FROM datFolda WHERE foldaid BETWEEN ?1 AND ?2 AND countrycode = ?3 ORDER BY foldaid";
  const db::Params params = folder ? db::Params{range.first, range.last, countryCode}
                                   : db::Params{range.first, range.last};
  std::vector<int32_t> used;
  if (d.forEach(sql, params, [&](const std::vector<db::Value>& row) {
        used.push_back(static_cast<int32_t>(row[0].asInteger()));
        return true;
      }) != db::Result::Ok)
    return std::nullopt;
  return lowestFreeNumber(used, range);
}

db::Result dropLeftMemberships(db::Database& d, int32_t entryId) {
  return d.execute("DELETE FROM datGroup WHERE tourokuid = ?", {entryId});
}

db::Result insertImportedEntry(db::Database& d, int32_t countryCode, int32_t entryId, const std::string& name,
                               const std::string& number) {
  if (countryCode != 1 && countryCode != 81) return db::Result::InvalidArgument;
  const int16_t folder = indexFolderId(name, countryCode);
  db::Result r = dropLeftMemberships(d, entryId);
  if (r != db::Result::Ok) return r;
  if (countryCode == 1)
    return d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, yakusyoku, address, "
                     "gaisentel, naisentel, gaisenfax, faxcheck, countryno) VALUES (?, ?, '', '', ?, '', '', '', '', ?, 0, 1)",
                     {folder, entryId, name, number});
  return d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, kananame, keisyou, "
                   "yakusyoku, address, gaisentel, naisentel, gaisenfax, faxcheck, countryno) "
                   "VALUES (?, ?, '', '', ?, ?, '', '', '', '', '', ?, 0, 81)",
                   {folder, entryId, name, folder == 112 ? std::string() : name, number});
}

bool ImportedBook::refresh() {
  db::Value version;
  if (db_.scalar("PRAGMA data_version", {}, version) != db::Result::Ok) return false;
  if (known_ && version.asInteger() == version_) return true;
  version_ = version.asInteger();
  return read();
}

bool ImportedBook::read() {
  ++reads_;
  known_ = false;
  numbers_.clear();
  const NumberRange range = rangeOf(Numbering::Entry);
  used_.assign(static_cast<size_t>(range.last) + 1, false);
  lowestFree_ = range.first;
  if (db_.forEach("SELECT tourokuid, gaisenfax FROM datPhonebook", {}, [&](const std::vector<db::Value>& row) {
        const int64_t n = row[0].asInteger();
        if (n >= range.first && n <= range.last) used_[static_cast<size_t>(n)] = true;
        if (!row[1].isNull()) numbers_.insert(form_(row[1].asText()));
        return true;
      }) != db::Result::Ok)
    return false;
  known_ = true;
  return true;
}

std::optional<int32_t> ImportedBook::nextEntryNumber() {
  const int32_t last = rangeOf(Numbering::Entry).last;
  while (lowestFree_ <= last && used_[static_cast<size_t>(lowestFree_)]) ++lowestFree_;
  if (lowestFree_ > last) return std::nullopt;
  return lowestFree_;
}

void ImportedBook::added(int32_t entryId, std::string_view number) {
  if (entryId >= 0 && static_cast<size_t>(entryId) < used_.size()) used_[static_cast<size_t>(entryId)] = true;
  numbers_.insert(form_(number));
}

bool openRecordset(const std::string& databasePath, std::string_view select, const db::Params& params,
                   db::Database& d, db::Recordset& rs) {
  if (!plat::path::exists(databasePath)) return false;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  if (db::Database::open(databasePath, d, options) != db::Result::Ok) return false;
  if (db::Recordset::openQuery(d, select, params, rs) != db::Result::Ok) {
    d.close();
    return false;
  }
  return true;
}

db::Result executeSql(const std::string& databasePath, std::string_view statement, const db::Params& params) {
  db::Database d;
  db::Result r = db::Database::open(databasePath, d);
  if (r != db::Result::Ok) return r;
  r = d.execute(statement, params);
  const db::Result closed = d.close();
  return r != db::Result::Ok ? r : closed;
}

bool coverSheetRegistered(db::Database& d, std::string_view psfName) {
  db::Value v;
  return d.scalar("SELECT COUNT(*) FROM datCoverlet WHERE nvfold(psfname) = nvfold(?)", {psfName}, v) ==
             db::Result::Ok &&
         v.asInteger() > 0;
}

}  // namespace dispatcher
