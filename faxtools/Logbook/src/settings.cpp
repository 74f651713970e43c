// The viewer's settings, texts and start-up.
#include <logbook/settings.h>

#include <faxtools/settings.h>

#include <plat/bytes.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

namespace logbook {

namespace {

// Reads the viewer's texts and registry settings and decides at start-up whether it can run. A
// registry lookup takes two steps: the subkey's name comes from the settings file, then the value
// is read below it. Failures travel as marker strings, kIniLoss for the first step and kRegLoss
// for the second, and startUp turns them into message boxes. setFilePaths has to come before
// startUp, which checks labelFile first.
constexpr size_t kRegistryBytes = 260;

void box(std::string_view text, std::string_view caption) {
  plat::ui::messageBox(nullptr, text, caption, plat::ui::mb::IconError);
}

}  // namespace

// The text is looked up first because a missing key shows there as kLoss; the number is read from
// the file when the key exists.
int32_t Labels::number(std::string_view key, int32_t def) const {
  return get(key) == kLoss ? def : dispatcher::readDedidNumber(file(), kLabelSection, key, def);
}

std::string readIniText(const std::string& file, std::string_view section, std::string_view key) {
  return plat::ui::Texts(file, std::string(section), kIniRules).get(key);
}

std::string readRegistryString(std::string_view subkey, std::string_view valueName) {
  plat::registry::Key key;
  plat::registry::Value v;
  // The order matters: the value is queried on a key that did open, and its size is looked at
  // after a good query. A value of 260 bytes is accepted, one of 261 counts as missing.
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, key) != plat::registry::Result::Ok ||
      key.query(valueName, v) != plat::registry::Result::Ok || v.data.size() > kRegistryBytes)
    return std::string(kRegLoss);
  std::string_view text(reinterpret_cast<const char*>(v.data.data()), v.data.size());
  // Cuts at the first NUL. Data without one is taken whole, since find then gives npos; an empty
  // value gives an empty string, not the marker.
  return std::string(text.substr(0, text.find('\0')));
}

uint32_t readRegistryNumber(std::string_view subkey, std::string_view valueName) {
  plat::registry::Key key;
  plat::registry::Value v;
  // A missing value, one that is not four bytes long and a stored 0 all come back as 0, so callers
  // cannot tell them apart.
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, key) != plat::registry::Result::Ok ||
      key.query(valueName, v) != plat::registry::Result::Ok || v.data.size() != 4)
    return 0;
  // Least significant byte first: 02 00 00 00 reads as 2.
  return plat::bytes::le32(v.data.data());
}

void setFilePaths(LogbookSettings& s, const std::string& programFolder) {
  s.programFolder = programFolder;
  s.labelFile = plat::path::join(programFolder, kLabelFile);
  s.dedidCfg = plat::path::join(programFolder, kDedidCfg);
}

// Returns the journal's path or a marker, and also fills the folder members. On a marker those
// members keep their old values.
std::string LogbookSettings::readDataPath(std::string_view valueName) {
  const std::string subkey = dedid("mfp_subkey");
  if (subkey == kLoss) return std::string(kIniLoss);
  const std::string folder = readRegistryString(subkey, valueName);
  if (folder == kRegLoss) return folder;
  const std::string native = plat::path::fromWindows(folder);
  // The folder as the journal library takes it, ending in a separator: a
  // "\\" after a native folder would make it a Windows path of another place.
  const std::string withSeparator = native.empty() || native.back() == '/' ? native : native + "/";
  // Any other name is handled as the receive folder. The user list lives beside the send journal,
  // so its path is set in this branch alone.
  if (valueName == "Out Data Path") {
    outDataFolder = withSeparator;
    userListPath = plat::path::join(native, "UserList.cfg");
    return plat::path::join(native, "SndLogbook.mdb");
  }
  inDataFolder = withSeparator;
  return plat::path::join(native, "RcvLogbook.mdb");
}

std::string LogbookSettings::readFaxSetting(std::string_view valueName) const {
  const std::string subkey = dedid("fax_subkey");
  if (subkey == kLoss) return std::string(kIniLoss);
  const std::string v = readRegistryString(subkey, valueName);
  // The marker goes back untouched so that callers can still compare it with kRegLoss.
  return v == kRegLoss ? v : std::string(plat::text::trim(v));
}

std::string LogbookSettings::readViewerSetting(std::string_view valueName) const {
  const std::string subkey = dedid("Viewer_subkey");
  if (subkey == kLoss) return std::string(kIniLoss);
  return readRegistryString(subkey, valueName);
}

uint32_t LogbookSettings::readFaxSettingNumber(std::string_view valueName) const {
  const std::string subkey = dedid("fax_subkey");
  return subkey == kLoss ? 0 : readRegistryNumber(subkey, valueName);
}

bool journalFileExists(const std::string& path, const Labels& labels) {
  if (plat::path::exists(path)) return true;
  plat::ui::messageBox(nullptr, labels.get("Message20"), labels.get("Form"), plat::ui::mb::IconWarning);
  return false;
}

bool startUp(LogbookSettings& s, const Labels& labels, std::string_view commandLine,
             const std::function<bool()>& takeInstance) {
  if (!plat::path::exists(s.labelFile)) {
    // Fixed English text, because the labels would come from the very file that is absent.
    box("Not Found This File (" + std::string(kLabelFile) + ")", "Error");
    return false;
  }
  const std::string caption = labels.get("Message12");
  auto dataPath = [&](std::string_view name, std::string_view regKey, std::string& into) {
    // The result is stored before it is checked, so after a failure the path member holds the
    // marker.
    into = s.readDataPath(name);
    if (into == kRegLoss) box(labels.get(regKey) + " " + std::string(kRegLoss), caption);
    else if (into == kIniLoss) box(labels.get("Message10"), caption);
    else return true;
    return false;
  };
  if (!dataPath("Out Data Path", "Message9", s.sendLogPath)) return false;
  if (!dataPath("In Data Path", "Message11", s.recvLogPath)) return false;

  const std::string form = s.readFaxSetting("Connected Form");
  // An empty value is reported like a missing one. The comma shows the box and then yields false
  // for the return.
  if (form == kRegLoss || form.empty()) return box(labels.get("Message9"), caption), false;
  if (form == kIniLoss) return box(labels.get("Message10"), caption), false;
  // The match is exact apart from outer blanks, which readFaxSetting trims: " Server " is
  // accepted, "server" ends in the box that shows the value.
  if (form == "Server") s.mode = ConnectionMode::Server;
  else if (form == "Client") s.mode = ConnectionMode::Client;
  else if (form == "Local") s.mode = ConnectionMode::Local;
  else return box(labels.get("Message9") + "  " + form, caption), false;

  s.startArgument = std::string(commandLine);
  // Asked last, once the settings have proved usable. A refusal ends the start without a box here
  // and before the rights are set.
  if (!takeInstance()) return false;
  // A Server has user rights until the administrator logs in.
  s.isAdministrator = s.mode != ConnectionMode::Server;
  return true;
}

}  // namespace logbook
