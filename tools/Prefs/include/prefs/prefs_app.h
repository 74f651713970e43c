#pragma once
// The settings editor's application: the start-up that reads the common
// texts, the device entry and the model's definitions, holds the one
// editor of the device, connects through the device data service (or
// goes offline on a model folder from disk), and then runs the main
// dialog until the user ends it.
#include <prefs/cfg_check.h>
#include <prefs/common_cfg.h>
#include <prefs/exchange_log.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>

#include <memory>
#include <string>
#include <vector>

namespace prefs {

class CPrefsDlg;

inline constexpr const char* kPrefsMutexName = "RQTN.Telvora.Multifunction.Prefs.MUTEX";
inline constexpr const char* kCommLogName = "SETNG_CM.LOG";
inline constexpr const char* kSplashBitmap = "SplSetng.bmp";
inline constexpr const char* kDefaultExchangeLogName = "SETNG_EN.LOG";

class CPrefsApp {
 public:
  // `arguments`: the command line after the program name.
  explicit CPrefsApp(std::vector<std::string> arguments);
  ~CPrefsApp();
  CPrefsApp(const CPrefsApp&) = delete;
  CPrefsApp& operator=(const CPrefsApp&) = delete;

  // Start-up, then the main dialog: 0 when the dialog ran, 1 when start-up
  // ended the program.
  int InitInstance();
  // 1 to go on, 0 to end.
  int StartUp();

  void SetPaths(const std::string& programFolder);
  int ConnectDevice();
  void MakeModelFolder();
  int ReadDefinitions();
  // The help file of the current mode (the dialog calls it).
  void SetHelpPath();

  const std::string& DeviceName() const { return deviceName_; }
  const std::string& DeviceId() const { return deviceId_; }
  const std::string& MutexName() const { return mutexName_; }
  bool NormalMode() const { return normalMode_ != 0; }
  bool Online() const { return online_ != 0; }
  int DeviceState() const { return deviceState_; }
  void SetDeviceState(int state) { deviceState_ = state; }
  bool ServiceMode() const { return serviceMode_ != 0; }
  void SetServiceMode(bool on) { serviceMode_ = on ? 1 : 0; }
  int Scale() const { return scale_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& CfgFolder() const { return cfgFolder_; }
  const std::string& ModelFolder() const { return modelFolder_; }
  const std::string& HelpFile() const { return helpFile_; }
  const std::string& Title() const { return title_; }

  toollib::CMfpSession& Session() { return session_; }
  CMfpCommonCfg& Common() { return common_; }
  CMfpSettingCfg& Setting() { return setting_; }
  CSettingValueStore& Store() { return store_; }
  CExchangeLog& ExchangeLog() { return exchangeLog_; }
  toollib::CMfpLog& CommLog() { return commLog_; }
  CPrefsDlg* MainDialog() const { return dialog_; }

 private:
  std::vector<std::string> arguments_;
  std::string mutexName_;
  int normalMode_ = 1;
  int offlineAllowed_ = 1;
  int online_ = 1;
  CPrefsDlg* dialog_ = nullptr;
  std::string programFolder_, cfgFolder_, modelFolder_;
  toollib::CMfpLog commLog_, cfgLog_;
  toollib::CMfpSession session_;
  CMfpCommonCfg common_;
  CMfpSettingCfg setting_{common_};
  CMfpCfgCheck check_{common_, setting_, cfgLog_};
  CSettingValueStore store_{setting_};
  int serviceMode_ = 0;
  int deviceState_ = 1;
  CExchangeLog exchangeLog_;
  std::string deviceName_, deviceId_, title_, helpFile_;
  int scale_ = 80;
};

}  // namespace prefs
