// The settings editor's start-up.
#include <prefs/configuration.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <toollib/mfp_instance.h>
#include <toollib/mfp_registry.h>
#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/path.h>
#include <plat/ui/message_box.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace prefs {

using namespace toollib;

namespace {

int decimal(const std::string& text) { return std::atoi(text.c_str()); }

std::string withSeparator(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

const char* const kConnectTexts[kMsgCount] = {
    "ConnectClass1",        "ConnectClass2Printer",  "ConnectClass2Scanner", "ConnectClass2Fax",
    "ConnectClass2Status",  "ConnectClass2SetupIn",  "ConnectClass2SetupOut", "ConnectClass2Other",
    "ConnectClass3",        "ConnectClass4",         "ConnectClass5",        "ConnectClass6",
    "ConnectClassReceiveCode", "ConnectClassOnline", "ConnectClassOffline",  "ConnectClassUnSupport"};

}  // namespace

CPrefsApp::CPrefsApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  if (!arguments_.empty()) deviceName_ = arguments_.front();
  for (const std::string& a : arguments_)
    if (a == "-DEBUG") normalMode_ = 0;
}

CPrefsApp::~CPrefsApp() = default;

int CPrefsApp::InitInstance() {
  offlineAllowed_ = 1;
  online_ = 1;
  if (!StartUp()) {
    session_.Close();
    return 1;
  }
  serviceMode_ = 0;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    scale_ = static_cast<int>(screen->logicalDotsPerInchX()) * 10 / 12;
  CPrefsDlg dialog(*this);
  dialog_ = &dialog;
  dialog.DoModal();
  dialog_ = nullptr;
  return 0;
}

void CPrefsApp::SetPaths(const std::string& programFolder) {
  programFolder_ = withSeparator(programFolder);
  cfgFolder_ = programFolder_ + "CFG/";
  commLog_.SetPath(programFolder_, kCommLogName);
  cfgLog_.SetPath(programFolder_, kCfgLogName);
}

int CPrefsApp::StartUp() {
  SetPaths(plat::path::programFolder());
  common_.SetFolder(cfgFolder_);
  if (common_.Read() < 0) return 0;
  title_ = common_.AppName();
  check_.SetDeviceNameGiven(!deviceName_.empty());
  check_.CheckCommon();

  CMfpDevice device;
  if (!deviceName_.empty()) {
    session_.SetDeviceName(deviceName_);
    session_.SetRegKey(common_.Get("General", "ListRegKey"));
    if (!session_.ReadDevice()) {
      plat::ui::messageBox(nullptr, "Read Error RegistryDevice", title_, plat::ui::mb::IconInformation);
      return 0;
    }
    device = session_.GetDevice();
  }
  mutexName_ = MfpInstanceName(kPrefsMutexName, deviceName_.empty() ? nullptr : &device);
  if (CMfpInstance::ActivatePrevInstance(mutexName_) != 0) return 0;

  std::unique_ptr<CSplashMessageDlg> splash;
  if (const std::string& text = common_.Get("MainWindow", "StartString"); !text.empty())
    splash = std::make_unique<CSplashMessageDlg>(text, programFolder_ + kSplashBitmap);
  if (!ConnectDevice()) return 0;
  MakeModelFolder();
  if (!ReadDefinitions()) return 0;
  splash.reset();

  CMfpRegistry::AutoCreateAll(common_.AutoCreateRegistry());
  const std::string key = common_.Get("General", "EnvLogFileRegKey");
  std::string size, name;
  const long long kilobytes =
      CMfpRegistry::ReadString(key, common_.Get("General", "EnvLogFileSizeRegValName"), size) ? decimal(size) : 1024;
  if (!CMfpRegistry::ReadString(key, common_.Get("General", "EnvLogFileNameRegValName"), name) || name.empty())
    name = kDefaultExchangeLogName;
  exchangeLog_.SetLimit(kilobytes * 1024);
  exchangeLog_.SetPath(plat::path::join(programFolder_, name));
  exchangeLog_.MaskPasswords(setting_);
  return 1;
}

int CPrefsApp::ConnectDevice() {
  session_.SetLog(&commLog_);
  std::vector<std::string> texts;
  for (const char* key : kConnectTexts) texts.push_back(common_.Get("ErrorMessage", key));
  session_.SetMessages(texts);
  session_.SetTitle(title_);
  session_.SetPrnRegParam(static_cast<uint32_t>(decimal(common_.Get("General", "CfpWaitTime"))));
  session_.SetBufferSize(static_cast<uint32_t>(decimal(common_.Get("IPCInfomation", "MaxBufferSize"))));
  session_.SetReceiveTimeOut(decimal(common_.Get("IPCInfomation", "ReceiveTimeOut")),
                             decimal(common_.Get("IPCInfomation", "BinaryReceiveTimeOut")));
  const ConnectResult result = MfpConnectDevice(session_, [this] {
    CNoReplyDlg ask({title_, common_.Get("ErrorMessage", "ConnectClass1"), common_.Get("NoReplyDialog", "Retry"),
                     common_.Get("NoReplyDialog", "Offline"), common_.Get("NoReplyDialog", "Exit"),
                     common_.Get("NoReplyDialog", "OkButton")});
    ask.DoModal();
    return ask.GetChoice();
  });
  if (result == ConnectResult::Online) {
    deviceId_ = session_.DeviceId();
    return 1;
  }
  if (result != ConnectResult::Offline || !offlineAllowed_) return 0;
  session_.Close();
  if (!MfpChooseOfflineModel(cfgFolder_, deviceId_)) return 0;
  online_ = 0;
  return 1;
}

void CPrefsApp::MakeModelFolder() {
  std::string name;
  CMfpFileUtil::MakeFileName(deviceId_.empty() ? kDefaultModel : deviceId_, name);
  modelFolder_ = cfgFolder_ + name + "/";
  if (online_) {
    std::error_code ec;
    std::filesystem::create_directories(modelFolder_, ec);
  }
  commLog_.SetTag(deviceId_);
  cfgLog_.SetTag(deviceId_);
}

int CPrefsApp::ReadDefinitions() {
  if (online_) {
    std::vector<std::string> list;
    session_.DCTTextListRetry(list);
  }
  setting_.SetFolder(modelFolder_);
  if (setting_.Read() < 0 && normalMode_) return 0;
  check_.CheckSetting();
  return 1;
}

void CPrefsApp::SetHelpPath() {
  std::string path = setting_.HelpPath;
  if (path.starts_with('\\') || path.starts_with('/')) path.erase(0, 1);
  if (!path.empty() && !path.ends_with('\\') && !path.ends_with('/')) path += '/';
  std::string file = serviceMode_ ? setting_.HelpServiceFile : setting_.HelpFile;
  if (file.empty()) file = "Prefs" + std::string(serviceMode_ ? "SRVC.HLP" : ".HLP");
  helpFile_ = programFolder_ + path + file;
}

}  // namespace prefs
