#pragma once
// The fax sender's settings: "Dedid.cfg" in the program folder and the
// registry values under the keys it names, read once at start-up into
// DispatcherSettings, which every other part of the fax sender reads.
#include <cstdint>
#include <string>
#include <string_view>

namespace dispatcher {

inline constexpr std::string_view kDedidCfg = "Dedid.cfg";
inline constexpr std::string_view kFaxDatabase = "DeDid.mdb";
inline constexpr std::string_view kLanguageIni = "Language.ini";
inline constexpr std::string_view kSendOptionsFile = "SDset.lst";
inline constexpr std::string_view kHandoffIni = "Handoff.ini";

// A number value of the registry that cannot be read.
inline constexpr uint32_t kMissingNumber = 10;

struct DispatcherSettings {
  // SetProgramPaths: native paths in the program folder.
  std::string programFolder, dedidCfg, database, languageIni, sendOptions;
  std::string habitatExe, logbookExe, coverletExe, phonebookExe;

  // Dedid.cfg
  std::string faxSubkey, mfpSubkey;
  int32_t countryCode = 0;
  int32_t fontSwitch = 0;
  int32_t retry = 0;
  int32_t interval = 0;

  // HKEY_LOCAL_MACHINE\<fax_subkey>: texts as stored (Windows paths).
  std::string softwareName, tiffFileName, mfpDataPath, printerDriverName, objectName, connectedForm;
  uint32_t tiffTimeout = kMissingNumber;
  uint32_t portctrlSendStart = kMissingNumber;
  uint32_t portctrlStartedStart = kMissingNumber;
  // HKEY_LOCAL_MACHINE\<mfp_subkey>
  std::string outDataPath, directoryPath;

  // The document named on the command line (enclosing quotes removed).
  std::string commandDocument;

  // SetTempFileNames: the work folder "common" of the program folder and
  // the work files in it.
  std::string commonFolder, coverSheetName, previewTif, workCoverSheet, renderedCoverSheet;
  // SetConversionTempNames: the send's work files in the same folder.
  std::string resizeTif, toResolutionTif, crossResizeTif, crossToResolutionTif;
  std::string computerName;    // ReadComputerName, at most 31 bytes
  std::string nameSortColumn;  // SetNameSortColumn
  std::string handoffIni;      // SetHandoffIniPath
  uint64_t tiffFileLength = 0;  // the document TIFF's length and write time as last seen
  int64_t tiffFileTime = 0;     // nanoseconds since the epoch

  // The native paths of the registry's folders and files.
  std::string documentTiff() const;
  std::string outFolder() const;
  std::string deviceFolder() const;
  std::string capabilityTable() const;  // "Lcapa.tbl" in the Mfp Data Path
  unsigned codePage() const;
};

// SetProgramPaths: the program and tool paths of `programFolder`.
void setProgramPaths(DispatcherSettings& s, const std::string& programFolder);
// SetTempFileNames, SetNameSortColumn, ReadComputerName, SetHandoffIniPath.
void setTempFileNames(DispatcherSettings& s, std::string_view coverSheetName);
void setConversionTempNames(DispatcherSettings& s);
void setNameSortColumn(DispatcherSettings& s);
void readComputerName(DispatcherSettings& s);
void setHandoffIniPath(DispatcherSettings& s);

// ReadDedidCfg: the trimmed value of a key of the file, at most 259 bytes
// (never cut inside a character); empty when missing.
std::string readDedidCfg(const std::string& dedidCfg, std::string_view section, std::string_view key);
// A whole number of Dedid.cfg: `def` when the key is missing, empty or not
// a whole number.
int32_t readDedidNumber(const std::string& dedidCfg, std::string_view section, std::string_view key, int32_t def);

// The registry readers under HKEY_LOCAL_MACHINE: the text up to its first
// NUL, at most 259 bytes, empty when unreadable; a 32-bit number, 10 when
// unreadable (the key missing included).
std::string readRegistryString(std::string_view subkey, std::string_view valueName);
uint32_t readRegistryDword(std::string_view subkey, std::string_view valueName);

// What ReadSettings found: the first check that failed, with its box.
struct SettingsCheck {
  bool ok = true;
  std::string_view textKey, captionKey;  // Message50 / MessageCaption13 or Message51 / MessageCaption18
  std::string what;                      // the key or value that failed
};
// Reads Dedid.cfg and both registry keys in the order of the checks.
SettingsCheck checkSettings(DispatcherSettings& s);

}  // namespace dispatcher
