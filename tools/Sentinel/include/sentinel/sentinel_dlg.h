#pragma once
// CSentinelDlg: the monitor's window and its tray icon.  It owns the link
// to the device data service, the configuration and the registry data, the
// three pages and the two pop-ups; it connects and registers for the
// device, tells the service what to poll and how often, takes one message
// from its queue every 100 ms, and turns each arrival into the tray icon,
// its tip, the pages and the error pop-up.  The window is hidden until the
// user opens it from the tray.
#include <sentinel/message_dlg.h>
#include <sentinel/monitor_rules.h>
#include <sentinel/printer_data.h>
#include <sentinel/registry_data.h>
#include <sentinel/sentinel_config.h>
#include <sentinel/tab_pages.h>

#include <plat/ui/dialog.h>
#include <plat/ui/tray.h>

#include <toollib/mfp_device.h>

#include <QIcon>
#include <QTimer>

#include <memory>
#include <string>

class QTabBar;

namespace sentinel {

class CSentinelDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplate = 102;
  static constexpr int kHelp = 57670, kMessageArea = 1057, kTabs = 1000;
  static constexpr int kCmdAbout = 32771, kCmdOpen = 32802, kCmdError = 32801, kCmdSetng = 32800,
                       kCmdExit = 32803;
  static constexpr int kTimerMs = 100;
  // The template's caption, the title until the configuration gives one.
  static constexpr const char* kCaption = "SENTINEL";
  // The message a later start sends to bring this window forward.
  static constexpr uint32_t kActivateMessage = 0x8000 + 0x5E1;

  CSentinelDlg();
  ~CSentinelDlg() override;

  // The program folder ends in "/".
  void SetProgramFolder(std::string folder);
  void SetDevice(const toollib::CMfpDevice& device, bool named);
  const std::string& DeviceName() const { return deviceName_; }
  bool ReadConfigComData();
  // [MainWindow] Title, with " - " and the device name when one was given.
  std::string GetWindowTitle() const;
  // Tray icon, connection, icons, title, menu, pages and timer; false when
  // the monitor must end.
  bool InitMonitor();
  void EvaluateStatus();
  void OpenWindow();
  void HideWindow();
  void RequestPageData();
  void ExecSetngTool();
  void ExecScannerTool();
  // Runs a tray menu command as its item would.
  void TrayCommand(int command);

  CSentinelConfig& Config() { return config_; }
  CPrinterData& Printer() { return printer_; }
  plat::ui::TrayIcon& Tray() { return tray_; }
  int TrayIconId() const { return trayIcon_; }
  const MonitorPolling& LastPolling() const { return polling_; }
  bool Busy() const { return busy_; }
  CStatusTabPage* StatusPage() const { return status_; }
  CConfigTabPage* ConfigPage() const { return config_page_; }
  CTrayTabPage* TrayPage() const { return tray_page_; }
  CMonitorMessageDlg* ErrorPopup() const { return errorPopup_.get(); }
  std::string ModelFolder() const;
  std::string CfgFolder() const { return programFolder_ + "cfg/"; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  enum class Page { None, Status, Config, Tray };

  int ConnectDevice();
  // Reports a failed step; true when the user chose Retry.
  bool ReportConnectError(int step);
  void DisconnectDevice();
  void ReloadDeviceConfig();
  bool ReadConfigDevData();
  void SetMonitorInterval();
  void SetMessageArea();
  void OnTimer();
  void UpdateTrayIcon(const std::string& level, const std::vector<std::string>& texts);
  void UpdateTrayMenu();
  void OnTrayActivated(plat::ui::TrayIcon::Activation how);
  void ShowInitializing();
  void CloseInitializing();
  void ShowMessageDialog(const char* key);
  void WarningBox(const std::string& text);
  bool RetryBox(const std::string& text);
  void PostQuit();
  void SelectPage(int index);
  void FillStatusPage();
  void FillConfigPage();
  void FillTrayPage();
  void FillCurrentPage();
  void SaveTrays();
  void DiscardTrays();
  void OnPageKey(int virtualKey);
  std::unique_ptr<CMonitorMessageDlg> MakePopup(const std::string& text);

  std::string programFolder_;
  std::string deviceName_;
  toollib::CMfpDevice device_;
  bool named_ = false;
  bool inTimer_ = false, initFailed_ = false, windowOpen_ = false, errorMode_ = false, powerSaveMode_ = false;
  bool busy_ = true, registered_ = false, quitPosted_ = false, scannerSeen_ = false;
  QIcon bigIcon_, smallIcon_;
  CPrinterData printer_;
  CSentinelConfig config_;
  CRegistryData registry_;
  QTabBar* tabs_ = nullptr;
  CStatusTabPage* status_ = nullptr;
  CConfigTabPage* config_page_ = nullptr;
  CTrayTabPage* tray_page_ = nullptr;
  Page current_ = Page::None;
  std::unique_ptr<CMonitorMessageDlg> errorPopup_, initPopup_;
  QTimer timer_;
  MonitorPolling polling_;
  plat::ui::TrayIcon tray_;
  bool trayAdded_ = false;
  int trayIcon_ = 0;
};

}  // namespace sentinel
