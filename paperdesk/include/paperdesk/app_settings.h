#pragma once
// The settings read at start-up: the program folder and its Paperdesk.cfg,
// the names of the program key, the working folders (made when missing),
// the viewer commands, the [Document Manager] settings of Paperdesk.cfg
// and the main window's stored settings.
#include <cstdint>
#include <string>

namespace paperdesk {

struct WindowSettings;

// The [Document Manager] settings of Paperdesk.cfg.
struct DocumentManagerSettings {
  std::string manufacturer, group, caption;
  uint32_t majorVer = 0, minorVer = 0;
  uint32_t expandFunction = 0;  // bit 0 capture-printer functions, bit 1 shared folders
  std::string convertPrinterName, convertPrinterIniFile;
  std::string helpFile;  // full path, empty without help
  uint8_t debugMode = 0;
};

// The three parts of the program key "SOFTWARE\<manufacturer>\<group>\<name>".
struct RegistryKeyNames {
  std::string manufacturer, group, name;
  std::string programKey() const { return "SOFTWARE\\" + manufacturer + "\\" + group + "\\" + name; }
};

struct ViewerSettings {
  bool workFolderGiven = false;
  std::string command, workFolder;
  bool readOnlyWorkFolderGiven = false;
  std::string readOnlyCommand, readOnlySwitch, readOnlyWorkFolder;
};

class AppSettings {
 public:
  explicit AppSettings(std::string programFolder);

  // Reads Paperdesk.cfg and the program key, makes the working folders and
  // fills `window` with the stored window settings.  Nothing here fails:
  // missing or unusable values give their defaults.
  void Read(WindowSettings& window);
  // The folder named by `value` of the program key, else the Directory
  // Path, ending in a separator.
  std::string libraryFolder(const char* value) const;

  const std::string& programFolder() const { return programFolder_; }
  const std::string& configFilePath() const { return configFilePath_; }
  const std::string& directoryPath() const { return directoryPath_; }
  const std::string& desktopPath() const { return desktopPath_; }
  const std::string& dustboxPath() const { return dustboxPath_; }
  const std::string& convertPath() const { return convertPath_; }
  const std::string& tempPath() const { return tempPath_; }
  const DocumentManagerSettings& settings() const { return settings_; }
  const RegistryKeyNames& registryKeyNames() const { return registryKeyNames_; }
  const ViewerSettings& viewer() const { return viewer_; }
  ViewerSettings& viewer() { return viewer_; }

 private:
  void readProgramKeyFolders();
  void readWindowSettings(WindowSettings& w) const;
  void readDocumentManagerSettings();

  std::string programFolder_;
  std::string configFilePath_;
  std::string directoryPath_, desktopPath_, dustboxPath_, convertPath_, tempPath_;
  ViewerSettings viewer_;
  DocumentManagerSettings settings_;
  RegistryKeyNames registryKeyNames_;
};

}  // namespace paperdesk
