#pragma once
// The journal viewer's settings: its texts ("Language_Log.ini"), the keys
// of "Dedid.cfg" and the registry values under the keys that file names,
// read once at start-up into LogbookSettings.
//
// A reader returns one of three markers in place of a value it cannot
// read: "LOSS" (a key of an INI file), "INI_LOSS" (the Dedid.cfg key that
// names a registry key) and "REG_LOSS" (the registry value).  They are
// compared as exact texts, so a value that is literally a marker reads as
// missing.
#include <plat/ui/texts.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace logbook {

inline constexpr std::string_view kLoss = "LOSS";
inline constexpr std::string_view kIniLoss = "INI_LOSS";
inline constexpr std::string_view kRegLoss = "REG_LOSS";

inline constexpr std::string_view kLabelFile = "Language_Log.ini";
inline constexpr std::string_view kLabelSection = "LogManagerLabelName";
inline constexpr std::string_view kDedidCfg = "Dedid.cfg";
inline constexpr std::string_view kInitSection = "initialization";

// An INI value as the viewer reads it: trimmed, at most 259 bytes, "LOSS"
// when the key or the file is missing.
inline const plat::ui::TextRules kIniRules{
    .missing = std::string(kLoss), .maxBytes = 259, .trim = plat::ui::TextRules::Trim::Both};

// The viewer's texts: keys of [LogManagerLabelName] of Language_Log.ini,
// read by kIniRules.
class Labels : public plat::ui::Texts {
 public:
  Labels() = default;
  explicit Labels(std::string file) : Texts(std::move(file), std::string(kLabelSection), kIniRules) {}
  // The value as a whole number; `def` when it is missing or none.
  int32_t number(std::string_view key, int32_t def) const;
};

std::string readIniText(const std::string& file, std::string_view section, std::string_view key);

// The registry under HKEY_LOCAL_MACHINE, read only: a text up to its first
// NUL, "REG_LOSS" when the key or value cannot be read or the value is
// longer than 260 bytes; a 4-byte number, 0 when it cannot be read.
std::string readRegistryString(std::string_view subkey, std::string_view valueName);
uint32_t readRegistryNumber(std::string_view subkey, std::string_view valueName);

enum class ConnectionMode { Server, Client, Local };

struct LogbookSettings {
  // SetFilePaths
  std::string programFolder, labelFile, dedidCfg;
  // ReadDataPath: native paths of the journal files, and their folders
  // with a trailing separator (the form Ledger takes).
  std::string sendLogPath, recvLogPath;
  std::string outDataFolder, inDataFolder, userListPath;
  ConnectionMode mode = ConnectionMode::Local;
  std::string startArgument;  // the whole command line after the program name
  bool isAdministrator = false;
  std::string computerName;
  int16_t countryCode = 1;

  bool receiveFirst() const { return startArgument == "-r"; }
  // A Server started without "-r" shows the login form first.
  bool needsLogin() const { return mode == ConnectionMode::Server && !receiveFirst(); }

  // ReadDedidCfg, ReadDataPath ("Out Data Path" or "In Data Path"),
  // ReadFaxSetting (trimmed), ReadViewerSetting, ReadFaxSettingNumber.
  std::string dedid(std::string_view key) const { return readIniText(dedidCfg, kInitSection, key); }
  std::string readDataPath(std::string_view valueName);
  std::string readFaxSetting(std::string_view valueName) const;
  std::string readViewerSetting(std::string_view valueName) const;
  uint32_t readFaxSettingNumber(std::string_view valueName) const;
};

// SetFilePaths.
void setFilePaths(LogbookSettings& s, const std::string& programFolder);

// The start-up up to the main window (LogbookMdl::Main without its last
// step): the label file, the journal paths, the connection mode, the
// command line and the single instance.  Each failure shows its box and
// gives false; `takeInstance` applies the single-instance rule and gives
// false when another instance took over.  On true the caller shows the
// login form when `needsLogin`, then the main window; `isAdministrator` is
// set (a Server has user rights until the administrator logs in).
bool startUp(LogbookSettings& s, const Labels& labels, std::string_view commandLine,
             const std::function<bool()>& takeInstance);

// JournalFileExists: true when the file exists; otherwise the Message20
// box (warning icon, caption Form) and false.
bool journalFileExists(const std::string& path, const Labels& labels);

}  // namespace logbook
