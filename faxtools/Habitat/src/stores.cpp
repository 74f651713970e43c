// The stores of the panel: Dedid.cfg, the registry, Handoff.ini and row 0
// of the fax database's phone book.
#include <habitat/stores.h>

#include <faxtools/ansi_text.h>
#include <faxtools/sheetkit_api.h>

#include <plat/db.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

namespace habitat {
namespace {

namespace reg = plat::registry;
namespace mb = plat::ui::mb;

constexpr const char* kInitialization = "Initialization";
constexpr const char* kInitializationKeys = "initialization";
constexpr const char* kOwnRow = "tourokuid=0";

std::string trimmed(std::string_view s) { return std::string(plat::text::trim(s)); }

// The Dedid.cfg key that names the registry key of a value.
const char* keyNameOf(std::string_view valueName) {
  return valueName == "Connected Form" || valueName == "Mfp Data Path" ? "fax_subkey" : "mfp_subkey";
}

}  // namespace

Program programFor(const std::string& folder) {
  Program p;
  p.folder = folder;
  p.dedidCfg = plat::path::join(folder, kDedidCfg);
  p.handoffIni = plat::path::join(plat::folders::windowsFolder(), kHandoffIni);
  p.databasePath = plat::path::join(trimmed(folder), kDatabase);
  p.labelFile = plat::path::join(folder, kLabelFile);
  p.pinPage = plat::profile::getInt(kInitialization, "PinCode", 1, p.dedidCfg);
  p.codePage = dispatcher::codePageOfCountry(plat::profile::getInt(kInitialization, "CountryCode", 0, p.dedidCfg));
  return p;
}

// --- Dedid.cfg and the registry -------------------------------------------

std::string readDedidSetting(const Program& p, const char* section, const char* key) {
  if (!plat::path::exists(p.dedidCfg)) {
    plat::ui::messageBeep();
    plat::ui::messageBox(nullptr, "Not Found This File (Dedid.cfg)", "Error", mb::Ok | mb::IconError);
    return {};
  }
  char buffer[260];
  plat::profile::getString(section, key, "LOSS", buffer, sizeof buffer, p.dedidCfg);
  return trimmed(buffer);
}

std::string readRegistrySetting(const Program& p, std::string_view valueName) {
  const std::string subkey = readDedidSetting(p, kInitializationKeys, keyNameOf(valueName));
  if (subkey == "LOSS") return kIniLoss;
  reg::Key key;
  std::string value;
  if (reg::Key::open(reg::Hive::LocalMachine, subkey, key) != reg::Result::Ok ||
      key.queryString(valueName, value) != reg::Result::Ok)
    return kRegLoss;
  // What a 260-byte buffer holds, up to the first NUL.
  value = std::string(plat::text::cutAtBoundary(value.substr(0, value.find('\0')), 259));
  return trimmed(value);
}

int connectionIndex(std::string_view form) { return form == "Client" ? 0 : form == "Server" ? 1 : 2; }

std::string connectedForm(int index) { return index == 0 ? "Client" : index == 1 ? "Server" : "Local"; }

bool writeRegistrySetting(const Program& p, const char* dedidKey, std::string_view valueName, std::string_view text) {
  const std::string subkey = readDedidSetting(p, kInitializationKeys, dedidKey);
  if (subkey.empty() || subkey == "LOSS") return false;
  reg::Key key;
  return reg::Key::open(reg::Hive::LocalMachine, subkey, key) == reg::Result::Ok &&
         key.setString(valueName, text) == reg::Result::Ok;
}

bool connectionLocked(const Program& p) {
  return plat::profile::getInt(kInitialization, "Connection", 1, p.dedidCfg) == 0;
}

// --- Handoff.ini --------------------------------------------------------------

DialSettings loadDialSettings(const Program& p) {
  DialSettings d;
  d.local = plat::profile::getTextWithin(kSetteidata, "localghassinno", "", 50, p.handoffIni);
  d.longDistance = plat::profile::getTextWithin(kSetteidata, "longghassinno", "", 50, p.handoffIni);
  d.international = plat::profile::getTextWithin(kSetteidata, "nhassinno", "", 50, p.handoffIni);
  if (p.pinPage == 1) d.pin = plat::profile::getTextWithin(kSetteidata, "PinCode", "", 40, p.handoffIni);
  d.pinPosition = plat::profile::getInt(kSetteidata, "PinCodeflg", 0, p.handoffIni);
  return d;
}

std::vector<int> writeDialSettings(const Program& p, const DialSettings& d, std::optional<int> pinPosition) {
  // The file holds the PIN: made for its user alone before anything is in it.
  const std::string file = plat::profile::resolveFile(p.handoffIni);
  plat::path::ensureFolder(plat::path::folderOf(file));
  if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  ::chmod(file.c_str(), 0600);
  struct Value {
    const char* key;
    std::string text;
    int label;
  };
  std::vector<Value> values = {{"localghassinno", d.local, 52}, {"longghassinno", d.longDistance, 53},
                               {"nhassinno", d.international, 50}, {"PinCode", d.pin, 194}};
  if (pinPosition) values.push_back({"PinCodeflg", std::to_string(*pinPosition), 190});
  std::vector<int> failed;
  for (const Value& v : values)
    if (!plat::profile::writeString(kSetteidata, v.key, v.text.c_str(), p.handoffIni)) failed.push_back(v.label);
  return failed;
}

// --- row 0 of datPhonebook -------------------------------------------------------

OwnLoad loadOwnData(const Program& p, OwnData& out) {
  out = {};
  plat::db::Database db;
  if (plat::db::Database::open(p.databasePath, db) != plat::db::Result::Ok) return OwnLoad::CannotOpen;
  plat::db::Recordset rs;
  if (plat::db::Recordset::openTable(db, "datPhonebook", kOwnRow, {}, {}, rs) != plat::db::Result::Ok)
    return OwnLoad::CannotOpen;
  if (rs.eof()) return OwnLoad::NoRow;
  if (rs.isNull("countryno")) return OwnLoad::NullCountry;
  for (size_t i = 0; i < kOwnColumns.size(); ++i) out.texts[i] = rs.text(kOwnColumns[i]);
  const int64_t country = rs.integer("countryno");
  if (country != -1) out.country = std::to_string(country);
  return OwnLoad::Loaded;
}

namespace {

// The country box as a 16-bit number; -1 when it is none.
int32_t countryNumber(const std::string& text) {
  const std::string t = trimmed(text);
  int32_t v = -1;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < -32768 || v > 32767) return -1;
  return v;
}

}  // namespace

