// One phone-book entry: load, checks, folder and store.
#include <phonebook/entry_store.h>

#include <faxtools/fax_database.h>

#include <plat/path.h>
#include <plat/text.h>

namespace phonebook {

namespace db = plat::db;

EntryRead loadEntry(const std::string& database, int32_t id, EntryFields& out) {
  db::Database d;
  db::Recordset rs;
  if (!dispatcher::openRecordset(database, "SELECT * FROM datPhonebook WHERE tourokuid = ?", {id}, d, rs))
    return EntryRead::Missing;
  if (rs.eof()) return EntryRead::Gone;
  out = {rs.text("name"),        rs.text("kananame"), rs.text("gaisenfax"), rs.text("naisenfax"),
         rs.text("companyname"), rs.text("syozoku"),  rs.text("yakusyoku"), rs.text("address"),
         rs.text("gaisentel"),   rs.text("naisentel"), rs.text("keisyou"),  std::nullopt};
  if (!rs.isNull("faxcheck")) {
    const int64_t v = rs.integer("faxcheck");
    out.faxcheck = v >= 0 && v <= 2 ? static_cast<int>(v) : 3;  // any other value: the last option
  }
  return EntryRead::Ok;
}

bool readHonorifics(const std::string& database, std::vector<std::string>& out) {
  db::Database d;
  db::Recordset rs;
  if (!dispatcher::openRecordset(database, "SELECT keisyou FROM mstKeisyou", {}, d, rs)) return false;
  out.clear();
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.push_back(rs.text("keisyou"));
  return true;
}

KanaCheck checkKana(const std::string& kana) {
  if (kana.empty()) return KanaCheck::Empty;
  // The characters one by one in code page 932; a double-byte one has no
  // code in the kana ranges.
  std::string_view rest = kana;
  bool first = true;
  while (!rest.empty()) {
    const size_t take = std::min(rest.size(), plat::text::utf8Length(static_cast<unsigned char>(rest[0])));
    std::string bytes;
    const bool single = plat::text::convertCodePage(rest.substr(0, take), plat::text::kCodePageUtf8, 932, bytes) &&
                        bytes.size() == 1;
    const unsigned code = single ? static_cast<unsigned char>(bytes[0]) : 0;
    if (first && (code < 0xB1 || code > 0xDC)) return KanaCheck::BadFirst;
    if (!first && (code < 0xA6 || code > 0xDF)) return KanaCheck::BadLater;
    first = false;
    rest.remove_prefix(take);
  }
  return KanaCheck::Ok;
}

int16_t entryFolderId(const EntryFields& f, int32_t countryCode) {
  if (countryCode == 1) return dispatcher::indexFolderId(plat::text::trim(f.name), 1);
  if (countryCode == 81) return dispatcher::indexFolderId(plat::text::trim(f.kana), 81);
  return 0;
}

EntryStore storeEntry(const std::string& database, int32_t countryCode, int32_t editId, const EntryFields& f,
                      int32_t openGroupId, int32_t* id) {
  db::Database d;
  if (!plat::path::exists(database) || db::Database::open(database, d) != db::Result::Ok) return EntryStore::Missing;
  db::Transaction t(d);
  if (!t.ok()) return EntryStore::Refused;
  const int16_t folder = entryFolderId(f, countryCode);
  const int faxcheck = f.faxcheck.value_or(0);
  db::Result r;
  int32_t number = editId;
  if (editId == 0) {
    const std::optional<int32_t> next = dispatcher::nextNumber(d, dispatcher::Numbering::Entry, countryCode);
    if (!next) return EntryStore::Full;
    number = *next;
    r = dispatcher::dropLeftMemberships(d, number);
    if (r == db::Result::Ok)
      r = d.execute("INSERT INTO datPhonebook VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
                    {folder, number, f.company, f.department, f.name, f.kana, f.honorific, f.title, f.address,
                     f.telephone, f.extension, f.fax, f.extensionFax, faxcheck, countryCode});
    if (r == db::Result::Ok && openGroupId != 0) r = d.execute("INSERT INTO datGroup VALUES (?, ?)", {number, openGroupId});
  } else {
    int64_t changed = 0;
    if (countryCode == 81)
      r = d.execute("UPDATE datPhonebook SET foldaid = ?, companyname = ?, syozoku = ?, name = ?, kananame = ?, "
                    "keisyou = ?, yakusyoku = ?, address = ?, gaisentel = ?, naisentel = ?, gaisenfax = ?, "
                    "naisenfax = ?, faxcheck = ?, countryno = ? WHERE tourokuid = ?",
                    {folder, f.company, f.department, f.name, f.kana, f.honorific, f.title, f.address, f.telephone,
                     f.extension, f.fax, f.extensionFax, faxcheck, countryCode, editId},
                    &changed);
    else
      r = d.execute("UPDATE datPhonebook SET foldaid = ?, companyname = ?, syozoku = ?, name = ?, yakusyoku = ?, "
                    "address = ?, gaisentel = ?, naisentel = ?, gaisenfax = ?, naisenfax = ?, faxcheck = ?, "
                    "countryno = ? WHERE tourokuid = ?",
                    {folder, f.company, f.department, f.name, f.title, f.address, f.telephone, f.extension, f.fax,
                     f.extensionFax, faxcheck, countryCode, editId},
                    &changed);
    if (r == db::Result::Ok && changed == 0) return EntryStore::Gone;
  }
  if (r != db::Result::Ok || t.commit() != db::Result::Ok) return EntryStore::Refused;
  if (id) *id = number;
  return EntryStore::Stored;
}

}  // namespace phonebook
