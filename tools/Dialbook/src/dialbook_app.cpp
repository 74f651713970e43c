// The address-book editor's start-up.
#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <toollib/mfp_instance.h>
#include <toollib/mfp_registry.h>
#include <toollib/service_watch.h>
#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/path.h>
#include <plat/text.h>

#include <memory>

namespace dialbook {

using namespace toollib;

namespace {

std::string withSeparator(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

// A line of the device's list of text objects names the object: its
// "OBJ=" word holds the name.
bool ListNames(const std::string& line, std::string_view name) {
  const size_t at = line.find("OBJ=");
  if (at == std::string::npos) return false;
  const size_t from = at + 4, to = line.find_first_of(" \t", from);
  return plat::text::iequals(std::string_view(line).substr(from, to == std::string::npos ? to : to - from), name);
}

}  // namespace

CDialbookApp::CDialbookApp(std::vector<std::string> arguments) {
  if (!arguments.empty()) deviceName_ = arguments.front();
}

CDialbookApp::~CDialbookApp() = default;

std::string CDialbookApp::Text(const char* section, const char* key) const {
  return common_.Get("[" + std::string(section) + "]", key);
}

int CDialbookApp::InitInstance() {
  online_ = true;
  if (!StartUp()) {
    session_.Close();
    return 1;
  }
  const CMfpServiceWatch watch(session_);
  CDialbookDlg dialog(*this);
  dialog_ = &dialog;
  const int result = dialog.DoModal();
  dialog_ = nullptr;
  return result == CDialbookDlg::kFirstReadFailed ? 1 : 0;
}

void CDialbookApp::SetPaths(const std::string& programFolder) {
  programFolder_ = withSeparator(programFolder);
  cfgFolder_ = programFolder_ + "CFG/";
  commLog_.SetPath(programFolder_, kCommLogName);
  cfgLog_.SetPath(programFolder_, kCfgLogName);
}

int CDialbookApp::StartUp() {
  SetPaths(plat::path::programFolder());
  common_.SetFolder(cfgFolder_);
  if (common_.Load() < 0) return 0;
  check_.SetDeviceNameGiven(!deviceName_.empty());
  check_.CheckCommonCfg();

  CMfpDevice device;
  if (!deviceName_.empty() && !MfpReadDeviceEntry(session_, deviceName_, Text("General", "ListRegKey"), Title(), device))
    return 0;
  instanceName_ = MfpInstanceName(kDialbookMutexName, deviceName_.empty() ? nullptr : &device);
  if (CMfpInstance::ActivatePrevInstance(instanceName_) != 0) return 0;

  std::unique_ptr<CSplashMessageDlg> splash;
  if (const std::string text = Text("MainWindow", "StartString"); !text.empty())
    splash = std::make_unique<CSplashMessageDlg>(text, programFolder_ + kSplashBitmap);
  if (!ConnectDevice()) return 0;
  MakeModelFolder();
  if (!ReadDefinitions()) return 0;
  splash.reset();

  CMfpRegistry::AutoCreateAll(common_.AutoCreateRegistry());
  exchangeLog_.ReadSettings(Text("General", "EnvLogFileRegKey"), Text("General", "EnvLogFileSizeRegValName"),
                            Text("General", "EnvLogFileNameRegValName"), kDefaultExchangeLogName, programFolder_);
  return 1;
}

int CDialbookApp::ConnectDevice() {
  auto text = [this](const char* section) {
    return [this, section](const char* key) { return Text(section, key); };
  };
  // The file has one reply wait: binary replies wait as long.
  const std::string wait = Text("IPCInfomation", "ReceiveTimeOut");
  MfpConfigureSession(session_, {&commLog_, text("ErrorMessage"), Title(), Text("General", "CfpWaitTime"),
                                 Text("IPCInfomation", "MaxBufferSize"), wait, wait});
  const auto noReply = text("NoReplyDialog");
  return MfpOpenSession(
      session_,
      [&] {
        return MfpAskNoReply({Title(), Text("ErrorMessage", "ConnectClass1"), noReply("Retry"), noReply("Offline"),
                              noReply("Exit"), noReply("OkButton")});
      },
      cfgFolder_, deviceId_, online_);
}

void CDialbookApp::MakeModelFolder() { modelFolder_ = MfpMakeModelFolder(cfgFolder_, deviceId_, online_, commLog_, cfgLog_); }

int CDialbookApp::ReadDefinitions() {
  if (online_) {
    std::vector<std::string> list;
    session_.DCTTextListRetry(list);
    for (const std::string& line : list) deviceListsDefinition_ = deviceListsDefinition_ || ListNames(line, kBookCfgName);
  }
  book_.SetFolder(modelFolder_);
  const std::string file = "\n" + modelFolder_ + kBookCfgName;
  if (book_.Load(Text("ErrorMessage", "DialbookFileOpen") + file, Text("ErrorMessage", "DialbookFileRead") + file,
                 Title()) < 0) {
    MfpRemoveEmptyFolder(modelFolder_);
    return 0;
  }
  check_.CheckBookCfg();
  return 1;
}

void CDialbookApp::SetHelpPath() { helpFile_ = MfpHelpFile(programFolder_, book_.HelpPath, book_.HelpFile, "Dialbook.HLP"); }

}  // namespace dialbook
