#pragma once
// CSentinelConfig: what the status monitor's two CFG files say.  The common
// part comes from Mfpstsc.cfg in the "cfg" folder (ReadComData, once at
// start-up), the device part from the model folder's Mfpsts.cfg
// (ReadDevData, whenever the monitor connects).  Both files are lines of a
// key, a TAB and a value in bracketed sections; every problem is reported
// in an OK message box naming the file, the section, the entry and the
// line.  The lookups at the end turn a reported status code or
// configuration value into the texts, levels and trays the pages show.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sentinel {

inline constexpr const char* kComFileName = "Mfpstsc.cfg";
inline constexpr const char* kDevFileName = "Mfpsts.cfg";
// The caption of the readers' message boxes.
inline constexpr const char* kMessageCaption = "Sentinel";

struct CfgVersion {
  int major = 0, minor = 0;
};

struct UStatusEntry {
  int number = 0;
  std::string command;
};

struct DispatchEntry {
  std::string pattern, statusSection, commentSection;
};

struct StringSection {
  std::string name, format;              // format: "sss", "nns" or "tmm"
  std::vector<std::string> keys, texts;  // parallel
};

struct CodeText {
  std::string code, text;
};

struct CodeLevel {
  std::string pattern, level;
};

struct ConfigCodeEntry {
  std::string code, type, name, enumSection;
};

struct EnumSection {
  std::string name;
  std::vector<std::string> keys, texts;  // parallel
};

struct InTrayEntry {
  std::string code, trayCode, trayName, paperSizeSection, emptyCode;
};

struct BitmapConfigRow {
  int number = 0;
  std::vector<std::string> conditions;
};

struct GeneralBitmapEntry {
  std::string pattern;
  std::vector<std::string> files;  // one per BitmapConfigRow
};

// The polling of one state of the monitor: seconds between polls (0: no
// periodic polling) and the status commands sent at each.
struct StatusPolling {
  int interval = 0;
  std::vector<UStatusEntry> commands;
};

class CSentinelConfig {
 public:
  // Shows one reader message (default: an OK box captioned kMessageCaption).
  using MessageSink = std::function<void(const std::string& text)>;

