#pragma once
// MFPSETCM.CFG: the settings editor's texts and its few settings that do not
// depend on the device model, read once at start-up from the CFG folder
// below the program folder.
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

inline constexpr const char* kCommonCfgName = "MFPSETCM.CFG";

// One key of MFPSETCM.CFG.
struct CommonCfgKey {
  const char* section;  // without brackets: "MainWindow"
  const char* key;
  bool quoted;          // the quoted value, else the plain value
  bool escapes;         // "\r" and "\n" become line ends after reading
  std::string missing;  // the report when the value is empty after reading; empty: not required
};

// Every key, in the order of the file's sections.
const std::vector<CommonCfgKey>& CommonCfgKeys();
// The sections, in the order in which headers are matched.
const std::vector<std::string_view>& CommonCfgSections();

class CMfpCommonCfg {
 public:
  CMfpCommonCfg();

  // The folder holding MFPSETCM.CFG, with a trailing separator (the CFG
  // folder below the program folder unless set).
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // Reads the file: 1 when read to its end; -1, after a message box, when
  // it cannot be opened ("File Not Found MFPSETCM.CFG") or read ("Read
  // Error MFPSETCM.CFG").  Lines before a read error stay read.
  int Read();
  // The same on lines already in memory.
  void ReadLines(const std::vector<std::string>& lines);

  // The value of a key (`section` without brackets); empty for an unknown key.
  const std::string& Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string value);

  const std::vector<std::string>& AutoCreateRegistry() const { return autoCreate_; }
  // 1 when a non-empty "ReceiveTimeOut" was read.
  int ReceiveTimeOutRead() const { return receiveTimeOutRead_; }
  // True when check reports are shown in message boxes ("ErrorDisp" exactly "On").
  bool ErrorDisplay() const { return Get("General", "ErrorDisp") == "On"; }
  // The application name: [MainWindow] "Title", "Prefs" while it is empty.
  std::string AppName() const;

 private:
  void readLine(std::string_view line);

  std::string folder_;
  std::vector<std::string> values_;  // one per CommonCfgKeys() entry
  std::vector<std::string> autoCreate_;
  int receiveTimeOutRead_ = 0;
  int section_ = -1;
};

}  // namespace prefs
