// The settings editor's start-up: what differs from the other device
// editor's.
#include <prefs/cfg_message.h>
#include <prefs/configuration.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <toollib/tool_start.h>

#include <plat/ui/message_box.h>

#include <QGuiApplication>
#include <QScreen>

namespace prefs {

CPrefsApp::CPrefsApp(std::vector<std::string> arguments, plat::ui::Application* application)
    : CMfpEditorApp(std::move(arguments),
                    {kPrefsMutexName, kCommLogName, kCfgLogName, kSplashBitmap, kDefaultExchangeLogName, "Prefs"}, application) {
  for (const std::string& a : arguments_)
    if (a == "-DEBUG") normalMode_ = false;
}

CPrefsApp::~CPrefsApp() = default;

bool CPrefsApp::ReadTexts() {
  common_.SetFolder(cfgFolder_);
  if (common_.Read() < 0) return false;
  title_ = common_.AppName();
  check_.SetDeviceNameGiven(!deviceName_.empty());
  check_.CheckCommon();
  return true;
}

int CPrefsApp::RunDialog() {
  serviceMode_ = false;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    scale_ = static_cast<int>(screen->logicalDotsPerInchX()) * 10 / 12;
  CPrefsDlg dialog(*this);
  dialog_ = &dialog;
  dialog.DoModal();
  dialog_ = nullptr;
  return 0;
}

int CPrefsApp::ReadDefinitions() {
  if (online_) {
    std::vector<std::string> list;
    session_.DCTTextListRetry(list);
  }
  setting_.SetFolder(modelFolder_);
  if (setting_.Read() < 0) {
    // A folder made for a model the suite has no definition for goes again.
    toollib::MfpRemoveEmptyFolder(modelFolder_);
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
  helpFile_ = toollib::MfpHelpFile(programFolder_, setting_.HelpPath,
                                   serviceMode_ ? setting_.HelpServiceFile : setting_.HelpFile,
                                   serviceMode_ ? "PrefsSRVC.HLP" : "Prefs.HLP");
}

}  // namespace prefs