bool saveOwnData(const Program& p, const OwnData& d) {
  plat::db::Database db;
  if (plat::db::Database::open(p.databasePath, db) != plat::db::Result::Ok) return false;
  plat::db::Recordset rs;
  if (plat::db::Recordset::openTable(db, "datPhonebook", kOwnRow, {}, {}, rs) != plat::db::Result::Ok) return false;
  const bool add = rs.eof();
  if ((add ? rs.addNew() : rs.edit()) != plat::db::Result::Ok) return false;
  bool ok = true;
  auto set = [&](const char* column, plat::db::Value v) { ok = rs.set(column, std::move(v)) == plat::db::Result::Ok && ok; };
  set("tourokuid", 0);
  set("foldaid", 0);
  for (size_t i = 0; i < kOwnColumns.size(); ++i) set(kOwnColumns[i], d.texts[i]);
  set("countryno", countryNumber(d.country));
  set("faxcheck", "0");
  set("keisyou", "");
  if (!ok) {
    rs.cancelUpdate();
    return false;
  }
  return rs.update() == plat::db::Result::Ok;
}

// --- page 3 ------------------------------------------------------------------------

PathValues loadPathValues(const Program& p) {
  PathValues v;
  v.connection = connectionIndex(readRegistrySetting(p, "Connected Form"));
  v.mfp = readRegistrySetting(p, "Mfp Data Path");
  v.out = readRegistrySetting(p, "Out Data Path");
  v.in = readRegistrySetting(p, "In Data Path");
  return v;
}

PathSave savePathValues(const Program& p, PathValues& remembered, const PathValues& now) {
  PathSave s;
  auto write = [&](const char* dedidKey, const char* valueName, const std::string& text, int label) {
    const bool written = writeRegistrySetting(p, dedidKey, valueName, text);
    (written ? s.changedLabels : s.failedLabels).push_back(label);
    return written;
  };
  if (now.connection != remembered.connection &&
      write("fax_subkey", "Connected Form", connectedForm(now.connection), 172))
    remembered.connection = now.connection;
  if (now.mfp != remembered.mfp && write("fax_subkey", "Mfp Data Path", now.mfp, 185)) remembered.mfp = now.mfp;
  if (now.out != remembered.out && write("mfp_subkey", "Out Data Path", now.out, 183)) remembered.out = now.out;
  if (now.in != remembered.in && write("mfp_subkey", "In Data Path", now.in, 184)) remembered.in = now.in;
  return s;
}

// --- the folder choice ---------------------------------------------------------------

std::string_view markerFile(int mode) {
  return mode == 0 ? "SndLogbook.mdb" : mode == 1 ? "RcvLogbook.mdb" : "Porter.exe";
}

namespace {

// ChooseDataFolder: the folder in which the user located the marker file,
// else `folder`.  The device stack's network access is held around the
// dialog.
std::string chooseDataFolder(QWidget* parent, const std::string& folder, int mode, const std::string& title,
                             const std::string& filterText, const std::string& programTitle) {
  dispatcher::NetworkApi net;
  net.load();
  auto networkError = [&] { plat::ui::messageBox(parent, "Network Error", programTitle, mb::Ok); };
  if (net.setNetwork && net.setNetwork() == 0) {
    networkError();
    return folder;
  }
  const std::string marker(markerFile(mode));
  plat::ui::FileDialog d;
  d.caption = title;
  d.folder = folder;
  d.fileName = marker;
  d.filter = filterText + "|" + marker;
  const std::optional<std::string> chosen = plat::ui::openFileName(parent, d);
  std::string result = folder;
  if (chosen && plat::path::exists(*chosen) && plat::path::fileNameOf(*chosen) == marker)
    result = plat::path::folderOf(*chosen);
  if (net.releaseNetwork && net.releaseNetwork() == 0) networkError();
  return result;
}

}  // namespace

std::string browseDataFolder(QWidget* parent, const Program& p, const std::string& boxText, int mode,
                             const std::string& title, const std::string& filterText, const std::string& programTitle) {
  if (!boxText.empty()) {
    std::string folder = boxText;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    folder = trimmed(folder);
    std::error_code ec;
    if (std::filesystem::exists(folder, ec))
      return chooseDataFolder(parent, folder, mode, title, filterText, programTitle);
  }
  const std::string r = chooseDataFolder(parent, p.folder, mode, title, filterText, programTitle);
  return r != p.folder ? r : boxText;
}

}  // namespace habitat
