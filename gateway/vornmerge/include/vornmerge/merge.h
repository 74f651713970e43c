#pragma once
// The journal merge: its settings file, the table names of journal files,
// the output name rule and the merge itself through the ODBC drivers.
#include <optional>
#include <string>
#include <vector>

namespace vornmerge {

// The settings the dialog keeps; typePos is -1 when no type is selected.
struct MergeSettings {
  std::string inputFolder;
  std::string outputFile;
  int typePos = 0;
  bool remember = false;
};

// "VornMerge.ini" in the current folder.
std::string settingsPath();
// Reads the settings file when it exists and asks to be remembered;
// otherwise `s` stays as it is.
void LoadMergeSettings(MergeSettings& s, const std::string& path);
// Writes the settings when `s.remember` is set; nothing otherwise.
void SaveMergeSettings(const MergeSettings& s, const std::string& path);

// The type word of a type position ("Excel" for 0, "" for none).
std::string typeWord(int typePos);

// The first installed ODBC driver whose name holds `word` (case counts).
bool FindOdbcDriver(const std::string& word, std::string& name);

// The output name with ".xls" appended unless its first ".xls" (case
// ignored) is its very end.
std::string withXlsExtension(const std::string& name);

// The text driver's table of a journal file, quoted between backquotes
// ("a.b.csv" gives `a.b#csv`); nothing for a name with a control character.
std::optional<std::string> journalTable(const std::string& fileName);

// The query of all rows of the journals, equal rows once, by IDENTIFICATION.
std::string journalQuery(const std::vector<std::string>& tables);

// What a merge ended with: the message to show.
struct MergeOutcome {
  bool ok = false;
  std::string message;
  bool incomplete = false;  // a journal's last row may be cut short (told in the message)
};

// Merges the journal files (names in `inputFolder`) into the Journal
// table of the output workbook, once the input was validated.
MergeOutcome mergeJournals(const std::string& inputFolder, const std::vector<std::string>& files,
                           const std::string& outputFile, int typePos);

}  // namespace vornmerge
