#pragma once
// MFPADDCM.CFG: the address-book editor's texts and its few settings that
// do not depend on the device model, read once at start-up from the CFG
// folder below the program folder.  A text the file does not give is empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialbook {

inline constexpr const char* kCommonCfgName = "MFPADDCM.CFG";

// How a key's value is read.
enum class CommonValue {
  Plain,         // the text after "=", trimmed
  PlainEscaped,  // plain, then "\r" and "\n" made line ends
  Quoted,        // between the first and the last double quote after "="
  Escaped,       // quoted, then "\r" and "\n" made line ends
  Prefixed,      // quoted; the line belongs to the key when it begins with the key's name
};

// One key of MFPADDCM.CFG.
struct CommonCfgKey {
  const char* section;  // with brackets: "[MainWindow]"
  const char* key;
  CommonValue form;
  const char* missing;  // the check's report when the value is empty; null: not checked
};

// Every key, sections in the order the check visits them, keys in the
// check's order inside a section.
const std::vector<CommonCfgKey>& CommonCfgKeys();

class CAddrCommonCfg {
 public:
  CAddrCommonCfg();
  virtual ~CAddrCommonCfg() = default;

  // The CFG folder, with a trailing separator (the CFG folder below the
  // program folder unless set).
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // Reads the file: 1, or 0 when its last line has no line feed; -1, after
  // an information box, when it cannot be opened ("File Not Found
  // MFPADDCM.CFG") or read ("Read Error MFPADDCM.CFG").  What was read
  // before a read error stays.
  int Load();
  // The same on lines already in memory (from no section on).
  void ReadLines(const std::vector<std::string>& lines);

  // A key's value (`section` with brackets); empty for an unknown key.
  const std::string& Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string value);

  const std::vector<std::string>& AutoCreateRegistry() const { return autoCreate_; }
  // [VirtualKeyCode]: range i is KeyRangeStarts()[i] .. KeyRangeEnds()[i].
  const std::vector<uint16_t>& KeyRangeStarts() const { return keyStarts_; }
  const std::vector<uint16_t>& KeyRangeEnds() const { return keyEnds_; }
  // True once a ReceiveTimeOut line with a value was read (cleared by an empty one).
  bool ReceiveTimeOutGiven() const { return receiveTimeOutGiven_; }
  // Check reports appear in message boxes: [General] ErrorDisp is exactly "On".
  bool ErrorDisplay() const { return Get("[General]", "ErrorDisp") == "On"; }
  // The caption of the editor's message boxes: [MainWindow] Title.
  const std::string& AppName() const { return Get("[MainWindow]", "Title"); }

  // A key code of [VirtualKeyCode]: tabs trimmed, "0x" and hexadecimal
  // digits (any other character makes the code 0), else the decimal number
  // at the start of the text (0 when there is none).
  static int ParseKeyCode(std::string_view text);
  // The character a key typed into an address grid enters: 0 when the key
  // is in no range or Ctrl is held; else 1, with `out` holding the one
  // character it types (letters by Shift and Caps Lock) or nothing.
  int TranslateKey(short virtualKey, std::string& out) const;

 private:
  void readLine(std::string_view line);
  void readKeyCodes(std::string_view line);

  std::string folder_;
  std::vector<std::string> values_;  // one per CommonCfgKeys() entry
  std::vector<std::string> autoCreate_;
  std::vector<uint16_t> keyStarts_, keyEnds_;
  bool receiveTimeOutGiven_ = false;
  int section_ = -1;
};

}  // namespace dialbook
