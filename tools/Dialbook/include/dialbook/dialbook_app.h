#pragma once
// The address-book editor's application: the start-up that reads the
// texts file, the device entry and the model's definition, holds the one
// editor of the device, connects through the device data service (or goes
// offline on a model folder from disk), and then runs the main dialog
// until the user ends it.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cfg_check.h>
#include <dialbook/common_cfg.h>
#include <toollib/exchange_log.h>
#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>

#include <string>
#include <vector>

namespace dialbook {

class CDialbookDlg;

inline constexpr const char* kDialbookMutexName = "RQTN.Telvora.Multifunction.Dialbook.MUTEX";
inline constexpr const char* kCommLogName = "ADDRS_CM.LOG";
inline constexpr const char* kSplashBitmap = "SplAddrs.bmp";
inline constexpr const char* kDefaultExchangeLogName = "ADDRS_EN.LOG";

class CDialbookApp {
 public:
  // `arguments`: the command line after the program name; the first is the
  // device name, whatever it is ("-DEBUG" has no effect).
  explicit CDialbookApp(std::vector<std::string> arguments);
  ~CDialbookApp();
  CDialbookApp(const CDialbookApp&) = delete;
  CDialbookApp& operator=(const CDialbookApp&) = delete;

  // Start-up, then the main dialog: 0 when the dialog ran, 1 when start-up
  // (or the dialog's first read) ended the program.
  int InitInstance();
  // 1 to go on, 0 to end.
  int StartUp();

  void SetPaths(const std::string& programFolder);
  int ConnectDevice();
  void MakeModelFolder();
  int ReadDefinitions();
  // The help file (the main dialog calls it as it starts).
  void SetHelpPath();

  // A text of MFPADDCM.CFG; `section` without brackets.
  std::string Text(const char* section, const char* key) const;

  const std::string& DeviceName() const { return deviceName_; }
  const std::string& DeviceId() const { return deviceId_; }
  const std::string& InstanceName() const { return instanceName_; }
  bool Online() const { return online_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& CfgFolder() const { return cfgFolder_; }
  const std::string& ModelFolder() const { return modelFolder_; }
  const std::string& HelpFile() const { return helpFile_; }
  const std::string& Title() const { return common_.AppName(); }
  // True once the device's list of text objects named DIALBOOK.CFG.
  bool DeviceListsDefinition() const { return deviceListsDefinition_; }

  toollib::CMfpSession& Session() { return session_; }
  CAddrCommonCfg& Common() { return common_; }
  CAddrBookCfg& Book() { return book_; }
  CAddressData& Data() { return data_; }
  toollib::CExchangeLog& ExchangeLog() { return exchangeLog_; }
  CDialbookDlg* MainDialog() const { return dialog_; }

 private:
  std::string deviceName_;
  std::string instanceName_;
  bool online_ = true;
  CDialbookDlg* dialog_ = nullptr;
  std::string programFolder_, cfgFolder_, modelFolder_;
  CAddrCommonCfg common_;
  CAddrBookCfg book_;
  toollib::CMfpLog commLog_, cfgLog_;
  CAddrCfgCheck check_{common_, book_, cfgLog_};
  toollib::CMfpSession session_;
  CAddressData data_{book_, common_};
  toollib::CExchangeLog exchangeLog_;
  std::string deviceId_, helpFile_;
  bool deviceListsDefinition_ = false;
};

}  // namespace dialbook
