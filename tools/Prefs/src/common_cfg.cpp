#include <prefs/common_cfg.h>

#include <toollib/cfg_text.h>
#include <prefs/cfg_message.h>

#include <plat/cfg_sections.h>
#include <plat/path.h>

#include <span>
#include <string>
#include <vector>

namespace prefs {

using toollib::CfgRead;
using toollib::CMfpCfgLine;
using toollib::MfpReadCfgLines;
using toollib::MfpUnescapeCrLf;

namespace {

std::vector<CommonCfgKey> buildCommonKeys() {
  std::vector<CommonCfgKey> k;
  auto add = [&](const char* s, const char* key, bool quoted, bool escapes, const char* missing) {
    k.push_back({s, key, quoted, escapes, missing ? missing : ""});
  };
  auto plain = [&](const char* s, const char* key, const char* missing) { add(s, key, false, false, missing); };
  auto quoted = [&](const char* s, const char* key, const char* missing) { add(s, key, true, false, missing); };
  auto escaped = [&](const char* s, const char* key, const char* missing) { add(s, key, true, true, missing); };

  plain("General", "FormatVersion", "Format Version Not Found");
  plain("General", "ContentsVersion", "Contents Version Not Found");
  plain("General", "CfpWaitTime", "Cfp Wait Time Not Found");
  plain("General", "ErrorDisp", "Error Disp Not Found");
  quoted("General", "AddrsRegKey", "AddrsRegKey Not Found");
  quoted("General", "AddrsRegValName", "AddrsRegValName Not Found");
  quoted("General", "PasswordRegKey", "PasswordRegKey Not Found");
  quoted("General", "PasswordRegValName", "PasswordRegValName Not Found");
  quoted("General", "DefaultServicePassword", nullptr);
  quoted("General", "EnvLogFileRegKey", nullptr);
  quoted("General", "EnvLogFileNameRegValName", nullptr);
  quoted("General", "EnvLogFileSizeRegValName", nullptr);
  quoted("General", "ListRegKey", "ListRegKey Not Found");

  quoted("MainWindow", "Title", "Title Not Found");
  quoted("MainWindow", "CompanyName", "Company Name Not Found");
  quoted("MainWindow", "ReadMFPButton", "Read MFP Button Not Found");
  quoted("MainWindow", "SendMFPButton", "Send MFP Button Not Found");
  quoted("MainWindow", "ReadFileButton", "Read File Button Not Found");
  quoted("MainWindow", "SaveFileButton", "Save File Button Not Found");
  quoted("MainWindow", "ExitButton1", "Exit Button1 Not Found");
  quoted("MainWindow", "ExitButton2", "Exit Button2 Not Found");
  quoted("MainWindow", "AppIcon", "AppIcon Not Found");
  escaped("MainWindow", "StartString", "Start String Not Found");
  quoted("MainWindow", "HelpButton", "Help Button Not Found");
  quoted("MainWindow", "OnlineOfflineButton", "OnlineOfflineButton Not Found");
  quoted("MainWindow", "VersionButton", "VersionButton Not Found");
  quoted("MainWindow", "PageTitle", nullptr);

  quoted("StatusStrings", "ReadMFP", "Read MFP Not Found");
  quoted("StatusStrings", "SendMFP", "Send MFP Not Found");
  quoted("StatusStrings", "ReadFile", "Read File Not Found");
  quoted("StatusStrings", "SaveFile", "Save File Not Found");

  quoted("SystemMenu", "Move", "Move Not Found");
  quoted("SystemMenu", "Close", "Close Not Found");
  quoted("SystemMenu", "Restore", "Restore Not Found");
  quoted("SystemMenu", "Minimize", "Minimize Not Found");

  quoted("ServiceMan", "Title", "Title Not Found");
  quoted("ServiceMan", "Explanation", "Explanation Not Found");
  quoted("ServiceMan", "OkButton", "Ok Button Not Found");
  quoted("ServiceMan", "CancelButton", "Cancel Button Not Found");
  quoted("ServiceMan", "ChangeButton", "Change Button Not Found");

  quoted("ListPrint", "Title", "Title Not Found");
  quoted("ListPrint", "PrintButton", "Print Button Not Found");

  quoted("BinarySend", "ExtBin", "Ext Bin Not Found");
  quoted("BinarySend", "ExtAll", "Ext All Not Found");

  quoted("BinaryReceive", "Title", "Title Not Found");
  quoted("BinaryReceive", "OkButton", "Ok Button Not Found");
  quoted("BinaryReceive", "ExtBin", "Ext Bin Not Found");
  quoted("BinaryReceive", "ExtAll", "Ext All Not Found");

  for (const char* key : {"ServiceManPassword", "PrefsFileOpen", "PrefsFileRead", "MfpSetsvFileOpen",
                          "MfpSetsvFileRead", "MfpSetsvFileSave"})
    escaped("ErrorMessage", key, nullptr);
  for (const char* key : {"ConnectClass1", "ConnectClass2Printer", "ConnectClass2Scanner", "ConnectClass2Fax",
                          "ConnectClass2Status", "ConnectClass2SetupIn", "ConnectClass2SetupOut", "ConnectClass2Other",
                          "ConnectClass3", "ConnectClass4", "ConnectClass5", "ConnectClass6",
                          "ConnectClassReceiveCode", "ConnectClassOnline", "ConnectClassOffline",
                          "ConnectClassUnSupport", "AddrsExeNotFound", "AddrsExeStart", "AddrsExeRegistry",
                          "AddrsExeConfig", "ServiceManOldPassword", "ServiceManNewPassword",
                          "ServiceManConfigPassword", "InvalidSaveFile", "BinaryFileSave", "BinaryObjectName"})
    escaped("ErrorMessage", key, nullptr);

  for (const char* key : {"Exit", "MfpModify", "FileRead", "FileSave", "MfpSend", "MfpReceive",
                          "ServiceManPasswordChange", "BinarySend", "BinaryReceive",
                          // Said after a send or a list print went through; none without a text.
                          "MfpSent", "ListPrinted"})
    escaped("NormalMessage", key, nullptr);

  plain("IPCInfomation", "MaxBufferSize", "MaxBufferSize Not Found");
  plain("IPCInfomation", "ReceiveTimeOut", "ReceiveTimeOut Not Found");
  plain("IPCInfomation", "BinaryReceiveTimeOut", "BinaryReceiveTimeOut Not Found");

  for (const char* key : {"Title", "Explanation", "OldPassword", "NewPassword", "ReInput", "OkButton", "CancelButton"})
    quoted("ServiceManChange", key, nullptr);

  for (const char* key : {"Title", "AppName", "Version", "Copyright", "OkButton"}) quoted("VersionWindow", key, nullptr);
  for (const char* key : {"Online", "Offline"}) quoted("OnlineOfflineState", key, nullptr);
  for (const char* key : {"ReadFileTitle", "SaveFileTitle", "Filter", "Extension"}) quoted("FileDialog", key, nullptr);
  for (const char* key : {"Retry", "Offline", "Exit", "OkButton"}) quoted("NoReplyDialog", key, nullptr);
  return k;
}

// The sections whose reports are the key and " Not Found" take these
// spelled-out texts for the keys listed here.
const char* const kMissingSpelled[][3] = {
    {"ServiceManChange", "OkButton", "Ok Button Not Found"},
    {"ServiceManChange", "CancelButton", "Cancel Button Not Found"},
    {"ErrorMessage", "ServiceManPassword", "ServiceMan Password Not Found"},
    {"ErrorMessage", "PrefsFileOpen", "Prefs File Open Not Found"},
    {"ErrorMessage", "PrefsFileRead", "Prefs File Read Not Found"},
    {"ErrorMessage", "MfpSetsvFileOpen", "Mfp Setsv File Open Not Found"},
    {"ErrorMessage", "MfpSetsvFileRead", "Mfp Setsv File Read Not Found"},
    {"ErrorMessage", "MfpSetsvFileSave", "Mfp Setsv File Save Not Found"},
    {"NormalMessage", "MfpModify", "Mfp Modify Not Found"},
    {"NormalMessage", "FileRead", "File Read Not Found"},
    {"NormalMessage", "FileSave", "File Save Not Found"},
    {"NormalMessage", "MfpSend", "Mfp Send Not Found"},
    {"NormalMessage", "MfpReceive", "Mfp Receive Not Found"},
};

// Gives the required texts and messages their reports.
std::vector<CommonCfgKey> withReportTexts(std::vector<CommonCfgKey> keys) {
  for (CommonCfgKey& k : keys) {
    const std::string_view s = k.section;
    const bool patterned = s == "ErrorMessage" || s == "NormalMessage" || s == "ServiceManChange" ||
                           s == "VersionWindow" || s == "OnlineOfflineState";
    if (!patterned) continue;
    const char* spelled = nullptr;
    for (const auto& row : kMissingSpelled)
      if (s == row[0] && std::string_view(k.key) == row[1]) spelled = row[2];
    k.missing = spelled ? spelled : std::string(k.key) + " Not Found";
  }
  return keys;
}

}  // namespace

const std::vector<CommonCfgKey>& CommonCfgKeys() {
  static const std::vector<CommonCfgKey> keys = withReportTexts(buildCommonKeys());
  return keys;
}

const std::vector<std::string_view>& CommonCfgSections() {
  static const std::vector<std::string_view> sections = {
      "General", "MainWindow", "StatusStrings", "SystemMenu", "ServiceMan", "ListPrint",
      "BinarySend", "BinaryReceive", "ErrorMessage", "NormalMessage", "IPCInfomation", "ServiceManChange",
      "AutoCreateRegistry", "VersionWindow", "OnlineOfflineState", "FileDialog", "NoReplyDialog"};
  return sections;
}

CMfpCommonCfg::CMfpCommonCfg()
    : folder_(plat::path::join(plat::path::programFolder(), "CFG") + "/"), values_(CommonCfgKeys().size()) {
  Set("FileDialog", "Extension", "DAT");
}

const std::string& CMfpCommonCfg::Get(std::string_view section, std::string_view key) const {
  static const std::string none;
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (section == keys[i].section && key == keys[i].key) return values_[i];
  return none;
}

void CMfpCommonCfg::Set(std::string_view section, std::string_view key, std::string value) {
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (section == keys[i].section && key == keys[i].key) values_[i] = std::move(value);
}

std::string CMfpCommonCfg::AppName() const {
  const std::string& title = Get("MainWindow", "Title");
  return title.empty() ? "Prefs" : title;
}

namespace {

// The section headers as a line begins with them ("[General]").
std::span<const std::string_view> bracketedSections() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (std::string_view name : CommonCfgSections()) t.push_back("[" + std::string(name) + "]");
    return t;
  }();
  static const std::vector<std::string_view> headers(texts.begin(), texts.end());
  return headers;
}

}  // namespace

