#pragma once
// The four stores the panel edits, as the fax tools share them: Dedid.cfg in
// the program folder (the registry key names and two switches), the
// registry values of the fax tools and of the device stack, [Setteidata] of
// Handoff.ini in the Windows folder (the outside-line prefixes and the PIN)
// and row 0 of datPhonebook in DeDid.mdb (the sender's own data).  Every
// access opens and closes its file or key.  Failed writes come back to the
// caller, which reports them; the PIN is never logged.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace habitat {

inline constexpr std::string_view kDedidCfg = "Dedid.cfg";
inline constexpr std::string_view kHandoffIni = "Handoff.ini";
inline constexpr std::string_view kDatabase = "DeDid.mdb";
inline constexpr std::string_view kLabelFile = "CoverletLabel.ini";
inline constexpr const char* kSetteidata = "Setteidata";

// The program-wide values of the start.
struct Program {
  std::string folder;      // the program folder (label file, Dedid.cfg, DeDid.mdb)
  std::string dedidCfg;
  std::string handoffIni;  // in the Windows folder
  std::string databasePath;
  std::string labelFile;
  int32_t pinPage = 1;     // [Initialization] PinCode: 0 no PIN page, 1 the page with its texts and PIN
  unsigned codePage = 1252;  // the ANSI code page of [Initialization] CountryCode, for the byte limits
};
Program programFor(const std::string& folder);

// --- Dedid.cfg and the registry -------------------------------------------
inline constexpr const char* kIniLoss = "INI_LOSS";
inline constexpr const char* kRegLoss = "REG_LOSS";

// A key of Dedid.cfg trimmed, "LOSS" when absent; with the file missing a
// beep and "Not Found This File (Dedid.cfg)", and an empty text.
std::string readDedidSetting(const Program& p, const char* section, const char* key);
// A registry value of the fax tools ("Connected Form", "Mfp Data Path":
// under fax_subkey) or of the device stack (any other: mfp_subkey):
// "INI_LOSS" when Dedid.cfg lacks the key name, "REG_LOSS" when the key or
// the value is missing.
std::string readRegistrySetting(const Program& p, std::string_view valueName);
// "Client" 0, "Server" 1, anything else 2; and back ("Local" for 2 and others).
int connectionIndex(std::string_view connectedForm);
std::string connectedForm(int index);
// Writes a REG_SZ value under the key that Dedid.cfg's [initialization]
// `dedidKey` names; false when it could not be written.
bool writeRegistrySetting(const Program& p, const char* dedidKey, std::string_view valueName, std::string_view text);
// [Initialization] Connection, default 1: 0 locks the connection mode.
bool connectionLocked(const Program& p);

// --- Handoff.ini [Setteidata] ----------------------------------------------
struct DialSettings {
  std::string local;          // localghassinno, line kind 1
  std::string longDistance;   // longghassinno, line kind 2
  std::string international;  // nhassinno, line kind 3
  std::string pin;            // PinCode; read only when the PIN page switch is 1
  int32_t pinPosition = 0;    // PinCodeflg, 0 when absent: 0 none, 1 before, 2 after the number
};
DialSettings loadDialSettings(const Program& p);
// The prefixes, the PIN and, when given, PinCodeflg (nothing selected
// leaves the stored flag as it is).  The file is made readable by its
// user only.  The labels of the settings that could not be written (52,
// 53, 50, 194, 190: the panel's captions of the boxes and the options).
std::vector<int> writeDialSettings(const Program& p, const DialSettings& d, std::optional<int> pinPosition);

// --- DeDid.mdb datPhonebook row 0 ------------------------------------------
// The texts of row 0 in the panel's order: CompanyName, syozoku, Name,
// yakusyoku, address, gaisentel, naisentel, gaisenfax, naisenfax,
// mailaddress; and countryno as a text, empty for -1.
inline constexpr std::array<const char*, 10> kOwnColumns = {
    "CompanyName", "syozoku", "Name", "yakusyoku", "address",
    "gaisentel", "naisentel", "gaisenfax", "naisenfax", "mailaddress"};
struct OwnData {
  std::array<std::string, 10> texts;
  std::string country;
};
enum class OwnLoad { Loaded, NoRow, CannotOpen, NullCountry };
OwnLoad loadOwnData(const Program& p, OwnData& out);
// Edits row 0, or adds it with tourokuid 0, foldaid 0, faxcheck "0" and
// keisyou empty; countryno -1 unless the country box is a number.  Empty
// boxes are empty texts, never Null.  False when it could not be written.
bool saveOwnData(const Program& p, const OwnData& d);

// --- the page-3 values and their save ----------------------------------------
struct PathValues {
  int connection = 2;
  std::string mfp, out, in;  // Mfp Data Path, Out Data Path, In Data Path
};
PathValues loadPathValues(const Program& p);
struct PathSave {
  std::vector<int> changedLabels;  // 172, 185, 183, 184 in this order: the values written
  std::vector<int> failedLabels;   // the same labels: the values that could not be written
};
// Writes what differs from `remembered` (exact compare) and remembers what
// was written; a value that could not be written stays different, so that
// the next save tries it again.
PathSave savePathValues(const Program& p, PathValues& remembered, const PathValues& now);

// --- the folder choice ---------------------------------------------------------
// The marker file of a mode: 0 "SndLogbook.mdb", 1 "RcvLogbook.mdb", 2 "Porter.exe".
std::string_view markerFile(int mode);
// What a browse button does with its box: the folder the user located by
// its marker file, or the text it keeps.  `title` is the dialog's title,
// `filterText` the filter's text, `programTitle` the title of the
// "Network Error" box.
std::string browseDataFolder(QWidget* parent, const Program& p, const std::string& boxText, int mode,
                             const std::string& title, const std::string& filterText, const std::string& programTitle);

}  // namespace habitat
