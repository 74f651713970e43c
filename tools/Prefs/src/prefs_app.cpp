// The settings editor's start-up.
#include <prefs/cfg_message.h>
#include <prefs/configuration.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <toollib/mfp_instance.h>
#include <toollib/mfp_registry.h>
#include <toollib/service_watch.h>
#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/path.h>
#include <plat/ui/message_box.h>

#include <QGuiApplication>
#include <QScreen>

namespace prefs {

using namespace toollib;

namespace {

std::string withSeparator(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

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
  const CMfpServiceWatch watch(session_);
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
  if (!deviceName_.empty() && !MfpReadDeviceEntry(session_, deviceName_, common_.Get("General", "ListRegKey"), title_, device))
    return 0;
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
  exchangeLog_.ReadSettings(common_.Get("General", "EnvLogFileRegKey"), common_.Get("General", "EnvLogFileSizeRegValName"),
                            common_.Get("General", "EnvLogFileNameRegValName"), kDefaultExchangeLogName, programFolder_);
  exchangeLog_.MaskPasswords(setting_);
  return 1;
}

int CPrefsApp::ConnectDevice() {
  auto text = [this](const char* section) {
    return [this, section](const char* key) { return common_.Get(section, key); };
  };
  MfpConfigureSession(session_, {&commLog_, text("ErrorMessage"), title_, common_.Get("General", "CfpWaitTime"),
                                 common_.Get("IPCInfomation", "MaxBufferSize"),
                                 common_.Get("IPCInfomation", "ReceiveTimeOut"),
                                 common_.Get("IPCInfomation", "BinaryReceiveTimeOut")});
  const auto noReply = text("NoReplyDialog");
  bool online = true;
  const int opened = MfpOpenSession(
      session_,
      [&] {
        if (!offlineAllowed_) return static_cast<int>(CNoReplyDlg::Exit);
        return MfpAskNoReply({title_, common_.Get("ErrorMessage", "ConnectClass1"), noReply("Retry"),
                              noReply("Offline"), noReply("Exit"), noReply("OkButton")});
      },
      cfgFolder_, deviceId_, online);
  online_ = online ? 1 : 0;
  return opened;
}

void CPrefsApp::MakeModelFolder() { modelFolder_ = MfpMakeModelFolder(cfgFolder_, deviceId_, online_, commLog_, cfgLog_); }

int CPrefsApp::ReadDefinitions() {
  if (online_) {
    std::vector<std::string> list;
    session_.DCTTextListRetry(list);
  }
  setting_.SetFolder(modelFolder_);
  if (setting_.Read() < 0) {
    // A folder made for a model the suite has no definition for goes again.
    MfpRemoveEmptyFolder(modelFolder_);
    if (normalMode_) return 0;
  }
  check_.CheckSetting();
  // A definition that names one object on its tree and another on its
  // pages would show defaults and send them under the wrong name.
  if (const std::string contradiction = setting_.Contradiction(); !contradiction.empty()) {
    ShowCfgMessage(modelFolder_ + kSettingCfgName + ", " + contradiction +
                       ".\nThe settings definition file contradicts itself: nothing is read from or sent to the device.",
                   title_, plat::ui::mb::IconWarning);
    return 0;
  }
  return 1;
}

void CPrefsApp::SetHelpPath() {
  helpFile_ = MfpHelpFile(programFolder_, setting_.HelpPath, serviceMode_ ? setting_.HelpServiceFile : setting_.HelpFile,
                          serviceMode_ ? "PrefsSRVC.HLP" : "Prefs.HLP");
}

}  // namespace prefs
