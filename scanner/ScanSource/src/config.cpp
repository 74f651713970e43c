/*
 * Fills a session from the configuration in three steps. Config.cfg names the manufacturer, family
 * and product; these form the registry key that holds the driver's folder; drvcfg.cfg in that
 * folder gives the host, the version, the file formats and the feeder. Each step needs the one
 * before it, and LoadConfiguration returns false at the first required value it cannot get. The
 * session may be partly filled by then, so it is ready only after true.
 */
#include "config.h"

#include "capability.h"
#include "log.h"
#include "session.h"

#include <scanner/driver_files.h>

#include <plat/path.h>
#include <plat/registry.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace scansource {

namespace {

constexpr size_t kNameRoom = 40;    // the three names of Config.cfg, Information
constexpr size_t kValueRoom = 259;  // registry names and data
constexpr uint32_t kFormatKeys = 15;
constexpr uint32_t kFormatRoom = 5;

// Reads single values of one configuration file. Nothing is kept between calls but the path, and a
// value that cannot be had comes back as nullopt, which lets the caller choose what is required.
class CfgFile {
 public:
  explicit CfgFile(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> text(const char* section, const char* key, size_t room = kValueRoom) const {
    char buffer[scanner::kPathField] = {};
    if (scanner::GetCfgString(section, key, "", buffer, sizeof buffer, path_) == 0) return std::nullopt;
    std::string value(buffer);
    // A longer value is cut, not refused: a manufacturer of 45 characters goes on as its first 40.
    if (value.size() > room) value.resize(room);
    return value;
  }
  std::optional<uint32_t> number(const char* section, const char* key) const {
    const auto t = text(section, key);
    if (!t) return std::nullopt;
    // Text without leading digits counts as 0, not as missing, and a negative number wraps: "-1"
    // becomes 4294967295. The callers limit the range where it matters.
    return static_cast<uint32_t>(std::strtol(t->c_str(), nullptr, 10));
  }

 private:
  std::string path_;
};

std::string currentDirectory() {
  char cwd[4096] = {};
  // The zeroed buffer keeps its last byte out of reach of getcwd, so the text is terminated. A
  // failure, such as a path that is too long, gives ".".
  return ::getcwd(cwd, sizeof cwd - 1) ? cwd : ".";
}

// Config.cfg of the current directory, else the one beside this library,
// where the setup puts it.
std::string configPath() {
  const std::string here = plat::path::join(currentDirectory(), "Config.cfg");
  if (plat::path::exists(here)) return here;
  // The function's own address tells moduleFolder which loaded module is meant: this library, not
  // the program that loaded it.
  return plat::path::join(plat::path::moduleFolder(reinterpret_cast<const void*>(&configPath)), "Config.cfg");
}

// The "Directory Path" of the driver's key, with its separator; nothing
// when the key cannot be read or lacks the value.
std::optional<std::string> driverFolder(const std::string& keyPath) {
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, keyPath, key) != plat::registry::Result::Ok)
    return std::nullopt;
  std::vector<plat::registry::ValueInfo> values;
  if (key.values(values) != plat::registry::Result::Ok) return std::nullopt;
  for (const plat::registry::ValueInfo& v : values) {
    const auto* bytes = reinterpret_cast<const char*>(v.value.data.data());
    // strnlen stops at a terminating zero or at the end of the data, so data stored without a zero
    // is not read past its end.
    std::string data(bytes, strnlen(bytes, v.value.data.size()));
    // This applies to each value met on the way to "Directory Path", so an overlong one that is
    // listed before it also ends the search with nothing.
    if (v.name.size() > kValueRoom || data.size() > kValueRoom) return std::nullopt;
    if (v.name != "Directory Path" || data.empty()) continue;
    if (data.back() != '\\' && data.back() != '/') {
      if (data.size() == kValueRoom) data.pop_back();
      // The separator follows the style of the path: C:\Scan gets a backslash and /opt/scan a
      // slash.
      data += plat::path::isWindowsPath(data) ? '\\' : '/';
    }
    return data;
  }
  return std::nullopt;
}

void copyField(char (&field)[sizeof(TW_STR32)], const std::string& text) {
  std::memset(field, 0, sizeof field);
  // The last byte stays zero, so a name longer than the field is cut and still terminated. The
  // names may have up to 40 characters, more than a TW_STR32 holds.
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

}  // namespace

