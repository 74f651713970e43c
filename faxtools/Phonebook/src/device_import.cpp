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

#include <algorithm>

namespace phonebook {

namespace db = plat::db;

std::vector<DeviceLine> parseDeviceAddressList(std::string_view bytes, int32_t countryCode, size_t& skipped) {
  std::vector<DeviceLine> out;
  for (dispatcher::DeviceEntry& e : dispatcher::readDevicePhoneBook(bytes, countryCode, &skipped))
    out.push_back({std::move(e.name), std::move(e.number)});
  return out;
}

bool sameFaxNumber(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '-' ? ',' : a[i], y = b[i] == '-' ? ',' : b[i];
    if (x != y) return false;
  }
  return true;
}

Added addDeviceEntry(const std::string& database, int32_t countryCode, const DeviceLine& line, int32_t* id) {
  if (!plat::path::exists(database)) return Added::Failed;
  db::Database d;
  if (db::Database::open(database, d) != db::Result::Ok) return Added::Failed;
  return addDeviceEntry(d, countryCode, line, id);
}

Added addDeviceEntry(db::Database& d, int32_t countryCode, const DeviceLine& line, int32_t* id) {
  return DeviceImporter(d, countryCode).add(line, id);
}

namespace {

// The form in which sameFaxNumber compares: "-" as ",".
std::string comparedForm(std::string_view number) {
  std::string out(number);
  std::replace(out.begin(), out.end(), '-', ',');
  return out;
}

}  // namespace

bool DeviceImporter::readBook() {
  ++reads_;
  known_ = false;
  numbers_.clear();
  const dispatcher::NumberRange range = dispatcher::rangeOf(dispatcher::Numbering::Entry);
  used_.assign(static_cast<size_t>(range.last) + 1, false);
  lowestFree_ = range.first;
  if (db_.forEach("SELECT tourokuid, gaisenfax FROM datPhonebook", {}, [&](const std::vector<db::Value>& row) {
        const int64_t n = row[0].asInteger();
        if (n >= range.first && n <= range.last) used_[static_cast<size_t>(n)] = true;
        if (!row[1].isNull()) numbers_.insert(comparedForm(row[1].asText()));
        return true;
      }) != db::Result::Ok)
    return false;
  known_ = true;
  return true;
}

Added DeviceImporter::add(const DeviceLine& line, int32_t* id) {
  if (countryCode_ != 1 && countryCode_ != 81) return Added::Failed;
  db::Transaction t(db_);
  if (!t.ok()) return Added::Failed;
  // Inside the transaction nobody else can write, so what the version says
  // holds until the commit.  This connection's own commits leave it alone.
  db::Value version;
  if (db_.scalar("PRAGMA data_version", {}, version) != db::Result::Ok) return Added::Failed;
  if ((!known_ || version.asInteger() != version_) && !readBook()) return Added::Failed;
  version_ = version.asInteger();
  std::string compared = comparedForm(line.number);
  if (numbers_.count(compared) != 0) return Added::Held;
  const int32_t last = dispatcher::rangeOf(dispatcher::Numbering::Entry).last;
  while (lowestFree_ <= last && used_[static_cast<size_t>(lowestFree_)]) ++lowestFree_;
  if (lowestFree_ > last) return Added::Full;
  const int32_t number = lowestFree_;
  const db::Result r = dispatcher::insertImportedEntry(db_, countryCode_, number, line.name, line.number);
  if (r != db::Result::Ok || t.commit() != db::Result::Ok) {
    known_ = false;  // what the failed line left is not known: read again
    return Added::Failed;
  }
  used_[static_cast<size_t>(number)] = true;
  numbers_.insert(std::move(compared));
  if (id) *id = number;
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
    std::string message = labels.get(135);
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, plat::path::fromWindows(s.directoryPath));
    plat::ui::messageBox(nullptr, message, "", plat::ui::mb::Ok | plat::ui::mb::IconInformation);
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
      warn(labels, 110, plat::ui::mb::IconWarning);
      out.stopped = true;
      return out;
    }
  }
  if (out.skipped > 0) {
    std::string message = labels.get(133);
    const size_t at = message.find("%d");
    if (at != std::string::npos) message.replace(at, 2, std::to_string(out.skipped));
    plat::ui::messageBox(nullptr, message, "", plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  }
  return out;
}

}  // namespace phonebook
