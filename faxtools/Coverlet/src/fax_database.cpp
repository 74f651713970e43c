// Date-format parts and the own entry, read from the fax database.
#include <coverlet/fax_database.h>

#include <cstdio>

#include <plat/text.h>

namespace coverlet {

namespace {

std::optional<std::string> optionalText(const plat::db::Recordset& rs, std::string_view column) {
  if (!rs.hasField(column) || rs.isNull(column)) return std::nullopt;
  return rs.text(column);
}

// "1989-01-08 00:00:00" as "1989/1/8"; empty for anything else.
std::string eraStart(const std::string& stored) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(stored.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return {};
  return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
}

}  // namespace

DateParts dateFormatParts(plat::db::Database& db, int32_t dateNo) {
  DateParts parts;
  plat::db::Recordset rs;
  if (plat::db::Recordset::openQuery(db, "SELECT * FROM mstDate WHERE dateno = ?", {dateNo}, rs) !=
          plat::db::Result::Ok ||
      rs.eof())
    return parts;
  static const char* const kSeparatorColumns[] = {"st1", "st2", "st3", "st4"};
  static const char* const kPatternColumns[] = {"fmt1", "fmt2", "fmt3"};
  // A row without all three patterns is no format: as if there were none.
  for (const char* column : kPatternColumns)
    if (rs.isNull(column)) return parts;
  for (size_t i = 0; i < 4; ++i) parts.separators[i] = rs.text(kSeparatorColumns[i]);
  for (size_t i = 0; i < 3; ++i) parts.patterns[i] = rs.text(kPatternColumns[i]);
  parts.start = eraStart(rs.text("sdate"));
  return parts;
}

DateParts dateFormatParts(const std::string& databasePath, int32_t dateNo) {
  plat::db::Database db;
  if (plat::db::Database::open(databasePath, db) != plat::db::Result::Ok) return {};
  return dateFormatParts(db, dateNo);
}

std::vector<ListedDateFormat> listedDateFormats(plat::db::Database& db, int16_t countryCode) {
  std::vector<ListedDateFormat> out;
  plat::db::Recordset rs;
  if (plat::db::Recordset::openQuery(db, "SELECT * FROM mstDate WHERE countrycode = 0 OR countrycode = ?",
                                     {int32_t(countryCode)}, rs) != plat::db::Result::Ok)
    return out;
  for (; !rs.eof(); rs.moveNext()) {
    if (rs.isNull("dateno")) continue;
    const int64_t n = rs.integer("dateno");
    const bool eraGroup = n < 20;
    if (eraGroup && n % 10 != 1) continue;
    auto column = [&](const char* name) { return std::string(plat::text::trim(rs.text(name))); };
    std::string text = eraGroup ? "<" + column("st1") + ">" : column("st1");
    text += column("fmt1") + column("st2") + column("fmt2") + column("st3") + column("fmt3") + column("st4");
    out.push_back({int16_t(n), std::move(text)});
  }
  return out;
}

std::vector<ListedDateFormat> listedDateFormats(const std::string& databasePath, int16_t countryCode) {
  plat::db::Database db;
  if (plat::db::Database::open(databasePath, db) != plat::db::Result::Ok) return {};
  return listedDateFormats(db, countryCode);
}

void refreshDateParts(CoverSheet& sheet, plat::db::Database& db) {
  for (DateFrame& d : sheet.dates) d.parts = dateFormatParts(db, d.dateNo);
}

std::optional<PhonebookParticulars> ownEntry(plat::db::Database& db) {
  plat::db::Recordset rs;
  if (plat::db::Recordset::openQuery(db, "SELECT * FROM datPhonebook WHERE tourokuid = 0", {}, rs) !=
          plat::db::Result::Ok ||
      rs.eof())
    return std::nullopt;
  PhonebookParticulars p;
  p.name = optionalText(rs, "name");
  p.companyname = optionalText(rs, "companyname");
  p.address = optionalText(rs, "address");
  p.syozoku = optionalText(rs, "syozoku");
  p.yakusyoku = optionalText(rs, "yakusyoku");
  p.naisentel = optionalText(rs, "naisentel");
  p.gaisentel = optionalText(rs, "gaisentel");
  p.naisenfax = optionalText(rs, "naisenfax");
  p.gaisenfax = optionalText(rs, "gaisenfax");
  p.mailaddress = optionalText(rs, "mailaddress");
  p.keisyou = optionalText(rs, "keisyou");
  if (rs.hasField("countryno") && !rs.isNull("countryno")) p.countryno = static_cast<int32_t>(rs.integer("countryno"));
  return p;
}

}  // namespace coverlet
