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

// Whether some entry's fax number has the dial characters of `number`.
db::Result bookHolds(db::Database& d, const std::string& number, bool& held) {
  held = false;
  const std::string wanted = filterDialString(number);
  return d.forEach("SELECT gaisenfax FROM datPhonebook WHERE gaisenfax IS NOT NULL", {},
                   [&](const std::vector<db::Value>& row) {
                     held = filterDialString(row[0].asText()) == wanted;
                     return !held;
                   });
}

}  // namespace

bool addImportedEntry(db::Database& d, int32_t countryCode, const DeviceEntry& entry, const Messages& messages) {
  if (countryCode != 1 && countryCode != 81) return true;
  // The number found, the memberships an earlier entry of it left dropped
  // and the entry written in one transaction: another program adding an
  // entry meanwhile cannot take the same number.
  db::Transaction t(d);
  const std::optional<int32_t> id = t.ok() ? nextNumber(d, Numbering::Entry, countryCode) : std::nullopt;
  if (!id) {
    reportBookRead(messages, BookRead::Failed, t.ok() ? "no free entry number" : db::describe(t.result()));
    return false;
  }
  db::Result r = insertImportedEntry(d, countryCode, *id, entry.name, entry.number);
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
  // One connection for every entry: opening the shared file twice per
  // entry cost more than the entry's own work.
  const std::vector<DeviceEntry> entries = readDevicePhoneBook(text, s.countryCode);
  if (entries.empty()) return;
  db::Database d;
  if (!plat::path::exists(s.database) || db::Database::open(s.database, d) != db::Result::Ok) {
    reportBookRead(messages, BookRead::Missing, {});
    return;
  }
  for (const DeviceEntry& e : entries) {
    bool held = false;
    if (bookHolds(d, e.number, held) != db::Result::Ok) {
      reportBookRead(messages, BookRead::Missing, {});
      return;  // entries added before stay
    }
    if (!held) addImportedEntry(d, s.countryCode, e, messages);
  }
}

}  // namespace dispatcher