  CSentinelConfig();
  ~CSentinelConfig();
  CSentinelConfig(const CSentinelConfig&) = delete;
  CSentinelConfig& operator=(const CSentinelConfig&) = delete;

  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }

  // Reads Mfpstsc.cfg (full path).  False when it cannot be read or its
  // [General] section has a fault; later sections are then not read.
  bool ReadComData(const std::string& path);
  // Reads a model's Mfpsts.cfg (full path).  False when it cannot be read or
  // [General] or an interval section has a fault; the steps before keep what
  // they read, the later ones what the previous read left.
  bool ReadDevData(const std::string& path);

  // ---- the grammar both files share ----------------------------------------
  enum class LinesRead { Ok, OpenFailed, ReadFailed };
  // The file's lines, each cleaned (CleanCfgLine); emptied on a failure.
  static LinesRead LoadCfgLines(const std::string& path, std::vector<std::string>& lines);
  // Loads the lines, reporting "Config File Not Found" or "Config File Read
  // Error" with the path.
  bool ReadCfgLines(const std::string& path, std::vector<std::string>& lines);
  // A comment (first character ";") becomes empty; any other line is trimmed.
  static std::string CleanCfgLine(std::string_view raw);
  static bool IsSectionLine(std::string_view line);
  // The index of the first line after the first header "[name]", and its
  // number (counted from 1); -1 when the section is missing or its header is
  // the last line.
  static long FindSection(const std::vector<std::string>& lines, std::string_view name, int& lineNumber);
  // Key and value at the first TAB, trimmed, the value rid of one pair of
  // enclosing double quotes; true when the key is not empty.
  static bool SplitKeyValue(std::string_view line, std::string& key, std::string& value);
  // Fields at runs of TABs, each trimmed; the last always kept; none for an
  // empty value.
  static void SplitTabFields(std::string_view value, std::vector<std::string>& fields);
  static bool IsDecimalDigits(std::string_view text);
  // Digits only, within a signed 32-bit integer.
  static bool ParseDecimal(std::string_view text, int& out);
  // "major" or "major.minor".
  static bool ParseVersion(std::string_view text, int& major, int& minor);
  // "UStatus" or "Config" and digits.
  static bool ParseUStatusKey(std::string_view key, int& number);
  static bool ParseConfigKey(std::string_view key, int& number);
  // Inserts before the first entry with a greater number.
  template <class Entry>
  static void InsertByNumber(std::vector<Entry>& list, Entry entry) {
    auto at = list.begin();
    while (at != list.end() && at->number <= entry.number) ++at;
    list.insert(at, std::move(entry));
  }
  // Every backslash-r-backslash-n becomes CR LF.
  static void ReplaceCrLfEscape(std::string& text);

  // ---- lookups ---------------------------------------------------------------
  // A dispatch pattern against a code; `detail` receives the detail code.
  static bool MatchDispatch(std::string_view pattern, std::string_view code, std::string& detail);
  // A pattern whose "?" matches any character, also past the code's end.
  static bool MatchWildcard(std::string_view pattern, std::string_view code);
  // The strength of a level letter: P 4, E 3, W 2, N 1, anything else 0.
  static int LevelStrength(std::string_view level);
  // Keeps `level` in `kept` when it is strictly stronger.
  static void KeepStronger(std::string& kept, std::string_view level);

  std::string ErrorMessage(std::string_view key) const;
  std::string StatusText(std::string_view code) const;
  std::string CommentText(std::string_view code) const;
  // "P", the first matching error level, or "N".
  std::string Level(std::string_view code) const;
  // The first matching special colour; empty for none.
  std::string SpecialColor(std::string_view code) const;
  std::string ConfigText(std::string_view code, std::string_view value) const;
  // The tray reported under this configuration key; null for none.
  const InTrayEntry* TrayOfConfigKey(std::string_view key) const;
  std::string PaperSizeText(const InTrayEntry& tray, std::string_view value) const;

  // ---- the common part (Mfpstsc.cfg) -----------------------------------------
  CfgVersion FormatVersion, ContentsVersion;
  std::string FaxReceiveCode, ScannerCode, PowerSaveCode, ListRegKey, StatsRegKey, SetngRegKey, SetngRegValName,
      ScannerRegKey, ScannerRegValName;
  int CfpWaitTime = 0;
  bool ErrorDisp = false;
  // Set before ReadComData: without a device name on the command line
  // ListRegKey may be missing.
  bool DeviceNameGiven = true;

  struct {
    std::string Title, OkButton, CancelButton, HelpButton;
  } MainWindow;
  struct {
    std::string Status, Config, Tray;
  } TabTitle;
  struct {
    std::string ModelGroup, StatusGroup, DeviceStatusLbl, ControlPanelDisplayLbl, MessageLbl;
  } StatusTab;
  struct {
    std::string ModelGroup, ConfigGroup;
  } ConfigTab;
  struct {
    std::string TrayGroup, TrayName, PaperType, PaperSize, PaperRemain;
  } TrayTab;
  struct {
    std::string Move, Close;
  } SystemMenu;
  struct {
    std::string About, Open, Error, Setng, Exit;
  } StatusIconMenu;
  struct {
    std::string OkButton;
  } ErrorDialog;
  struct {
    std::string Title, AppName, Version, CopyRight, OkButton;
  } AboutDialog;
  struct {
    std::string Normal, Receive;
  } MessageArea;
  std::vector<CodeText> ErrorMessages;
  std::string AppIcon;
  struct {
    std::string PowerSave, Error, Warning, Normal;
  } StatusBitmap;

  // ---- the device part (Mfpsts.cfg) -------------------------------------------
  CfgVersion DevFormatVersion, DevContentsVersion;
  std::string ModelName;
  bool SetngEnable = false;
  std::vector<UStatusEntry> InitialCommands;
  StatusPolling IconPolling, WindowPolling, ErrorPolling;
  std::vector<DispatchEntry> Dispatch;
  std::vector<StringSection> StatusStrings, CommentStrings;
  std::vector<CodeText> MediaNames;
  std::vector<CodeLevel> ErrorLevels, SpecialColors;
  std::vector<ConfigCodeEntry> ConfigItems;
  std::vector<EnumSection> Enumerations;
  std::string PageCountFormat;
  std::vector<InTrayEntry> Trays;
  std::string DefaultPaperType;
  std::vector<EnumSection> PaperSizes;
  std::string PaperRemainEmpty, PaperRemainNonEmpty;
  std::string ModelBitmap;
  std::vector<BitmapConfigRow> BitmapConfigs;
  std::vector<GeneralBitmapEntry> StatusPictures;

 private:
  class Reader;
  void Message(const std::string& text) const;
  std::string StringsText(const std::vector<StringSection>& sections, bool comment, std::string_view code) const;

  MessageSink sink_;
};

}  // namespace sentinel