void CMfpCommonCfg::readLine(std::string_view line) {
  if (line.empty() || line.front() == ';') return;
  const auto& sections = CommonCfgSections();
  if (plat::profile::isCfgHeader(line)) {
    // A header that names no section of the file leaves the current one.
    section_ =
        plat::profile::cfgSectionAfter(line, bracketedSections(), section_, plat::profile::UnknownHeader::KeepsSection);
    return;
  }
  if (section_ < 0) return;
  const std::string_view section = sections[section_];
  if (section == "AutoCreateRegistry") {
    autoCreate_.emplace_back(line);
    return;
  }
  const auto& keys = CommonCfgKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (section != keys[i].section || !line.starts_with(keys[i].key)) continue;
    std::string v = keys[i].quoted ? CMfpCfgLine::GetQuotedValue(line) : CMfpCfgLine::GetValue(line);
    if (keys[i].escapes) MfpUnescapeCrLf(v);
    if (section == "IPCInfomation" && std::string_view(keys[i].key) == "ReceiveTimeOut" && !v.empty())
      receiveTimeOutRead_ = 1;
    values_[i] = std::move(v);
    if (section == "IPCInfomation" && Get("IPCInfomation", "ReceiveTimeOut").empty()) {
      Set("IPCInfomation", "ReceiveTimeOut", "3");
      receiveTimeOutRead_ = 0;
    }
    return;
  }
}

void CMfpCommonCfg::ReadLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) readLine(line);
}

int CMfpCommonCfg::Read() {
  std::vector<std::string> lines;
  const CfgRead r = MfpReadCfgLines(folder_ + kCommonCfgName, lines);
  if (r == CfgRead::OpenFailed) {
    ShowCfgMessage(std::string("File Not Found ") + kCommonCfgName, AppName());
    return -1;
  }
  ReadLines(lines);
  if (r == CfgRead::ReadFailed) {
    ShowCfgMessage(std::string("Read Error ") + kCommonCfgName, AppName());
    return -1;
  }
  return 1;
}

}  // namespace prefs
