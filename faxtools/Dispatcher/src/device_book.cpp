// The device's address list into the phone book.
#include <faxtools/ansi_text.h>
#include <dispatcher/device_book.h>
#include <faxtools/dial_string.h>
#include <faxtools/fax_database.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/messages.h>
#include <faxtools/phone_book.h>
#include <faxtools/settings.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>

namespace dispatcher {

namespace db = plat::db;

namespace {

// Whether some entry's fax number has the dial characters of `number`;
// Missing when the phone book cannot be read.
BookRead bookHolds(const std::string& database, const std::string& number, bool& held) {
  db::Database d;
  db::Recordset rs;
  held = false;
  if (!openRecordset(database, "SELECT gaisenfax FROM datPhonebook", {}, d, rs)) return BookRead::Missing;
  const std::string wanted = filterDialString(number);
  for (rs.moveFirst(); !rs.eof() && !held; rs.moveNext())
    held = !rs.isNull("gaisenfax") && filterDialString(rs.text("gaisenfax")) == wanted;
  return BookRead::Ok;
}

}  // namespace

bool addImportedEntry(const std::string& database, int32_t countryCode, const DeviceEntry& entry,
                      const Messages& messages) {
  if (countryCode != 1 && countryCode != 81) return true;
  const int16_t folder = indexFolderId(entry.name, countryCode);
  // The number found, the memberships an earlier entry of it left dropped
  // and the entry written in one transaction: another program adding an
  // entry meanwhile cannot take the same number.
  db::Database d;
  if (!plat::path::exists(database) || db::Database::open(database, d) != db::Result::Ok) {
    reportBookRead(messages, BookRead::Missing, {});
    return false;
  }
  db::Transaction t(d);
  const std::optional<int32_t> id = t.ok() ? nextNumber(d, Numbering::Entry, countryCode) : std::nullopt;
  if (!id) {
    reportBookRead(messages, BookRead::Failed, t.ok() ? "no free entry number" : db::describe(t.result()));
    return false;
  }
  db::Result r = dropLeftMemberships(d, *id);
  if (r == db::Result::Ok && countryCode == 1) {
    r = d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, yakusyoku, address, "
                  "gaisentel, naisentel, gaisenfax, faxcheck, countryno) VALUES (?, ?, '', '', ?, '', '', '', '', ?, 0, ?)",
                  {folder, *id, entry.name, entry.number, countryCode});
  } else if (r == db::Result::Ok) {
    const std::string kana = folder == 112 ? std::string() : entry.name;
    r = d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, kananame, keisyou, "
                  "yakusyoku, address, gaisentel, naisentel, gaisenfax, faxcheck, countryno) "
                  "VALUES (?, ?, '', '', ?, ?, '', '', '', '', '', ?, 0, ?)",
                  {folder, *id, entry.name, kana, entry.number, countryCode});
  }
  if (r == db::Result::Ok) r = t.commit();
  if (r != db::Result::Ok) {
    reportBookRead(messages, BookRead::Failed, db::describe(r));
    return false;
  }
  return true;
}

void importDevicePhoneBook(const DispatcherSettings& s, int32_t getDevPhone, const Messages& messages) {
  if (getDevPhone != 1) return;
  const std::string source = plat::path::join(s.deviceFolder(), kDevicePhoneBook);
  if (!fileExists(source)) return;
  const std::string copy = plat::path::join(s.programFolder, kDevicePhoneBook);
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(source, bytes) != plat::file::Status::Ok ||
      plat::file::replaceContent(copy, bytes) != plat::file::Status::Ok) {
    reportBookRead(messages, BookRead::Failed, "the device's address list cannot be copied");
    return;
  }
  bytes.clear();
  const bool read = plat::file::readWhole(copy, bytes) == plat::file::Status::Ok;
  killFileIfExists(copy);
  if (!read) {
    reportBookRead(messages, BookRead::Failed, "the device's address list cannot be read");
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const DeviceEntry& e : readDevicePhoneBook(text, s.countryCode)) {
    bool held = false;
    if (bookHolds(s.database, e.number, held) != BookRead::Ok) {
      reportBookRead(messages, BookRead::Missing, {});
      return;  // entries added before stay
    }
    if (!held) addImportedEntry(s.database, s.countryCode, e, messages);
  }
}

}  // namespace dispatcher
