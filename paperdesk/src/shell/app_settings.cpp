// The settings read at start-up: Paperdesk.cfg and the program key, the
// working folders and the stored window settings.  Registry values that
// are missing, too long or of another type give their defaults.
#include <paperdesk/app.h>
#include <paperdesk/app_settings.h>
#include <paperdesk/app_window_settings.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace paperdesk {

namespace {

namespace reg = plat::registry;

// Strings are read into a 300-byte buffer: a longer one counts as absent.
constexpr size_t kRegistryStringBytes = 300;

class ProgramKey {
 public:
  explicit ProgramKey(const std::string& path) {
    open_ = reg::Key::open(reg::Hive::LocalMachine, path, key_) == reg::Result::Ok;
  }
  bool string(const char* name, std::string& out) const {
    std::string v;
    if (!open_ || key_.queryString(name, v) != reg::Result::Ok || v.size() >= kRegistryStringBytes) return false;
    out = std::move(v);
    return true;
  }
  bool dword(const char* name, uint32_t& out) const {
    return open_ && key_.queryDword(name, out) == reg::Result::Ok;
  }
  template <class T>
  bool number(const char* name, T& out) const {
    uint32_t v = 0;
    if (!dword(name, v)) return false;
    out = T(v);
    return true;
  }

 private:
  reg::Key key_;
  bool open_ = false;
};

// A folder value: Windows paths map into the suite root, native ones stay.
std::string nativeFolder(const std::string& value) {
  return plat::path::isWindowsPath(value) ? plat::path::fromWindows(value) : value;
}

// The folder with a separator at its end.
std::string withSeparator(std::string folder) {
  if (CPaperdeskApp::ReverseFindChar(folder, '/') < int(folder.size()) - 1) folder += '/';
  return folder;
}

// The folder named by `value` of the key, or `def`, ending in a separator.
std::string folderValue(const ProgramKey& key, const char* value, const std::string& def) {
  std::string v;
  return withSeparator(key.string(value, v) ? nativeFolder(v) : def);
}

// One level; an existing folder is no error and a failure is not reported.
void makeFolder(const std::string& folder) { (void)::mkdir(folder.c_str(), 0755); }

// A decimal setting as an unsigned number: leading digits, 0 for none.
uint32_t decimal(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

AppSettings::AppSettings(std::string programFolder)
    : programFolder_(std::move(programFolder)), configFilePath_(plat::path::join(programFolder_, "Paperdesk.cfg")) {}

void AppSettings::readProgramKeyFolders() {
  const std::string keyPath = registryKeyNames_.programKey();
  {
    ProgramKey key(keyPath);
    std::string dir = programFolder_;
    if (key.string("Directory Path", dir)) dir = nativeFolder(dir);
    // A folder that cannot be entered is no failure: the folders below
    // still take it as their base.
    (void)(::chdir(dir.c_str()) == 0);
    directoryPath_ = withSeparator(dir);
  }
  {
    ProgramKey key(keyPath);
    desktopPath_ = folderValue(key, "Desktop Path", directoryPath_ + "Desktop");
    dustboxPath_ = folderValue(key, "Dustbox Path", directoryPath_ + "Dustbox");
  }
  makeFolder(desktopPath_);
  makeFolder(dustboxPath_);
  viewer_ = {};
  {
    ProgramKey key(keyPath);
    if (key.string("Viewer", viewer_.command) && !viewer_.command.empty())
      viewer_.workFolderGiven = key.string("Viewer work folder", viewer_.workFolder);
    if (key.string("Read-Only viewer", viewer_.readOnlyCommand) && !viewer_.readOnlyCommand.empty()) {
      key.string("Read-Only viewer execution switch", viewer_.readOnlySwitch);
      viewer_.readOnlyWorkFolderGiven = key.string("Read-Only viewer work folder", viewer_.readOnlyWorkFolder);
    }
  }
}

void AppSettings::readDocumentManagerSettings() {
  const char* dm = "Document Manager";
  const std::string& cfg = configFilePath_;
  DocumentManagerSettings& s = settings_;
  std::string v;
  CPaperdeskApp::GetConfigString(dm, "Manufacturer", "RQTN, Inc.", s.manufacturer, cfg);
  CPaperdeskApp::GetConfigString(dm, "Group", "Digital Paperdesk", s.group, cfg);
  CPaperdeskApp::GetConfigString(dm, "Caption", "Digital Paperdesk", s.caption, cfg);
  CPaperdeskApp::GetConfigString(dm, "MajorVer", "2", v, cfg);
  s.majorVer = decimal(v);
  CPaperdeskApp::GetConfigString(dm, "MinorVer", "0", v, cfg);
  s.minorVer = decimal(v);
  CPaperdeskApp::GetConfigString(dm, "ExpandFunction", "0", v, cfg);
  s.expandFunction = decimal(v);
  s.convertPrinterName.clear();
  s.convertPrinterIniFile.clear();
  if (s.expandFunction & 1) {
    CPaperdeskApp::GetConfigString(dm, "ConvertionPrinterDriverName", "", s.convertPrinterName, cfg);
    if (s.convertPrinterName.empty()) s.expandFunction &= ~1u;
  }
  if (s.expandFunction & 1) {
    CPaperdeskApp::GetConfigString(dm, "ConvertionPrinterDriverIniFile", "", s.convertPrinterIniFile, cfg);
    if (s.convertPrinterIniFile.empty()) s.expandFunction &= ~1u;
  }
}

void AppSettings::readWindowSettings(WindowSettings& w) const {
  const std::string keyPath = registryKeyNames_.programKey();
  {
    ProgramKey key(keyPath);
    key.number("Tool bar", w.toolBar);
    key.number("Status bar", w.statusBar);
  }
  {
    ProgramKey key(keyPath);
    uint32_t mode = 0;
    if (key.dword("View mode", mode)) w.viewMode = mode != 0;
  }
  ProgramKey key(keyPath);
  int32_t r[4];
  if (key.number("Window left position", r[0]) && key.number("Window right position", r[1]) &&
      key.number("Window top position", r[2]) && key.number("Window bottom position", r[3])) {
    w.left = r[0];
    w.right = r[1];
    w.top = r[2];
    w.bottom = r[3];
  }
  const int32_t width = w.right - w.left;
  if (width > 0) w.documentViewArea = width - width / 4;
  uint32_t area = 0;
  if (key.dword("Document view area", area) && area < uint32_t(width)) w.documentViewArea = int32_t(area);
  if (w.documentViewArea > 0) {
    const int32_t eighth = w.documentViewArea / 8;
    w.columns[0] = eighth * 2;
    for (int i = 1; i < 5; ++i) w.columns[i] = eighth;
  }
  int32_t c[5];
  if (key.number("List view name column size", c[0]) && key.number("List view number of pages column size", c[1]) &&
      key.number("List view size column size", c[2]) && key.number("List view type column size", c[3]) &&
      key.number("List view date column size", c[4])) {
    for (int i = 0; i < 5; ++i) w.columns[i] = c[i];
  }
}

void AppSettings::Read(WindowSettings& window) {
  configFilePath_ = plat::path::join(programFolder_, "Paperdesk.cfg");
  const std::string& cfg = configFilePath_;
  CPaperdeskApp::GetConfigString("Registry", "Manufacturer", "RQTN", registryKeyNames_.manufacturer, cfg);
  CPaperdeskApp::GetConfigString("Registry", "Group", "Norvalent-QLS", registryKeyNames_.group, cfg);
  CPaperdeskApp::GetConfigString("Registry", "Name", "Document Manager", registryKeyNames_.name, cfg);

  readProgramKeyFolders();
  readDocumentManagerSettings();
  const std::string keyPath = registryKeyNames_.programKey();
  convertPath_.clear();
  if (settings_.expandFunction & 1) {
    ProgramKey key(keyPath);
    convertPath_ = folderValue(key, "Convert Path", directoryPath_ + "Import");
    makeFolder(convertPath_);
  }
  {
    ProgramKey key(keyPath);
    tempPath_ = folderValue(key, "Temp Path", directoryPath_ + "Temp");
    makeFolder(tempPath_);
  }
  readWindowSettings(window);

  std::string v;
  CPaperdeskApp::GetConfigString("Document Manager", "HelpFile", "", v, cfg);
  settings_.helpFile = v.empty() ? std::string() : directoryPath_ + v;
  CPaperdeskApp::GetConfigString("Document Manager", "DebugMode", "0", v, cfg);
  settings_.debugMode = uint8_t(decimal(v));
}

std::string AppSettings::libraryFolder(const char* value) const {
  ProgramKey key(registryKeyNames_.programKey());
  return folderValue(key, value, directoryPath_);
}

}  // namespace paperdesk
