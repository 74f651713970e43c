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

#include <chrono>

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
  static constexpr const char* kHelpFile = "Sentinel.hlp";
  // The window's own help context, which the help hook maps to the page shown.
  static constexpr uint32_t kHelpContext = 0x20066;

  // A control's help id: 0x8000 plus the template of the dialog that holds
  // it in the high word, the control in the low word.
  static constexpr uint32_t HelpId(int dialogTemplate, int control) {
    return 0x80000000u | static_cast<uint32_t>(dialogTemplate) << 16 | static_cast<uint32_t>(control);
  }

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
  // The status text of a device that reports itself offline, else empty.
  std::string OfflineText() const;
  void OpenWindow();
  void HideWindow();
  void RequestPageData();
  void ExecSetngTool();
  void ExecScannerTool();
  // Ends the monitor as Exit does, also while the monitor is busy: a wait
  // under way gives up, and what comes after it shows no box.
  void End();
  // Runs a tray menu command as its item would.
  void TrayCommand(int command);
  // The program's help hook: a context pop-up for a control of this window
  // or of the page shown, placed at the control; the window's help context
  // becomes the page's; anything else goes to the help module unchanged.
  void WinHelp(uint32_t data, uint32_t command);

  CSentinelConfig& Config() { return config_; }
  CPrinterData& Printer() { return printer_; }
  plat::ui::TrayIcon& Tray() { return tray_; }
  int TrayIconId() const { return trayIcon_; }
  const MonitorPolling& LastPolling() const { return polling_; }
  bool Busy() const { return busy_; }
  // The device data service went away; the monitor connects again when it
  // runs once more.
  bool ServiceStopped() const { return serviceStopped_; }
  bool Cycling() const { return timer_.isActive(); }
  // What keeps the window from showing the device's status (the service
  // stopped, the device silent or failing), as the icon's tip, the message
  // area and the status page say it; empty while they show the status.
  const std::string& Problem() const { return problem_; }
  // The longest the monitor waits for an answer to what it asked.
  static constexpr int kReplyWaitMs = 30000;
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
  bool event(QEvent* e) override;

 private:
  enum class Page { None, Status, Config, Tray };

  int ConnectDevice();
  // Lets the connection go and reports a failed step; true when the user
  // chose Retry.
  bool ReportConnectError(int step);
  // Lets the device and the connection go; what a stopped service left
  // open goes too.
  void DisconnectDevice();
  void LetStoppedServiceGo();
  // WM_QUERYENDSESSION: the tray icon goes, the cycle stops, the device is
  // let go; the end is allowed.
  bool QueryEndSession();
  // WM_ENDSESSION: the program ends, or, when the end was called off,
  // connects again and goes on.
  void EndSession(bool ending);
  void ReloadDeviceConfig();
  // Shows what keeps the status from being read, in place of it, at the
  // tray level given ("E" or "W").
  void ShowProblem(const std::string& text, const std::string& level = "E");
  // A request unanswered for kReplyWaitMs: given up, and the service's
  // silence said.
  void CheckReplyWait();
  // No status for a polling interval and the reply wait: asked for.
  void CheckStatusAge();
  // The service stopped: the connection is let go and the stop shown on
  // the icon and in the message area.
  void EnterServiceStopped();
  // While stopped, every few ticks: connects again once the service runs.
  void TryReconnect();
  // While the device is the problem, every ten seconds: registers for it
  // again (the service stops polling a device it lost), and monitoring
  // goes on once it answers.
  void TryDeviceAgain();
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
  // WM_HELP for a control (F1 or What's This): the pop-up of the nearest
  // numbered control that `w` is or lies in.
  void OnControlHelp(QWidget* w);
  QWidget* HelpControl(uint32_t helpId) const;
  int PageTemplate() const;
  std::unique_ptr<CMonitorMessageDlg> MakePopup(const std::string& text);

  std::string programFolder_;
  std::string deviceName_;
  toollib::CMfpDevice device_;
  bool named_ = false;
  bool inTimer_ = false, initFailed_ = false, windowOpen_ = false, errorMode_ = false, powerSaveMode_ = false;
  bool busy_ = true, registered_ = false, quitPosted_ = false, scannerSeen_ = false, sessionEnding_ = false;
  bool serviceStopped_ = false, quietReports_ = false;
  int stoppedTicks_ = 0;
  std::string problem_;
  std::string problemLevel_;    // the tray level problem_ is shown at
  bool deviceProblem_ = false;  // problem_ names the device, not the service
  int deviceTicks_ = 0;
  std::chrono::steady_clock::time_point readingSince_{};
  std::chrono::steady_clock::time_point statusSince_{};  // the last status heard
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
  std::vector<plat::ui::TrayIcon::Item> trayItems_;  // the menu as last set
};

}  // namespace sentinel
