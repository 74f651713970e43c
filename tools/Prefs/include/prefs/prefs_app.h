#pragma once
// The settings editor's application: the device editors' start-up
// (toollib::CMfpEditorApp) with the common texts file MFPSETCM.CFG and the
// model's settings definitions, then the main dialog until the user ends
// it.  "-DEBUG" anywhere on the command line goes on without the model's
// definitions.
#include <prefs/cfg_check.h>
#include <prefs/common_cfg.h>
#include <prefs/exchange_log.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <toollib/editor_app.h>

#include <string>
#include <vector>

namespace prefs {

class CPrefsDlg;

inline constexpr const char* kPrefsMutexName = "RQTN.Telvora.Multifunction.Prefs.MUTEX";
inline constexpr const char* kCommLogName = "SETNG_CM.LOG";
inline constexpr const char* kSplashBitmap = "SplSetng.bmp";
inline constexpr const char* kDefaultExchangeLogName = "SETNG_EN.LOG";

class CPrefsApp : public toollib::CMfpEditorApp {
 public:
  // `arguments`: the command line after the program name.
  explicit CPrefsApp(std::vector<std::string> arguments, plat::ui::Application* application = nullptr);
  ~CPrefsApp() override;

  // The help file of the current mode (the dialog calls it).
  void SetHelpPath();

  std::string Text(const char* section, const char* key) const override { return common_.Get(section, key); }
  const std::string& Title() const override { return title_; }
  bool NormalMode() const { return normalMode_; }
  int DeviceState() const { return deviceState_; }
  void SetDeviceState(int state) { deviceState_ = state; }
  bool ServiceMode() const { return serviceMode_; }
  void SetServiceMode(bool on) { serviceMode_ = on; }
  int Scale() const { return scale_; }

  CMfpCommonCfg& Common() { return common_; }
  CMfpSettingCfg& Setting() { return setting_; }
  CSettingValueStore& Store() { return store_; }
  CExchangeLog& ExchangeLog() { return exchangeLog_; }
  CPrefsDlg* MainDialog() const { return dialog_; }

  int ReadDefinitions() override;

 protected:
  bool ReadTexts() override;
  const std::vector<std::string>& AutoCreateRegistry() const override { return common_.AutoCreateRegistry(); }
  toollib::CExchangeLog& EditorExchangeLog() override { return exchangeLog_; }
  std::string BinaryReceiveTimeOut() const override { return Text("IPCInfomation", "BinaryReceiveTimeOut"); }
  void Started() override { exchangeLog_.MaskPasswords(setting_); }
  int RunDialog() override;

 private:
  bool normalMode_ = true;
  CPrefsDlg* dialog_ = nullptr;
  CMfpCommonCfg common_;
  CMfpSettingCfg setting_{common_};
  CMfpCfgCheck check_{common_, setting_, cfgLog_};
  CSettingValueStore store_{setting_};
  bool serviceMode_ = false;
  int deviceState_ = 1;
  CExchangeLog exchangeLog_;
  std::string title_;
  int scale_ = 80;
};

}  // namespace prefs
