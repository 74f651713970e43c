/*
 * Reads the common definition file into values_, a list that runs parallel to the key table from
 * CommonCfgKeys, so Get and Set find a value by the index of its section and key. Load reads the
 * lines from folder_ and ReadLines passes them to readLine, which keeps the current section in
 * section_ between lines. Lines of [AutoCreateRegistry] are stored for themselves, and those of
 * [VirtualKeyCode] become ranges in keyStarts_ and keyEnds_. TranslateKey uses these ranges to
 * decide which keys may give a character.
 */
#include <dialbook/common_cfg.h>

#include <dialbook/text_lines.h>
#include "decimal.h"
#include <toollib/cfg_text.h>

#include <plat/cfg_sections.h>
#include <plat/path.h>
#include <plat/ui/keyboard.h>
#include <plat/ui/message_box.h>

#include <cctype>

namespace dialbook {

namespace {

using toollib::CMfpCfgLine;

// The position of an entry is also the index of its value in values_, and the order is that of the
// reports in CheckCommonCfg. Names are compared letter for letter with the file, so a spelling
// such as [IPCInfomation] or Copyrigh2 must stay the same here and in the lookups. A null second
// text makes the key optional.
std::vector<CommonCfgKey> buildCommonKeys() {
  std::vector<CommonCfgKey> k;
  const auto add = [&](const char* section, CommonValue form, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [key, missing] : keys) k.push_back({section, key, form, missing});
  };
  using V = CommonValue;
  add("[General]", V::Plain,
      {{"ErrorDisp", "Error Disp Not Found"},
       {"FormatVersion", "Format Version Not Found"},
       {"ContentsVersion", "Contents Version Not Found"},
       {"CfpWaitTime", "Cfp Wait Time Not Found"}});
  add("[General]", V::Quoted,
      {{"ListRegKey", "ListRegKey Not Found"},
       {"EnvLogFileRegKey", nullptr},
       {"EnvLogFileNameRegValName", nullptr},
       {"EnvLogFileSizeRegValName", nullptr}});
  add("[MainWindow]", V::Escaped, {{"StartString", "Start String Not Found"}});
  add("[MainWindow]", V::Quoted, {{"Title", "Title Not Found"}});
  add("[MainWindow]", V::Escaped, {{"CompanyName", "Company Name Not Found"}});
  add("[MainWindow]", V::Quoted,
      {{"OnlineOfflineButton", "OnlineOfflineButton Not Found"},
       {"VersionButton", "VersionButton Not Found"},
       {"ReadMFPButton", "Read MFP Button Not Found"},
       {"SendMFPButton", "Send MFP Button Not Found"},
       {"ReadFileButton", "Read File Button Not Found"},
       {"SaveFileButton", "Save File Button Not Found"},
       {"InsertLineButton", "Insert Button Not Found"},
       {"DeleteLineButton", "Delete Button Not Found"},
       {"HelpButton", "Help Button Not Found"},
       {"ExitButton", "Exit Button Not Found"},
       {"TabAddress", "Tab Address Not Found"},
       {"AppIcon", "AppIcon Not Found"},
       {"TabAbbrno", nullptr},
       {"TabOneTouch", nullptr},
       {"TabOnetouch2", nullptr},
       {"TabDirectory", nullptr},
       {"TabGroup", nullptr}});
  add("[VersionWindow]", V::Quoted,
      {{"Title", "Title Not Found"},
       {"AppName", "AppName Not Found"},
       {"Version", "Version Not Found"},
       {"Copyright", "Copyright Not Found"},
       {"Copyrigh2", "Copyrigh2 Not Found"},
       {"OkButton", "OkButton Not Found"}});
  add("[StatusStrings]", V::Quoted,
      {{"ReadMFP", "Read MFP Not Found"},
       {"SendMFP", "Send MFP Not Found"},
       {"ReadFile", "Read File Not Found"},
       {"SaveFile", "Save File Not Found"}});
  add("[SystemMenu]", V::Quoted,
      {{"Restore", "Restore Not Found"},
       {"Move", "Move Not Found"},
       {"Minimize", "Minimize Not Found"},
       {"Close", "Close Not Found"}});
  add("[OnlineOfflineState]", V::Quoted, {{"Online", "Online Not Found"}, {"Offline", "Offline Not Found"}});
  add("[ErrorMessage]", V::Escaped,
      {{"DialbookFileOpen", "Dialbook File Open Not Found"},
       {"DialbookFileRead", "Dialbook File Read Not Found"},
       {"MfpAddsvFileOpen", "Mfp Addsv File Open Not Found"},
       {"MfpAddsvFileRead", "Mfp Addsv File Read Not Found"},
       {"MfpAddsvFileSave", "Mfp Addsv File Save Not Found"},
       {"ConnectClass1", "ConnectClass1 Not Found"},
       {"ConnectClass2Printer", "ConnectClass2Printer Not Found"},
       {"ConnectClass2Scanner", "ConnectClass2Scanner Not Found"},
       {"ConnectClass2Fax", "ConnectClass2Fax Not Found"},
       {"ConnectClass2Status", "ConnectClass2Status Not Found"},
       {"ConnectClass2SetupIn", "ConnectClass2SetupIn Not Found"},
       {"ConnectClass2SetupOut", "ConnectClass2SetupOut Not Found"},
       {"ConnectClass2Other", "ConnectClass2Other Not Found"},
       {"ConnectClass3", "ConnectClass3 Not Found"},
       {"ConnectClass4", "ConnectClass4 Not Found"},
       {"ConnectClass5", "ConnectClass5 Not Found"},
       {"ConnectClass6", "ConnectClass6 Not Found"},
       {"ConnectClassReceiveCode", "ConnectClassReceiveCode Not Found"},
       {"ConnectClassOnline", "ConnectClassOnline Not Found"},
       {"ConnectClassOffline", "ConnectClassOffline Not Found"},
       {"ConnectClassUnSupport", "ConnectClassUnSupport Not Found"},
       {"InvalidSaveFile", "InvalidSaveFile Not Found"}});
  add("[NormalMessage]", V::Escaped,
      {{"Exit", "Exit Not Found"},
       {"MfpModify", "Mfp Modify Not Found"},
       {"FileRead", "File Read Not Found"},
       {"FileSave", "File Save Not Found"},
       {"MfpSend", "Mfp Send Not Found"},
       {"MfpReceive", "Mfp Receive Not Found"},
       {"DeleteLine", "Delete line Not Found"},
       // Said after a send went through; none when the file has no text.
       {"MfpSent", nullptr}});
  add("[InsertDialog]", V::Escaped,
      {{"Title", "Title Not Found"},
       {"Explanation", "Explanation Not Found"},
       {"OnetouchButton", "Onetouch Button Not Found"},
       {"GroupButton", "Group Button Not Found"},
       {"CancelButton", "Cancel Button Not Found"}});
  add("[IPCInfomation]", V::PlainEscaped,
      {{"MaxBufferSize", "MaxBufferSize Not Found"}, {"ReceiveTimeOut", "ReceiveTimeOut Not Found"}});
  // Prefixed keys are matched against the beginning of the line in readLine, and the first match
  // in table order wins, so no key of such a section may begin with another one placed before it.
  add("[FileDialog]", V::Prefixed,
      {{"ReadFileTitle", nullptr}, {"SaveFileTitle", nullptr}, {"Filter", nullptr}, {"Extension", nullptr}});
  add("[NoReplyDialog]", V::Prefixed, {{"Retry", nullptr}, {"Offline", nullptr}, {"Exit", nullptr}, {"OkButton", nullptr}});
  return k;
}

// The section headers, in the order in which a line's beginning is matched.
constexpr std::string_view kSections[] = {
    "[General]",        "[MainWindow]",    "[SystemMenu]",    "[ErrorMessage]",       "[NormalMessage]",
    "[InsertDialog]",   "[IPCInfomation]", "[AutoCreateRegistry]", "[StatusStrings]", "[VersionWindow]",
    "[OnlineOfflineState]", "[FileDialog]", "[NoReplyDialog]", "[VirtualKeyCode]"};

// The two Plain forms go through GetValue, the others, Prefixed included, through GetQuotedValue.
// Only Escaped and PlainEscaped values are then passed to MfpUnescapeCrLf.
std::string readValue(std::string_view line, CommonValue form) {
  std::string v = form == CommonValue::Plain || form == CommonValue::PlainEscaped ? CMfpCfgLine::GetValue(line)
                                                                                    : CMfpCfgLine::GetQuotedValue(line);
  if (form == CommonValue::Escaped || form == CommonValue::PlainEscaped) toollib::MfpUnescapeCrLf(v);
  return v;
}

}  // namespace

