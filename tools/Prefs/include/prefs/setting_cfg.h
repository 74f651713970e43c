#pragma once
// PREFS.CFG: one device model's definition of what the settings editor
// shows (item trees, jobs of pages of item controls, journal columns,
// printable lists) and how it maps onto the device's setting data (default
// values, companion and sum variables, check texts).  Setting data is
// addressed by a group name and a variable name throughout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

class CMfpCommonCfg;

inline constexpr const char* kSettingCfgName = "PREFS.CFG";

// One CONTROL line split into its fields (see CMfpSettingCfg for the form).
struct ItemDefinition {
  std::vector<std::string> fields;

  static ItemDefinition Parse(std::string_view line);
  size_t Count() const { return fields.size(); }
  bool Present(size_t i) const { return i < fields.size(); }
  bool Set(size_t i) const { return i < fields.size() && !fields[i].empty(); }
  // The field, empty when the line does not have it.
  const std::string& Field(size_t i) const;
  // The field read as a decimal number (0 when absent or not a number).
  int Number(size_t i) const;
  // "STATIC" and "GROUPBOX" lines have their control type in field 0, every
  // other line in field 2.
  const std::string& ControlType() const;
  // A list entry "text=value": each side trimmed of white space, then of
  // double quotes; without "=" the text is empty and the entry the value.
  static void SplitListEntry(std::string_view entry, std::string& text, std::string& value);
};

// A tree of setting items ([UserItem] or [ServiceItem]): parallel arrays.
struct ItemTree {
  std::vector<std::string> name, job, object;
  std::vector<uint16_t> number, parent;
  std::vector<int> line;  // the entry's line in the file, from 1
  size_t Count() const { return name.size(); }
};

struct JournalColumn {
  std::string key, title;
  uint8_t alignment = 0;  // 1 right, 2 centred, anything else left
  std::vector<std::string> values, texts;
};

struct DefaultGroup {
  std::vector<std::string> variables, values;
};

struct FigureAndTypeGroup {
  std::vector<std::string> variables, figureVariables, typeVariables, typeBits;
};

struct SumVariableGroup {
  std::vector<std::string> sums;
  std::vector<std::vector<std::string>> members;
};

struct SettingPage {
  std::string name;
  std::vector<std::string> controls, inits, actions;
  std::vector<int> controlLines;  // the line each control begins on, from 1
};

struct SettingJob {
  std::string name;
  std::vector<SettingPage> pages;
};

class CMfpSettingCfg {
 public:
  // `common` gives the texts of the read failures and the message boxes' caption.
  explicit CMfpSettingCfg(const CMfpCommonCfg& common) : common_(common) {}

  // The model's folder, with a trailing separator.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // Reads PREFS.CFG from the model's folder: 1 when read to its end; -1,
  // after a message box with [ErrorMessage] "PrefsFileOpen" or
  // "PrefsFileRead", when it cannot be opened or read.  Lines read before a
  // read error stay.  Every call adds to what was read before.
  int Read();
  // The same on lines already in memory.
  void ReadLines(const std::vector<std::string>& lines);

  // Lookups; every comparison is exact and case-sensitive.
  bool GetDefaultValue(std::string_view group, std::string_view variable, std::string& value) const;
  int FindFigureAndType(std::string_view group, std::string_view variable, const FigureAndTypeGroup** entry) const;
  bool IsPriorityVariable(std::string_view group, std::string_view variable) const;
  bool FindSumVariable(std::string_view group, std::string_view member, std::string& sum) const;
  bool IsSumVariable(std::string_view group, std::string_view variable) const;
  int GetCheckText(std::string_view type, std::string& text) const;
  // The caption of the page item that shows the object's key (field 4 of
  // its item line), else the key itself; `secret` tells whether that item
  // hides its text (a password).
  std::string ItemTitle(std::string_view object, std::string_view key, bool* secret = nullptr) const;
  std::string GetJournalText(std::string_view key, std::string_view value) const;
  // The first job of that name, or null.
  const SettingJob* FindJob(std::string_view name) const;
  // Where the definition contradicts itself: a control line of a tree
  // entry's job that names another object than the entry, whose values
  // would be read and sent under the wrong name.  "" when it agrees; else
  // "line N: ..." naming the control's line.
  std::string Contradiction() const;

  // [General]
  std::string FormatVersion, ContentsVersion, ModelName, ModelBitmap, HelpPath, HelpFile, HelpServiceFile;
  ItemTree UserItems, ServiceItems;
  std::vector<JournalColumn> Journal;
  std::vector<std::string> ListNames, ListButtons;  // [ListPrint]
  std::vector<std::string> DefaultNames;
  std::vector<DefaultGroup> Defaults;
  std::vector<std::string> CheckTypes, CheckTexts;  // [Check]
  std::vector<std::string> FigureNames;
  std::vector<FigureAndTypeGroup> Figures;
  std::vector<std::string> SumNames;
  std::vector<SumVariableGroup> Sums;
  std::vector<std::string> PriorityNames;
  std::vector<std::vector<std::string>> Priorities;
  std::vector<SettingJob> Jobs;  // [ItemConfiguration]
  std::string InitialItemName;   // [InitialDisplay] "ItemName"

 private:
  void readLine(const std::string& line);
  void readTreeLine(ItemTree& tree, std::vector<int>& levels, std::string_view line);
  void readGroupedLine(int section, const std::string& line);
  void readItemConfiguration(std::string_view line);
  void linkParents();

  const CMfpCommonCfg& common_;
  std::string folder_;
  int section_ = -1;
  int lineNumber_ = 0;         // of the line being read
  int continuationStart_ = 0;  // the first line of a continued control
  std::vector<int> userLevels_, serviceLevels_;
  // The [ItemConfiguration] reader's state.
  std::string continuation_, pendingName_;
  int state_ = 0;     // 0 outside a job, 1 in a job, 2 in a page
  int selector_ = 0;  // 0 none, 1 CONTROL, 2 INIT, 3 ACTION
};

}  // namespace prefs
