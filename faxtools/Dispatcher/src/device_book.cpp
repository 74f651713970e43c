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
#include <plat/file_identity.h>
#include <plat/path.h>
#include <plat/text.h>

namespace dispatcher {

namespace db = plat::db;

namespace {

std::string dialForm(std::string_view number) { return filterDialString(number); }

// The entry, unless the book holds its number (compared by its dial
// characters), in one transaction with the comparison: another program
// adding an entry meanwhile can take neither its number nor its entry
// number.  Failed, with why in `why`, when the database cannot be
// written; NoBook when the book cannot be read.
enum class Import { Added, Held, Failed, NoBook };
Import importEntry(db::Database& d, ImportedBook& book, int32_t countryCode, const DeviceEntry& entry,
                   std::string& why) {
  db::Transaction t(d);
  if (!t.ok()) {
    why = db::describe(t.result());
    return Import::Failed;
  }
  if (!book.refresh()) return Import::NoBook;
  if (book.holds(entry.number)) return Import::Held;
  const std::optional<int32_t> id = book.nextEntryNumber();
  if (!id) {
    why = "no free entry number";
    return Import::Failed;
  }
  db::Result r = insertImportedEntry(d, countryCode, *id, entry.name, entry.number);
  if (r == db::Result::Ok) r = t.commit();
  if (r != db::Result::Ok) {
    book.forget();
    why = db::describe(r);
    return Import::Failed;
  }
  book.added(*id, entry.number);
  return Import::Added;
}

}  // namespace

void importDevicePhoneBook(const DispatcherSettings& s, int32_t getDevPhone, const Messages& messages) {
  if (getDevPhone != 1) return;
  const std::string source = plat::path::join(s.deviceFolder(), kDevicePhoneBook);
  if (!fileExists(source)) return;
  const std::string copy = plat::path::join(s.programFolder, kDevicePhoneBook);
  // Where the device's folder is the program folder itself, the copy would
  // be the list: it is read where it lies and kept.
  const auto sourceId = plat::file::identityAt(source), copyId = plat::file::identityAt(copy);
  const bool inPlace = sourceId && copyId && sourceId->device == copyId->device && sourceId->inode == copyId->inode;
  std::vector<uint8_t> bytes;
  if (!inPlace && (plat::file::readWhole(source, bytes) != plat::file::Status::Ok ||
                   plat::file::replaceContent(copy, bytes) != plat::file::Status::Ok)) {
    reportBookRead(messages, BookRead::Failed, "the device's address list cannot be copied");
    return;
  }
  bytes.clear();
  const bool read = plat::file::readWhole(copy, bytes) == plat::file::Status::Ok;
  if (!inPlace) killFileIfExists(copy);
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
  if (s.countryCode != 1 && s.countryCode != 81) return;
  // The book read once, and again only after another program wrote.
  ImportedBook book(d, &dialForm);
  // A database that refuses one entry (held by another program past the
  // busy wait, a full disk) refuses the next ones too: the user is told
  // once and the rest waits for the next import, which reads the whole
  // list again.  Entries added before stay.
  std::string why;
  for (const DeviceEntry& e : entries) {
    const Import done = importEntry(d, book, s.countryCode, e, why);
    if (done == Import::NoBook) {
      reportBookRead(messages, BookRead::Missing, {});
      return;
    }
    if (done == Import::Failed) {
      reportBookRead(messages, BookRead::Failed, why + "\n" + messages.labels().get("Message83"));
      return;
    }
  }
}

}  // namespace dispatcher