// Built at the first call and unchanged afterwards, so an index into the table keeps its meaning
// for values_.
const std::vector<CommonCfgKey>& CommonCfgKeys() {
  static const std::vector<CommonCfgKey> keys = buildCommonKeys();
  return keys;
}

// values_ gets one empty string for each key of the table. The extension is set before a file is
// read: a file without an Extension line keeps DAT, and one that has the line replaces it.
CAddrCommonCfg::CAddrCommonCfg()
    : folder_(plat::path::join(plat::path::programFolder(), "CFG") + "/"), values_(CommonCfgKeys().size()) {
  Set("[FileDialog]", "Extension", "DAT");
}

// A pair the table does not hold gives the shared empty string, so the caller cannot tell it from
// a key without a value.
const std::string& CAddrCommonCfg::Get(std::string_view section, std::string_view key) const {
  static const std::string none;
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (section == keys[i].section && key == keys[i].key) return values_[i];
  return none;
}

// A pair not in the table is ignored. The loop goes on after a match and value is moved on the
// first one, so a pair must be in the table only once.
void CAddrCommonCfg::Set(std::string_view section, std::string_view key, std::string value) {
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (section == keys[i].section && key == keys[i].key) values_[i] = std::move(value);
}

// Splits a line at the commas into codes and ranges and adds them to those of earlier lines.
// "0x30-0x39,13" gives the pairs 48 to 57 and 13 to 13; a single code is its own start and end.
void CAddrCommonCfg::readKeyCodes(std::string_view line) {
  std::vector<std::string> parts;
  toollib::MfpSplitComma(line, parts, false);
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    const size_t dash = part.find('-');
    const std::string_view first = std::string_view(part).substr(0, dash);
    keyStarts_.push_back(static_cast<uint16_t>(ParseKeyCode(first)));
    keyEnds_.push_back(static_cast<uint16_t>(
        ParseKeyCode(dash == std::string::npos ? first : std::string_view(part).substr(dash + 1))));
  }
}

