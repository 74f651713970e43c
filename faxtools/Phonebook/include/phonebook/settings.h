#pragma once
// The phone-book editor's program-wide values and its start-up checks:
// the paths of its files in the program folder, the fax settings of
// "Dedid.cfg" and the registry keys they name, and the sort column of the
// entry lists.
#include <cstdint>
#include <string>
#include <string_view>

namespace phonebook {

class Labels;

inline constexpr std::string_view kProgramTitle = "Phonebook";  // the per-user settings store's application
inline constexpr std::string_view kDedidCfg = "Dedid.cfg";
inline constexpr std::string_view kFaxDatabase = "DeDid.mdb";
inline constexpr std::string_view kInitSection = "Initialization";

// The values every window of the program shares.
struct PhonebookState {
  std::string programFolder, databasePath, labelFilePath, dedidCfg;
  std::string faxSubkey;
  int32_t countryCode = 0;      // 1 or 81 once the check has passed
  std::string nameSortColumn;   // "name" (1) or "kananame" (81)
  std::string directoryPath;    // the device folder, read by the import
  int32_t editEntryId = 0;      // the entry the entry editor opens; 0 a new one
  int32_t openGroupId = 0;      // the group current when an editor opened; 0 none
  int32_t renameGroupId = 0;
  std::string renameGroupName;
  std::string previousDialText;
};

// SetFilePaths: the database, the label file and Dedid.cfg of the folder.
void setFilePaths(PhonebookState& s, const std::string& programFolder);

// CheckFaxSettings without its box: 0 when start-up may go on, else the
// label of the failure: 129 for no "fax_subkey" or a "CountryCode" that is
// missing, 0, no number or none of 1 and 81; 130 when the fax program's
// key has no "SOFTWARE NAME".  Sets faxSubkey, countryCode and, on
// success, nameSortColumn.
int settingsFailureLabel(PhonebookState& s);
// CheckFaxSettings: true when the settings are unusable, after the box
// (the label's text, caption "ERROR", stop icon, OK).
bool checkFaxSettings(PhonebookState& s, const Labels& labels);

// ReadDirectoryPath: "Directory Path" of the registry key under
// HKEY_LOCAL_MACHINE into directoryPath; true when it is empty.
bool readDirectoryPath(PhonebookState& s, std::string_view key);

}  // namespace phonebook
