#pragma once
// The address-book editor's application: the device editors' start-up
// (toollib::CMfpEditorApp) with the texts file MFPADDCM.CFG and the
// model's address-book definition, then the main dialog until the user
// ends it.  The first argument is the device name, whatever it is
// ("-DEBUG" has no effect).
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cfg_check.h>
#include <dialbook/common_cfg.h>
#include <toollib/editor_app.h>

#include <string>
#include <vector>

namespace dialbook {

class CDialbookDlg;

inline constexpr const char* kDialbookMutexName = "RQTN.Telvora.Multifunction.Dialbook.MUTEX";
inline constexpr const char* kCommLogName = "ADDRS_CM.LOG";
inline constexpr const char* kSplashBitmap = "SplAddrs.bmp";
inline constexpr const char* kDefaultExchangeLogName = "ADDRS_EN.LOG";

class CDialbookApp : public toollib::CMfpEditorApp {
 public:
  explicit CDialbookApp(std::vector<std::string> arguments, plat::ui::Application* application = nullptr);
  ~CDialbookApp() override;

  // The help file (the main dialog calls it as it starts).
  void SetHelpPath();

  // A text of MFPADDCM.CFG; `section` without brackets.
  std::string Text(const char* section, const char* key) const override;
  const std::string& Title() const override { return common_.AppName(); }
  // True once the device's list of text objects named DIALBOOK.CFG.
  bool DeviceListsDefinition() const { return deviceListsDefinition_; }

  CAddrCommonCfg& Common() { return common_; }
  CAddrBookCfg& Book() { return book_; }
  CAddressData& Data() { return data_; }
  toollib::CExchangeLog& ExchangeLog() { return exchangeLog_; }
  CDialbookDlg* MainDialog() const { return dialog_; }

  int ReadDefinitions() override;

 protected:
  bool ReadTexts() override;
  const std::vector<std::string>& AutoCreateRegistry() const override { return common_.AutoCreateRegistry(); }
  toollib::CExchangeLog& EditorExchangeLog() override { return exchangeLog_; }
  // The dialog's own first read may end the program.
  int RunDialog() override;

 private:
  CDialbookDlg* dialog_ = nullptr;
  CAddrCommonCfg common_;
  CAddrBookCfg book_;
  CAddrCfgCheck check_{common_, book_, cfgLog_};
  CAddressData data_{book_, common_};
  toollib::CExchangeLog exchangeLog_;
  bool deviceListsDefinition_ = false;
};

}  // namespace dialbook