// Blank lines and those beginning with a semicolon are skipped, and so is a key the table lacks. A
// repeated key overwrites the earlier value.
void CAddrCommonCfg::readLine(std::string_view line) {
  if (line.empty() || line.front() == ';') return;
  if (plat::profile::isCfgHeader(line)) {
    // A header that names no section of the file leaves the current one.
    section_ = plat::profile::cfgSectionAfter(line, kSections, section_, plat::profile::UnknownHeader::KeepsSection);
    return;
  }
  if (section_ < 0) return;
  const std::string_view section = kSections[section_];
  if (section == "[AutoCreateRegistry]") {
    autoCreate_.emplace_back(line);
    return;
  }
  if (section == "[VirtualKeyCode]") {
    readKeyCodes(line);
    return;
  }
  const std::string key = CMfpCfgLine::GetKey(line);
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const CommonCfgKey& k = keys[i];
    if (section != k.section) continue;
    if (k.form == CommonValue::Prefixed ? !line.starts_with(k.key) : key != k.key) continue;
    values_[i] = readValue(line, k.form);
    // Runs for both keys of the section: a MaxBufferSize line alone already puts "3" into
    // ReceiveTimeOut, and a ReceiveTimeOut line with a value that follows replaces it.
    // receiveTimeOutGiven_ still lets CheckCommonCfg report the missing wait.
    if (section == "[IPCInfomation]") {
      // A ReceiveTimeOut line says whether a wait was given; an absent one
      // still works with three minutes.
      if (key == "ReceiveTimeOut") receiveTimeOutGiven_ = !values_[i].empty();
      if (Get(section, "ReceiveTimeOut").empty()) Set(section, "ReceiveTimeOut", "3");
    }
    return;
  }
}

