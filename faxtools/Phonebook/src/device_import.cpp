// The device's address list into the phone book.
#include <phonebook/device_import.h>
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <faxtools/device_phone_book.h>
#include <faxtools/fax_database.h>
#include <faxtools/form_helpers.h>
#include <faxtools/settings.h>

#include <plat/file.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/pump_messages.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace phonebook {

namespace db = plat::db;

std::vector<DeviceLine> parseDeviceAddressList(std::string_view bytes, int32_t countryCode, size_t& skipped) {
  std::vector<DeviceLine> out;
  for (dispatcher::DeviceEntry& e : dispatcher::readDevicePhoneBook(bytes, countryCode, &skipped))
    out.push_back({std::move(e.name), std::move(e.number)});
  return out;
}

namespace {

// The form in which fax numbers compare: "-" as ",".
std::string comparedForm(std::string_view number) {
  std::string out(number);
  std::replace(out.begin(), out.end(), '-', ',');
  return out;
}

}  // namespace

bool sameFaxNumber(std::string_view a, std::string_view b) { return comparedForm(a) == comparedForm(b); }

Added addDeviceEntry(const std::string& database, int32_t countryCode, const DeviceLine& line, int32_t* id) {
  if (!plat::path::exists(database)) return Added::Failed;
  db::Database d;
  if (db::Database::open(database, d) != db::Result::Ok) return Added::Failed;
  return addDeviceEntry(d, countryCode, line, id);
}

Added addDeviceEntry(db::Database& d, int32_t countryCode, const DeviceLine& line, int32_t* id) {
  return DeviceImporter(d, countryCode).add(line, id);
}

DeviceImporter::DeviceImporter(db::Database& d, int32_t countryCode)
    : db_(d), countryCode_(countryCode), book_(d, &comparedForm) {}

Added DeviceImporter::add(const DeviceLine& line, int32_t* id) {
  if (countryCode_ != 1 && countryCode_ != 81) return Added::Failed;
  db::Transaction t(db_);
  if (!t.ok() || !book_.refresh()) return Added::Failed;
  if (book_.holds(line.number)) return Added::Held;
  const std::optional<int32_t> number = book_.nextEntryNumber();
  if (!number) return Added::Full;
  const db::Result r = dispatcher::insertImportedEntry(db_, countryCode_, *number, line.name, line.number);
  if (r != db::Result::Ok || t.commit() != db::Result::Ok) {
    book_.forget();  // what the failed line left is not known
    return Added::Failed;
  }
  book_.added(*number, line.number);
  if (id) *id = *number;
  return Added::Added;
}

namespace {

void warn(const Labels& labels, int label, unsigned icon) {
  plat::ui::messageBox(nullptr, labels.get(label), "", plat::ui::mb::Ok | icon);
}

// The device folder's file copied into a private file (owner only) of the
// temporary folder and read from there; the copy is removed at once.
bool readPrivateCopy(const std::string& source, std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> original;
  if (plat::file::readWhole(source, original) != plat::file::Status::Ok) return false;
  std::string copy;
  plat::file::File f;
  if (plat::file::createTemp(plat::folders::tempFolder(), "DevPhone", copy, f) != plat::file::Status::Ok) return false;
  bool ok = f.write(original.data(), original.size()) == plat::file::Status::Ok;
  uint64_t size = 0;
  ok = ok && f.size(size) == plat::file::Status::Ok;
  bytes.resize(ok ? size : 0);
  ok = ok && f.readAt(0, bytes.data(), bytes.size()) == plat::file::Status::Ok;
  f.close();
  plat::file::remove(copy);
  return ok;
}

// The label's text with its first `mark` ("%s", "%d") replaced by `value`.
std::string fill(std::string label, std::string_view mark, const std::string& value) {
  if (const size_t at = label.find(mark); at != std::string::npos) label.replace(at, mark.size(), value);
  return label;
}

}  // namespace

ImportOutcome importDeviceAddressList(PhonebookState& s, const Labels& labels) {
  ImportOutcome out;
  const std::string mfpSubkey = dispatcher::readDedidCfg(s.dedidCfg, kInitSection, "mfp_subkey");
  if (readDirectoryPath(s, mfpSubkey)) {
    warn(labels, 110, plat::ui::mb::IconError);
    out.stopped = true;
    return out;
  }
  const std::string source = plat::path::join(plat::path::fromWindows(s.directoryPath), kDeviceAddressList);
  if (!dispatcher::fileExists(source)) {
    // Nothing to take: said, so that the button is not thought broken.
    plat::ui::messageBox(nullptr, fill(labels.get(135), "%s", plat::path::fromWindows(s.directoryPath)), "",
                         plat::ui::mb::Ok | plat::ui::mb::IconInformation);
    out.stopped = true;
    return out;
  }
  std::vector<uint8_t> bytes;
  if (!readPrivateCopy(source, bytes)) {
    warn(labels, 110, plat::ui::mb::IconWarning);
    out.stopped = true;
    return out;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // One connection for every line: opening and closing the shared file
  // for each line cost more than the line's own work.
  const std::vector<DeviceLine> lines = parseDeviceAddressList(text, s.countryCode, out.skipped);
  // The lines go in under the wait cursor: each may wait for another
  // program's lock up to the busy time-out.  A box shows the usual pointer.
  const plat::ui::WaitCursor waiting;
  db::Database d;
  if (!lines.empty() && (!plat::path::exists(s.databasePath) || db::Database::open(s.databasePath, d) != db::Result::Ok)) {
    warn(labels, 110, plat::ui::mb::IconWarning);
    out.stopped = true;
    return out;
  }
  DeviceImporter importer(d, s.countryCode);
  for (const DeviceLine& line : lines) {
    const Added a = importer.add(line);
    if (a == Added::Added) ++out.added;
    else if (a == Added::Held) ++out.held;
    else {
      // A database that refuses one line (held by another program past the
      // busy wait, a full disk) refuses the next ones too: one box says so
      // and what was left out, instead of a wait and a box per line.  The
      // entries added before stay; the next import adds the rest, except
      // into a book that has no entry number left.
      const bool full = a == Added::Full;
      const std::string why = full ? labels.get(112) : labels.databaseText();
      plat::ui::messageBox(nullptr, why + "\r\n" + labels.get(full ? 141 : 136), "",
                           plat::ui::mb::Ok | plat::ui::mb::IconWarning);
      out.stopped = true;
      return out;
    }
  }
  std::string message;
  if (out.skipped > 0) message = fill(labels.get(133), "%d", std::to_string(out.skipped));
  // An import that added nothing says why, so that the button is not
  // thought broken: a file with no entry to take (empty, or only lines
  // passed over), or one whose every fax number the book holds already.
  if (out.added == 0)
    message += (message.empty() ? "" : "\r\n") + fill(labels.get(lines.empty() ? 142 : 143), "%s", source);
  if (!message.empty()) plat::ui::messageBox(nullptr, message, "", plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  return out;
}

}  // namespace phonebook