std::string VersionText(unsigned major, unsigned minor) {
  char text[32];
  // The minor number gets at least two digits: 1 and 5 give "1.05".
  std::snprintf(text, sizeof text, "%u.%02u", major, minor);
  return text;
}

std::string DefaultTransferFile() { return plat::path::join(currentDirectory(), "TWAIN.TMP"); }

bool LoadConfiguration(TwnIfSession& s) {
  const CfgFile config(configPath());
  const auto manufacturer = config.text("Data Source Information", "Manufacturer", kNameRoom);
  const auto family = config.text("Data Source Information", "ProductFamily", kNameRoom);
  const auto name = config.text("Data Source Information", "Name", kNameRoom);
  if (!manufacturer || !family || !name) return false;

  const auto folder = driverFolder("SOFTWARE\\" + *manufacturer + "\\" + *family + "\\" + *name);
  if (!folder) return false;
  s.DriverDir = *folder;

  const CfgFile driver(plat::path::fromWindows(s.DriverDir + "drvcfg.cfg"));
  const auto host = driver.text("Device Interface", "Name");
  const auto major = driver.number("Driver Information", "MajorVersion");
  const auto minor = driver.number("Driver Information", "MinorVersion");
  const auto information = driver.text("Driver Information", "Information", kNameRoom);
  const auto imageFiles = driver.text("File Io", "Name");
  const auto formats = driver.number("File Io", "SupportNum");
  // Information is not in this test because a version text can stand in for it below.
  if (!host || !major || !minor || !imageFiles || !formats) return false;
  s.HostPath = plat::path::fromWindows(s.DriverDir + *host);
  s.ImageFileLibPath = plat::path::fromWindows(s.DriverDir + *imageFiles);
  // Keys exist for at most 15 formats; the list keeps the first five of
  // the codes TWFF_TIFF to TWFF_JFIF, and no other value takes a place.
  CapEnum formatList;
  // SupportNum above 15 is cut to 15, but a missing Type key below the limit fails the whole load.
  // With SupportNum = 0 the list stays empty.
  for (uint32_t i = 0; i < std::min(*formats, kFormatKeys); ++i) {
    const auto type = driver.number("File Io", ("Type" + std::to_string(i)).c_str());
    if (!type) return false;
    // Compared before the cast to 16 bits: 65538 would otherwise become 2 and pass for TWFF_BMP.
    if (*type <= TWFF_JFIF && formatList.NumItems < kFormatRoom)
      formatList.ItemList[formatList.NumItems++] = TW_UINT16(*type);
  }
  // The default is the last BMP entry.
  for (TW_UINT32 i = 0; i < formatList.NumItems; ++i)
    if (formatList.ItemList[i] == TWFF_BMP) formatList.DefaultIndex = i;

  TW_IDENTITY& id = s.DsIdentity;
  id = {};
  id.Version.MajorNum = TW_UINT16(*major);
  id.Version.MinorNum = TW_UINT16(*minor);
  id.Version.Language = TWLG_ENGLISH;
  id.Version.Country = TWCY_JAPAN;
  // Cut to 16 bits like MajorNum and MinorNum, so the text and the numbers agree.
  copyField(id.Version.Info, information ? *information : VersionText(*major & 0xffff, *minor & 0xffff));
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 6;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  copyField(id.Manufacturer, *manufacturer);
  copyField(id.ProductFamily, *family);
  copyField(id.ProductName, *name);
  s.AppIdentity = {};
  s.State = 3;
  s.OpenCount = 0;

  const auto feeder = driver.number("Driver Information", "AutoDocumentFeeder");
  if (!feeder) return false;
  // Limited before the cast to 8 bits: 257 would otherwise turn into 1 and enable the feeder.
  s.CapValues = InitialCapValues(static_cast<uint8_t>(std::min<uint32_t>(*feeder, 255)), formatList);
  s.DocumentNumber = s.PageNumber = s.FrameNumber = 1;
  s.XferFileName = DefaultTransferFile();
  // The first listed format, not the default entry of the list, which may be a later BMP.
  s.XferFileFormat = formatList.NumItems ? formatList.ItemList[0] : 0;

  const auto debug = config.number("Data Source Information", "DebugMode");
  // The switch is read from Config.cfg, not from drvcfg.cfg, and a missing key means no logging.
  s.Logging = debug && *debug != 0;
  s.InCall = false;
  s.AppWindow = 0;
  s.AppClassName.clear();
  TwnIfLog("DllMain() [fdwReason = DLL_PROCESS_ATTACH]");
  return true;
}

}  // namespace scansource