void CAddrCommonCfg::ReadLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) readLine(DecodeLine(line));
}

// Returns -1 when the file cannot be opened or read, otherwise 1 or 0 by the ended flag handed to
// ReadTextLines; CDialbookApp::ReadTexts goes on with either. A folder other than the default CFG
// one has to be set before the call.
int CAddrCommonCfg::Load() {
  std::vector<std::string> lines;
  bool ended = true;
  const toollib::CfgRead r = ReadTextLines(folder_ + kCommonCfgName, lines, ended);
  if (r == toollib::CfgRead::OpenFailed) {
    plat::ui::messageBox(nullptr, std::string("File Not Found ") + kCommonCfgName, AppName(), plat::ui::mb::IconInformation);
    return -1;
  }
  // Lines that came before a read failure are taken in too, ahead of the message box.
  ReadLines(lines);
  if (r == toollib::CfgRead::ReadFailed) {
    plat::ui::messageBox(nullptr, std::string("Read Error ") + kCommonCfgName, AppName(), plat::ui::mb::IconInformation);
    return -1;
  }
  return ended ? 1 : 0;
}

// "0x1B" gives 1 * 16 + 11 = 27. A character that is no hexadecimal digit makes the whole code 0,
// while the decimal form reads as far as the digits go, so "65x" is 65.
int CAddrCommonCfg::ParseKeyCode(std::string_view text) {
  text = toollib::MfpTrimTabs(text);
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.starts_with("0X")) {
    unsigned code = 0;
    for (const char c : std::string_view(upper).substr(2)) {
      const size_t digit = std::string_view("0123456789ABCDEF").find(c);
      if (digit == std::string_view::npos) return 0;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<int>(code);
  }
  return LeadingDecimal(upper);
}

// Returns 1 when the key lies in a listed range and Ctrl is up, with out still empty if the key
// gave no usable character; otherwise 0. With no ranges loaded the result is 0 for any key.
int CAddrCommonCfg::TranslateKey(short virtualKey, std::string& out) const {
  out.clear();
  const plat::ui::KeyboardState state = plat::ui::keyboardState();
  std::string typed;
  const int count = plat::ui::toAscii(static_cast<uint16_t>(virtualKey), state, typed);
  const auto key = static_cast<uint16_t>(virtualKey);
  bool inRange = false;
  for (size_t i = 0; i < keyStarts_.size() && !inRange; ++i) inRange = keyStarts_[i] <= key && key <= keyEnds_[i];
  if (!inRange || state.ctrl) return 0;
  const char c = typed.empty() ? '\0' : typed[0];
  // Shift and Caps Lock cancel each other: a typed 'A' with both on or both off gives 'a', with
  // only one of them 'A'. Text that is neither a digit nor a capital is taken only when toAscii
  // returned 1.
  if (c >= '0' && c <= '9') out = typed;
  else if (c >= 'A' && c <= 'Z') out.push_back(state.shift == state.capsLock ? static_cast<char>(c - 'A' + 'a') : c);
  else if (count == 1) out = typed;
  return 1;
}

}  // namespace dialbook
