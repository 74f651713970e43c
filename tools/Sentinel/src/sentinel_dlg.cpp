// The monitor's window: start-up, the monitoring cycle, the tray icon and
// its menu, the pages (see sentinel_dlg.h).
#include <sentinel/about_dlg.h>
#include <sentinel/page_data.h>
#include <sentinel/resource_icons.h>
#include <sentinel/sentinel_dlg.h>
#include <sentinel/trace.h>

#include <conduit/IpcMsg.h>
#include <conduit/IpcTrace.h>

#include <plat/message.h>
#include <plat/ui/cursors.h>
#include <plat/ui/help.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/system_menu.h>
#include <plat/ui/window_handle.h>

#include <toollib/pictures.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>

#include <algorithm>

namespace sentinel {

namespace {

using plat::ui::Ctl;
namespace mb = plat::ui::mb;
namespace msg = plat::message;

// The function keys have consecutive codes, so F5 is four after F1.
constexpr int kF5 = plat::ui::vk::F1 + 4;

plat::ui::DialogTemplate mainTemplate() {
  namespace es = plat::ui::es;
  return {{CSentinelDlg::kCaption, 258, 222},
          {
              {Ctl::TabControl, CSentinelDlg::kTabs, "", {4, 4, 250, 14}},
              {Ctl::EditText, CSentinelDlg::kMessageArea, "", {4, 174, 250, 24},
               es::Multiline | es::ReadOnly | plat::ui::ws::VScroll},
              {Ctl::DefPushButton, plat::ui::IDOK, "OK", {94, 203, 50, 14}},
              {Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {149, 203, 50, 14}},
              {Ctl::PushButton, CSentinelDlg::kHelp, "Help", {204, 203, 50, 14}},
          }};
}

QIcon warningIcon() { return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning); }

// Gives a null icon when the file yields no picture, which lets the caller pick a fallback.
QIcon iconFromFile(const std::string& path, int size) {
  toollib::CIcon reader;
  const QImage image = IconFileImage(reader, path, size);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

CSentinelDlg::CSentinelDlg() : Dialog(mainTemplate()) {
  tabs_ = GetDlgItem<QTabBar>(kTabs);
  onClicked(kHelp, [this] { WinHelp(kHelpContext, plat::ui::help::Context); });
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  tray_.onActivated([this](plat::ui::TrayIcon::Activation how) { OnTrayActivated(how); });
  tray_.onCommand([this](int command) { TrayCommand(command); });
  // Later starts find the window by its title and ask it forward.
  plat::ui::attachWindowHandle(this, "#32770", [this](msg::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
    if (m == kActivateMessage) {
      // A second start is the way back to a window that OK or Cancel hid.
      SentinelTrace("another start asked the window forward");
      if (busy_)
        ShowInitializing();
      else
        OpenWindow();
      return 1;
    }
    if (m == msg::WM_QUERYENDSESSION) return QueryEndSession();
    if (m == msg::WM_ENDSESSION) {
      EndSession(w != 0);
      return 0;
    }
    return msg::defWindowProc(h, m, w, l);
  });
  msg::setWindowText(plat::ui::handleOf(this), kCaption);
}

// The timer stops before the connection is taken down, so no tick works on it half closed. The
// window handle goes last because its callback holds this object.
CSentinelDlg::~CSentinelDlg() {
  if (trayAdded_) tray_.hide();
  timer_.stop();
  DisconnectDevice();
  plat::ui::winHelp(this, kHelpFile, plat::ui::help::Quit, 0);
  plat::ui::detachWindowHandle(this);
}

void CSentinelDlg::SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

void CSentinelDlg::SetDevice(const toollib::CMfpDevice& device, bool named) {
  device_ = device;
  named_ = named;
  // Without a name this stays empty, and both the title and the tray tip do without one.
  deviceName_ = named ? device.name : std::string();
  printer_.SetDevice(device);
}

bool CSentinelDlg::ReadConfigComData() {
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(32514));
  // Comes from SetDevice, which therefore has to run before this method.
  config_.DeviceNameGiven = named_;
  return config_.ReadComData(CfgFolder() + kComFileName);
}

std::string CSentinelDlg::GetWindowTitle() const {
  std::string title = config_.MainWindow.Title;
  if (!deviceName_.empty()) title += " - " + deviceName_;
  return title;
}

// Depends on the ID the device reported, so it names the right folder only once GetInfoID has
// succeeded. ConnectDevice keeps to that order before it reads the device data.
std::string CSentinelDlg::ModelFolder() const {
  return CfgFolder() + ModelFolderName(printer_.m_PrinterInfoData.ID.text) + "/";
}

bool CSentinelDlg::ReadConfigDevData() {
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(32514));
  return config_.ReadDevData(ModelFolder() + kDevFileName);
}

// ---- start-up ---------------------------------------------------------------

bool CSentinelDlg::InitMonitor() {
  // Order of the start: stored settings, tray icon, connection, then titles and pages. busy_ stays
  // set almost to the end and holds back the timer, F5 and the tray commands other than Exit while
  // the connection's waits let messages through.
  initFailed_ = false;
  busy_ = true;
  registered_ = false;
  registry_.ReadErrorPopup(config_.StatsRegKey);
  registry_.ReadInfoIntray(config_.StatsRegKey);

  UpdateTrayMenu();
  UpdateTrayIcon("E", {});
  tray_.show();
  trayAdded_ = true;
  UpdateTrayIcon("E", {config_.ErrorMessage("Initializing")});
  if (!plat::ui::TrayIcon::available()) {
    // Without a tray the window is the only way to the monitor: it shows
    // once connected, and the connection's waits say what goes on.
    SentinelTrace("no tray on this desktop: the window opens instead");
    ShowInitializing();
  }
  windowOpen_ = false;
  errorMode_ = false;

  int connected;
  // 1 means the user chose Retry, 0 that the device is connected, and a negative value that the
  // start is given up.
  while ((connected = ConnectDevice()) == 1) {
  }
  if (connected < 0) {
    initFailed_ = true;
    return false;
  }

  const std::string appIcon = CfgFolder() + config_.AppIcon;
  bigIcon_ = iconFromFile(appIcon, 32);
  smallIcon_ = iconFromFile(appIcon, 16);
  // The built-in picture stands in for a missing file, and the small icon falls back on the big
  // one, so both are set from here on.
  if (bigIcon_.isNull()) bigIcon_ = ResourceIcon(kIconApplication);
  if (smallIcon_.isNull()) smallIcon_ = bigIcon_;
  QIcon windowIcon = bigIcon_;
  for (const QSize& s : smallIcon_.availableSizes()) windowIcon.addPixmap(smallIcon_.pixmap(s));
  setWindowIcon(windowIcon);

  const std::string title = GetWindowTitle();
  setWindowTitle(QString::fromStdString(title));
  // Set beside the Qt title: a later start builds the same text from its own configuration and
  // device name and finds this window by it.
  msg::setWindowText(plat::ui::handleOf(this), title);
  QApplication::setApplicationName(QString::fromStdString(title));
  const auto button = [this](int id, const std::string& text) {
    // An empty text in the configuration keeps the button's built-in label.
    if (!text.empty()) SetDlgItemText(id, text);
  };
  button(plat::ui::IDOK, config_.MainWindow.OkButton);
  button(plat::ui::IDCANCEL, config_.MainWindow.CancelButton);
  button(kHelp, config_.MainWindow.HelpButton);
  // The window's own menu keeps only Move and Close: a dialog frame without
  // minimise and maximise buttons.
  setWindowFlags((windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)) |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QMenu* systemMenu = plat::ui::systemMenu(this);
  // Runs backwards, because removing an item moves the ones after it and would make a forward loop
  // skip some.
  for (int i = plat::ui::menuItemCount(systemMenu) - 1; i >= 0; --i) {
    const int command = plat::ui::menuItemCommand(systemMenu, i);
    if (command != plat::ui::sc::Move && command != plat::ui::sc::Close) {
      plat::ui::removeMenuItem(systemMenu, i, plat::ui::By::Position);
      continue;
    }
    const std::string& text = command == plat::ui::sc::Move ? config_.SystemMenu.Move : config_.SystemMenu.Close;
    if (!text.empty()) plat::ui::setMenuItemText(systemMenu, i, plat::ui::By::Position, text);
  }

  status_ = new CStatusTabPage(this, ResourceIcon(kIconLeft), ResourceIcon(kIconRight));
  config_page_ = new CConfigTabPage(this);
  tray_page_ = new CTrayTabPage(this);
  for (CTabPage* page : std::initializer_list<CTabPage*>{status_, config_page_, tray_page_}) {
    // A key pressed inside a page is passed on here, so F5 and Escape work wherever the focus is.
    page->SetKeyHandler([this](int key) { OnPageKey(key); });
    page->hide();
  }
  {
    const QSignalBlocker quiet(tabs_);
    tabs_->addTab(QString::fromStdString(config_.TabTitle.Status));
    tabs_->addTab(QString::fromStdString(config_.TabTitle.Config));
    tabs_->addTab(QString::fromStdString(config_.TabTitle.Tray));
    tabs_->setCurrentIndex(0);
  }
  // Connected once the tabs exist: adding the first tab changes the current index, and SelectPage
  // is not to run for that. current_ is therefore set by hand.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { SelectPage(index); });
  current_ = Page::Status;

  SetMessageArea();
  status_->SetTitles(config_.StatusTab.ModelGroup, config_.StatusTab.StatusGroup, config_.StatusTab.DeviceStatusLbl,
                     config_.StatusTab.ControlPanelDisplayLbl, config_.StatusTab.MessageLbl);
  config_page_->SetTitles(config_.ConfigTab.ModelGroup, config_.ConfigTab.ConfigGroup);
  tray_page_->SetTitles(config_.TrayTab.TrayGroup, config_.TrayTab.TrayName, config_.TrayTab.PaperType,
                        config_.TrayTab.PaperSize, config_.TrayTab.PaperRemain);
  FillStatusPage();
  FillConfigPage();
  FillTrayPage();

  timer_.stop();
  // The cycle begins only now that the pages exist and are filled.
  timer_.start(kTimerMs);
  CloseInitializing();
  busy_ = false;
  UpdateTrayMenu();
  // Has to follow the clearing of busy_: OpenWindow sets the polling for an open window only when
  // the monitor is not busy.
  if (!plat::ui::TrayIcon::available()) OpenWindow();
  return true;
}

// Gives 0 when connected, 1 to try again and -1 to give up. The steps build on each other:
// session, registration, the device's data, its model file, polling, and last the start of
// monitoring with a first status. The step number passed to fail selects the report, and each
// failure leaves the monitor disconnected.
int CSentinelDlg::ConnectDevice() {
  registered_ = false;
  // Without the link to the service there is no Retry: one warning, and the attempt is over.
  if (!printer_.IpcConnect()) {
    WarningBox(ConnectReportText(config_, ConnectErrorReport(1, 0, 0)));
    DisconnectDevice();
    return -1;
  }
  // The connection is let go before the report waits for the user: a
  // service started meanwhile must not find this one's link to its
  // predecessor, and Retry starts afresh.
  const auto fail = [this](int step) { return ReportConnectError(step) ? 1 : -1; };
  if (!printer_.ConStart()) return fail(2);
  // By the device's type (and address): kind 1 on LPT1: without a name.
  if (!printer_.PrnReg(static_cast<uint32_t>(config_.CfpWaitTime))) return fail(3);
  registered_ = true;
  UpdateTrayMenu();
  if (!printer_.GetInfoID()) return fail(4);
  if (!printer_.GetInfoConfig()) return fail(5);
  if (!printer_.GetInfoPageCount()) return fail(6);
  bool found = false;
  // A false answer alone is no failure: the step fails only when the result is something other
  // than kPrinterDataOk as well.
  if (!printer_.FindTextObject(kDevFileName, found) && printer_.Result() != kPrinterDataOk) return fail(7);
  // Possible only after GetInfoID, since the model's folder is named after the ID. A failure here
  // ends the attempt without a box from ReportConnectError.
  if (!ReadConfigDevData()) {
    DisconnectDevice();
    return -1;
  }
  const int64_t icon = PollingInterval(config_.IconPolling.interval);
  std::vector<std::string> items = PollingCommands(config_.InitialCommands);
  // Polling is set twice, and the second list contains the first: with A as the initial command
  // and B as the icon command, the requests carry A and then A, B.
  if (!printer_.MonItvlSet(static_cast<uint32_t>(icon), items)) return fail(8);
  for (const std::string& c : PollingCommands(config_.IconPolling.commands)) items.push_back(c);
  if (!printer_.MonItvlSet(static_cast<uint32_t>(icon), items)) return fail(9);
  if (!printer_.MonStart(config_.FaxReceiveCode, config_.PowerSaveCode)) return fail(10);
  if (!printer_.GetInfoStatus()) return fail(11);
  return 0;
}

bool CSentinelDlg::ReportConnectError(int step) {
  // Composed before disconnecting, because it needs the result and the error word of the step that
  // failed and DisconnectDevice makes further calls on printer_.
  const ConnectReport report = ConnectErrorReport(step, printer_.Result(), printer_.ErrInfo());
  SentinelTrace("connection step %d failed: class %u, error word 0x%x", step, printer_.Result(), printer_.ErrInfo());
  DisconnectDevice();
  // While the monitor reconnects by itself no box may appear. The answer is then false, so
  // ConnectDevice gives -1 and never 1, and the timer decides when to try again.
  if (quietReports_) return false;
  switch (report.box) {
    case ConnectReport::Box::None: return false;
    case ConnectReport::Box::Warning: WarningBox(ConnectReportText(config_, report)); return false;
    case ConnectReport::Box::Retry: return RetryBox(ConnectReportText(config_, report));
  }
  return false;
}

// Undoes the connection in reverse: registration, session, link. Each of the first two is tested,
// so this can be called after any step of ConnectDevice, and again on a connection that is already
// down.
void CSentinelDlg::DisconnectDevice() {
  if (printer_.IsRegistered()) printer_.PrnDel();
  if (printer_.IsSessionOpen()) printer_.ConEnd();
  printer_.IpcDisconnect();
  if (!printer_.ServiceRuns()) LetStoppedServiceGo();
}

void CSentinelDlg::LetStoppedServiceGo() {
  // The trace channel is the stopped service's: held open here, it would
  // keep the next service from making its own.
  MfpTraceSender().CloseTrace();
}

// Repeats ConnectDevice's requests for the device's data on the connection that is open, without a
// new registration. A failure is only traced: the monitor keeps running, and the later steps are
// left out.
void CSentinelDlg::ReloadDeviceConfig() {
  bool found = false;
  const bool read = printer_.GetInfoStatus() && printer_.GetInfoID() && printer_.GetInfoConfig() &&
                    printer_.GetInfoPageCount() &&
                    (printer_.FindTextObject(kDevFileName, found) || printer_.Result() == kPrinterDataOk);
  if (!read) {
    SentinelTrace("reload after an ID change: a request failed (class %u)", printer_.Result());
    return;
  }
  if (!ReadConfigDevData()) {
    SentinelTrace("reload after an ID change: %s not read", kDevFileName);
    return;
  }
  const auto icon = static_cast<uint32_t>(PollingInterval(config_.IconPolling.interval));
  // The same two growing requests as in ConnectDevice.
  std::vector<std::string> items = PollingCommands(config_.InitialCommands);
  if (!printer_.MonItvlSet(icon, items)) return SentinelTrace("reload: the first polling request failed");
  for (const std::string& c : PollingCommands(config_.IconPolling.commands)) items.push_back(c);
  if (!printer_.MonItvlSet(icon, items)) SentinelTrace("reload: the second polling request failed");
}

// ---- end of session -----------------------------------------------------------

bool CSentinelDlg::QueryEndSession() {
  // The question may come more than once; the cycle is stopped the first time only.
  if (sessionEnding_) return true;
  SentinelTrace("the session ends: the monitoring cycle stops");
  // Tells EndSession that there is a stopped cycle to start again if the end is called off.
  sessionEnding_ = true;
  if (trayAdded_) tray_.hide();
  timer_.stop();
  DisconnectDevice();
  return true;
}

void CSentinelDlg::EndSession(bool ending) {
  if (ending) {
    // No system ends the process here: the monitor closes itself.
    PostQuit();
    return;
  }
  // Nothing was stopped, so nothing has to be connected again.
  if (!sessionEnding_) return;
  // The end was called off after the cycle stopped: connect again as at
  // start, or end when the device cannot be had.
  SentinelTrace("the session goes on: the monitor connects again");
  sessionEnding_ = false;
  busy_ = true;
  if (trayAdded_) tray_.show();
  UpdateTrayMenu();
  int connected;
  while ((connected = ConnectDevice()) == 1) {
  }
  if (connected < 0) return PostQuit();
  // The new registration has not been given the earlier polling. SetMonitorInterval sends only
  // what differs from polling_, so it is emptied to make the next choice go out.
  polling_ = {};
  // Cleared before EvaluateStatus, which sends no polling while busy_ is set.
  busy_ = false;
  UpdateTrayMenu();
  timer_.start(kTimerMs);
  EvaluateStatus();
}

// ---- the cycle ----------------------------------------------------------------

void CSentinelDlg::SetMonitorInterval() {
  const MonitorPolling next = ChooseMonitorPolling(config_, {powerSaveMode_, errorMode_, windowOpen_});
  // Called at each evaluated status and whenever the window opens or hides; the service hears of
  // it only when the choice differs from the one last sent.
  if (!PollingChanged(polling_, next)) return;
  polling_ = next;
  printer_.MonItvlSetNoWait(static_cast<uint32_t>(next.interval), next.commands);
}

void CSentinelDlg::OnTimer() {
  // The calls below may let messages through, and the timer could then fire inside its own
  // handler; such a tick is dropped.
  if (busy_ || inTimer_) return;
  inTimer_ = true;
  // A stopped service comes before a silent device, since a device cannot be asked without the
  // service. In either state no reply is read until the connection is back.
  if (serviceStopped_) {
    TryReconnect();
    inTimer_ = false;
    return;
  }
  if (deviceProblem_) {
    TryDeviceAgain();
    // TryDeviceAgain can end in three ways: connected, still silent, or the service found stopped.
    // Only the first goes on to read replies in this tick.
    if (deviceProblem_ || serviceStopped_) {
      inTimer_ = false;
      return;
    }
  }
  // Copied, because ReceivePolling writes a new ID over the old one. A different ID means another
  // model folder, so the configuration and all pages have to be made again.
  const std::string idBefore = printer_.m_PrinterInfoData.ID.text;
  switch (printer_.ReceivePolling()) {
    case PRINTER_DATA_RECV_ID:
      if (printer_.m_PrinterInfoData.ID.text != idBefore) {
        busy_ = true;
        UpdateTrayMenu();
        ReloadDeviceConfig();
        SetMessageArea();
        FillStatusPage();
        FillConfigPage();
        FillTrayPage();
        // busy_ is still set, so this updates the flags, popup and icon but sends no request of
        // its own.
        EvaluateStatus();
        CloseInitializing();
        busy_ = false;
        UpdateTrayMenu();
      } else {
        if (current_ == Page::Status) FillStatusPage();
        else if (current_ == Page::Config) FillConfigPage();
        SetMessageArea();
      }
      break;
    case PRINTER_DATA_RECV_STATUS:
      // The device answers: its status shows again.
      statusSince_ = std::chrono::steady_clock::now();
      problem_.clear();
      deviceProblem_ = false;
      EvaluateStatus();
      if (current_ == Page::Status) FillStatusPage();
      else if (current_ == Page::Tray) FillTrayPage();
      SetMessageArea();
      break;
    case PRINTER_DATA_RECV_CONFIG:
      // The configuration feeds all three pages, so whichever is in front is filled again.
      FillCurrentPage();
      SetMessageArea();
      break;
    case PRINTER_DATA_RECV_PAGECOUNT:
      // The page count shows on the configuration page alone.
      if (current_ == Page::Config) FillConfigPage();
      SetMessageArea();
      break;
    case PRINTER_DATA_RECV_ERROR:
      // The service runs and answered: a device that failed or did not
      // answer is said as such, anything else only ends the reading.
      if (const DeviceProblem cause = DeviceProblemOf(printer_.ErrInfo()); !cause.key.empty()) {
        ShowProblem(config_.ErrorMessage(cause.key), cause.level);
        deviceProblem_ = true;
        // Counted from the moment the problem shows, so the first new attempt comes a full wait
        // later.
        deviceTicks_ = 0;
      } else {
        SetMessageArea();
      }
      break;
    case PRINTER_DATA_RECV_FATAL:
      // No box waits here: the stop shows on the icon and in the window,
      // and the monitor goes on once the service is back.
      EnterServiceStopped();
      break;
    default: break;
  }
  // Both checks look after requests to a running service; after EnterServiceStopped there are
  // none.
  if (!serviceStopped_) {
    CheckStatusAge();
    CheckReplyWait();
  }
  inTimer_ = false;
}

void CSentinelDlg::CheckStatusAge() {
  // The service tells only changes of the status: a monitor that heard
  // none for a polling interval and the reply wait asks itself, so that a
  // device that stopped answering is said (by the service's answer, or by
  // none) instead of its last status staying on show.
  const auto now = std::chrono::steady_clock::now();
  // While nothing is polled, or a problem is already on show, the clock is moved along, so a full
  // wait starts once that is over.
  if (polling_.interval <= 0 || !registered_ || deviceProblem_) {
    statusSince_ = now;
    return;
  }
  // A zero time means the clock has not been started; without this the first check would see an
  // enormous age.
  if (statusSince_ == std::chrono::steady_clock::time_point{}) statusSince_ = now;
  // A status request is already out, and CheckReplyWait watches over it.
  if (printer_.m_PrinterInfoData.Status.bReading) return;
  // If the interval were 30000 ms and the reply wait 20000 ms, the monitor would ask after 50
  // seconds of silence.
  if (now - statusSince_ < std::chrono::milliseconds(polling_.interval + kReplyWaitMs)) return;
  statusSince_ = now;
  SentinelTrace("no status for %lld ms: the monitor asks for it",
                static_cast<long long>(polling_.interval + kReplyWaitMs));
  printer_.RequestInfoStatus();
  SetMessageArea();
}

void CSentinelDlg::EnterServiceStopped() {
  SentinelTrace("the device data service stopped: waiting for it to run again");
  serviceStopped_ = true;
  // The two states exclude each other: from now on OnTimer takes the path through TryReconnect.
  deviceProblem_ = false;
  stoppedTicks_ = 0;
  // The service is gone: nothing is asked of it, nothing is waited for.
  printer_.IpcDisconnect();
  registered_ = false;
  PrinterInfoData& d = printer_.m_PrinterInfoData;
  // No reply can come any more. A flag left set would keep the "receiving" text in the message
  // area in place of the problem.
  d.ID.bReading = d.Status.bReading = d.Config.bReading = d.PageCount.bReading = false;
  // Makes the first SetMonitorInterval after the reconnection send its choice again.
  polling_ = {};
  readingSince_ = {};
  ShowProblem(config_.ErrorMessage("Restart"));
  UpdateTrayMenu();
  LetStoppedServiceGo();
}

void CSentinelDlg::TryReconnect() {
  // About every two seconds.
  constexpr int kTicks = 2000 / kTimerMs;
  // Counts timer ticks: with a kTimerMs of 500 every fourth call would go on.
  if (++stoppedTicks_ < kTicks) return;
  stoppedTicks_ = 0;
  // Asked first, so that no connection is attempted while the service is still down.
  if (!printer_.ServiceRuns()) return;
  busy_ = true;
  quietReports_ = true;
  // A single attempt: quietReports_ rules out the answer 1, so no loop is needed. busy_ keeps
  // ticks and commands away during its waits.
  const int connected = ConnectDevice();
  quietReports_ = false;
  busy_ = false;
  if (connected != 0) {
    DisconnectDevice();
    return;
  }
  SentinelTrace("the device data service runs again: monitoring goes on");
  serviceStopped_ = false;
  // Cleared before the displays are renewed, because the message area and the status page show
  // problem_ ahead of the device's own state.
  problem_.clear();
  UpdateTrayMenu();
  SetMessageArea();
  EvaluateStatus();
  FillCurrentPage();
  // The open window gets fresh data. In power save nothing is asked, and EvaluateStatus makes up
  // for it when that mode ends.
  if (windowOpen_ && !powerSaveMode_) RequestPageData();
}

// Shows one text in three places: tray tip, message area and status page. It stays in problem_,
// and so on show, until a status reply or a successful reconnection clears it.
void CSentinelDlg::ShowProblem(const std::string& text, const std::string& level) {
  SentinelTrace("shown: %s", text.c_str());
  problem_ = text;
  problemLevel_ = level;
  // The popup lists errors from the last status, which no longer holds.
  errorPopup_.reset();
  // What was asked is answered by this: nothing more is read meanwhile.
  PrinterInfoData& d = printer_.m_PrinterInfoData;
  d.ID.bReading = d.Status.bReading = d.Config.bReading = d.PageCount.bReading = false;
  readingSince_ = {};
  // The tip holds the first line; the window shows it all.
  UpdateTrayIcon(level, {FirstLine(text)});
  SetMessageArea();
  FillStatusPage();
}

void CSentinelDlg::CheckReplyWait() {
  PrinterInfoData& d = printer_.m_PrinterInfoData;
  const auto now = std::chrono::steady_clock::now();
  if (!(d.ID.bReading || d.Status.bReading || d.Config.bReading || d.PageCount.bReading)) {
    // With nothing outstanding the clock is reset, so the next request gets the full wait.
    readingSince_ = {};
    return;
  }
  // Marks when a tick first found a request outstanding. A request that joins later does not
  // restart the wait.
  if (readingSince_ == std::chrono::steady_clock::time_point{}) readingSince_ = now;
  if (now - readingSince_ < std::chrono::milliseconds(kReplyWaitMs)) return;
  SentinelTrace("no answer to the monitor's requests in %d ms", kReplyWaitMs);
  d.ID.bReading = d.Status.bReading = d.Config.bReading = d.PageCount.bReading = false;
  readingSince_ = {};
  // The service answers for a silent device once its own wait is over: no
  // answer at all is the service's.
  ShowProblem(config_.ErrorMessage("ConnectClass7"));
}

void CSentinelDlg::TryDeviceAgain() {
  constexpr int kTicks = 10000 / kTimerMs;
  // About every ten seconds, as a new attempt takes down and rebuilds the whole connection.
  if (++deviceTicks_ < kTicks) return;
  deviceTicks_ = 0;
  // Without the service the device cannot be judged, so the monitor changes to waiting for the
  // service.
  if (!printer_.ServiceRuns()) {
    deviceProblem_ = false;
    EnterServiceStopped();
    return;
  }
  busy_ = true;
  quietReports_ = true;
  // The old registration is dropped first, so that ConnectDevice begins from nothing, as at the
  // start.
  DisconnectDevice();
  const int connected = ConnectDevice();
  quietReports_ = false;
  busy_ = false;
  if (connected != 0) {
    // deviceProblem_ stays set and the problem text stays on show; the next attempt comes after
    // another full count.
    DisconnectDevice();
    SentinelTrace("the device does not answer yet");
    return;
  }
  SentinelTrace("the device answers again: monitoring goes on");
  problem_.clear();
  deviceProblem_ = false;
  // Emptied as after every new registration, so that EvaluateStatus sends the polling again.
  polling_ = {};
  UpdateTrayMenu();
  SetMessageArea();
  EvaluateStatus();
  FillCurrentPage();
  if (windowOpen_ && !powerSaveMode_) RequestPageData();
}

// Asks anew for what the current page shows. Requests still out are cancelled first, whichever
// page made them, so that answers to the previous page's requests are not waited for.
void CSentinelDlg::RequestPageData() {
  PrinterInfoData& d = printer_.m_PrinterInfoData;
  // A cancel names the request's message and its request id.
  constexpr uint32_t kTransfer = MSG_ID_PRN_DCTRANSFER_REQ, kStatus = MSG_ID_PRN_STAT_GET_REQ;
  const auto cancel = [this](bool& reading, uint32_t reqId, uint32_t kind) {
    if (!reading) return;
    printer_.SendMsgCancel(kind, reqId);
    reading = false;
  };
  cancel(d.ID.bReading, d.ID.dwReqID, kTransfer);
  cancel(d.Status.bReading, d.Status.dwReqID, kStatus);
  cancel(d.Config.bReading, d.Config.dwReqID, kTransfer);
  cancel(d.PageCount.bReading, d.PageCount.dwReqID, kTransfer);
  // Each page asks for the replies its contents are composed from: the tray page, for example,
  // needs the status and the configuration but no ID.
  switch (current_) {
    case Page::Status:
      printer_.RequestInfoID();
      printer_.RequestInfoStatus();
      printer_.RequestInfoConfig();
      break;
    case Page::Config:
      printer_.RequestInfoID();
      printer_.RequestInfoConfig();
      printer_.RequestInfoPageCount();
      break;
    case Page::Tray:
      printer_.RequestInfoStatus();
      printer_.RequestInfoConfig();
      break;
    case Page::None: break;
  }
  SetMessageArea();
}

void CSentinelDlg::SetMessageArea() {
  const PrinterInfoData& d = printer_.m_PrinterInfoData;
  const bool reading = d.ID.bReading || d.Status.bReading || d.Config.bReading || d.PageCount.bReading;
  // A running request comes before a problem, and a problem before the normal text.
  const std::string& text = reading ? config_.MessageArea.Receive
                            : problem_.empty() ? config_.MessageArea.Normal
                                               : problem_;
  ShowEditText(*this, kMessageArea, text, 3);
}

std::string CSentinelDlg::OfflineText() const {
  // Needs an explicit ONLINE=FALSE: a status without that line, or with another value, gives no
  // offline text.
  return printer_.m_PrinterInfoData.Status.offline ? config_.ErrorMessage("Offline") : std::string();
}

void CSentinelDlg::EvaluateStatus() {
  const EvaluatedStatus s = EvaluateCodes(config_, printer_.m_PrinterInfoData.Status.list, FirstLine(OfflineText()));
  // The scanner tool starts when its code appears, not at every poll that
  // still reports it.
  if (s.scanner && !scannerSeen_) ExecScannerTool();
  // Follows the code both ways, so the tool starts again when the code goes away and comes back.
  scannerSeen_ = s.scanner;
  // Nothing was asked for the pages during power save, so they are brought up to date when it
  // ends. The comparison needs the old mode and has to stand before the assignment below.
  if (powerSaveMode_ && !s.powerSave && !busy_) RequestPageData();
  powerSaveMode_ = s.powerSave;
  errorMode_ = s.error;
  // Comes after both modes are set, because the choice of polling reads them.
  if (!busy_) SetMonitorInterval();

  // An error without lines to show meets neither branch: a popup already open then stays as it is.
  if (s.error && registry_.errorPopup && !s.errorLines.empty()) {
    // An open popup is used again, so a changed error updates its lines instead of opening another
    // window.
    if (!errorPopup_) errorPopup_ = MakePopup("");
    errorPopup_->SetLines(s.errorLines);
    errorPopup_->SetIcon(warningIcon());
    errorPopup_->ShowModeless();
  } else if (!s.error || !registry_.errorPopup) {
    errorPopup_.reset();
  }
  UpdateTrayIcon(s.trayLevel, s.texts);
}

// ---- tray icon ----------------------------------------------------------------

void CSentinelDlg::UpdateTrayIcon(const std::string& level, const std::vector<std::string>& texts) {
  trayIcon_ = TrayIconOfLevel(level);
  tray_.setIcon(ResourceIcon(trayIcon_));
  tray_.setToolTip(TrayTip(deviceName_, texts));
}

void CSentinelDlg::UpdateTrayMenu() {
  // A text missing from the configuration falls back on the built-in one.
  const auto text = [](const std::string& cfg, const char* fallback) { return cfg.empty() ? fallback : cfg; };
  const auto& m = config_.StatusIconMenu;
  std::vector<plat::ui::TrayIcon::Item> items = {
      {kCmdAbout, text(m.About, "&About..."), !busy_},
      {kCmdOpen, text(m.Open, "&Open"), !busy_},
      {kCmdError, text(m.Error, "&Error"), !busy_, registry_.errorPopup},
  };
  if (config_.SetngEnable) items.push_back({kCmdSetng, text(m.Setng, "&Settings..."), !busy_});
  items.push_back({0, ""});
  // Exit with a configured text is disabled while busy until the device is registered; the
  // built-in Exit is always enabled. TrayCommand tests the same condition, and the two have to
  // stay alike.
  items.push_back({kCmdExit, text(m.Exit, "E&xit"), m.Exit.empty() || !busy_ || registered_});
  // The menu is made again only when it changed: never while it shows.
  const auto same = [](const plat::ui::TrayIcon::Item& a, const plat::ui::TrayIcon::Item& b) {
    return a.command == b.command && a.text == b.text && a.enabled == b.enabled && a.checked == b.checked;
  };
  // Given both ends of both lists, so a different number of items counts as a change too.
  if (std::equal(items.begin(), items.end(), trayItems_.begin(), trayItems_.end(), same)) return;
  trayItems_ = items;
  tray_.setMenu(items);
}

void CSentinelDlg::OnTrayActivated(plat::ui::TrayIcon::Activation how) {
  switch (how) {
    case plat::ui::TrayIcon::Activation::Click:
      // A single click only lifts a window that already shows; opening a hidden one takes a double
      // click.
      if (isVisible()) raise();
      break;
    case plat::ui::TrayIcon::Activation::DoubleClick:
      if (busy_)
        ShowInitializing();
      else
        OpenWindow();
      break;
    // The menu is kept up to date as the state changes: the desktop shows
    // it as it stands.
    case plat::ui::TrayIcon::Activation::Context: break;
  }
}

void CSentinelDlg::TrayCommand(int command) {
  if (command == kCmdExit) {
    // Tested again here, since the state may have changed while the menu was open.
    if (config_.StatusIconMenu.Exit.empty() || !busy_ || registered_) PostQuit();
    return;
  }
  if (busy_) return;
  switch (command) {
    case kCmdAbout: {
      const auto& a = config_.AboutDialog;
      MakeAboutBox({a.Title, a.AppName, a.Version, a.CopyRight, a.OkButton},
                   bigIcon_.isNull() ? ResourceIcon(kIconApplication) : bigIcon_)
          ->DoModal();
      break;
    }
    case kCmdOpen: OpenWindow(); break;
    case kCmdError:
      registry_.errorPopup = !registry_.errorPopup;
      // Stored at once, so the choice holds for the next start. A popup on show reacts at the next
      // EvaluateStatus.
      registry_.WriteErrorPopup(config_.StatsRegKey);
      UpdateTrayMenu();
      break;
    case kCmdSetng:
      if (config_.SetngEnable) ExecSetngTool();
      break;
    default: break;
  }
}

// ---- window -------------------------------------------------------------------

void CSentinelDlg::OpenWindow() {
  Create();
  if (isMinimized()) showNormal();
  // The pages fill the space below the tabs.
  const QRect below(tabs_->x(), tabs_->geometry().bottom() + 1, tabs_->width(),
                    GetDlgItem(kMessageArea)->y() - tabs_->geometry().bottom() - 4);
  for (QWidget* page : std::initializer_list<QWidget*>{status_, config_page_, tray_page_})
    if (page) page->setGeometry(below);
  // Shows the page of the selected tab, and asks for its data itself only if the page changes.
  SelectPage(tabs_->currentIndex());
  raise();
  activateWindow();
  // A window that was already open is just brought forward; polling and requests belong to the
  // change from hidden to open.
  if (windowOpen_) return;
  // Set before SetMonitorInterval, which chooses by it.
  windowOpen_ = true;
  if (!busy_) SetMonitorInterval();
  if (!powerSaveMode_) RequestPageData();
}

void CSentinelDlg::HideWindow() {
  // Without a tray icon nothing would bring a hidden window back: it goes
  // to the task list instead.
  if (plat::ui::TrayIcon::available())
    hide();
  else
    showMinimized();
  // Also reached when the window is not open, and then there is no polling to set back.
  if (!windowOpen_) return;
  windowOpen_ = false;
  if (!busy_) SetMonitorInterval();
}

void CSentinelDlg::SelectPage(int index) {
  CTabPage* pages[] = {status_, config_page_, tray_page_};
  for (int i = 0; i < 3; ++i)
    if (pages[i]) pages[i]->setVisible(i == index);
  const Page before = current_;
  // An index outside the three tabs, such as -1 for no tab, gives None, which asks for nothing.
  current_ = index == 0 ? Page::Status : index == 1 ? Page::Config : index == 2 ? Page::Tray : Page::None;
  // Selecting the same tab again asks for nothing, so OpenWindow can call this freely.
  if (before != current_ && !busy_ && !powerSaveMode_) RequestPageData();
}

void CSentinelDlg::OnOK() {
  // Saved before hiding; Cancel, Escape and the close button take the other path and drop the
  // changes.
  SaveTrays();
  HideWindow();
}

void CSentinelDlg::OnCancel() {
  DiscardTrays();
  HideWindow();
}

void CSentinelDlg::closeEvent(QCloseEvent* e) {
  // The event is refused so that Qt does not close the window itself: the monitor runs on behind
  // its tray icon, and only Exit or a session end stops it.
  e->ignore();
  OnCancel();
}

void CSentinelDlg::keyPressEvent(QKeyEvent* e) {
  const int key = plat::ui::virtualKey(*e);
  if (key == kF5) {
    OnPageKey(kF5);
    return;
  }
  if (key == plat::ui::vk::F1 && e->modifiers() == Qt::NoModifier) {
    OnControlHelp(focusWidget());
    return;
  }
  Dialog::keyPressEvent(e);
}

bool CSentinelDlg::event(QEvent* e) {
  if (e->type() == QEvent::WhatsThis) {
    const QPoint at = static_cast<QHelpEvent*>(e)->globalPos();
    // Over an empty spot childAt gives null, which OnControlHelp answers with the window's general
    // help.
    OnControlHelp(childAt(mapFromGlobal(at)));
    return true;
  }
  return Dialog::event(e);
}

void CSentinelDlg::OnPageKey(int virtualKey) {
  if (virtualKey == kF5) {
    if (!busy_ && !powerSaveMode_) RequestPageData();
  } else if (virtualKey == plat::ui::vk::Escape) {
    OnCancel();
  }
}

// ---- help ---------------------------------------------------------------------

int CSentinelDlg::PageTemplate() const {
  switch (current_) {
    case Page::Status: return CStatusTabPage::kTemplate;
    case Page::Config: return CConfigTabPage::kTemplate;
    case Page::Tray: return CTrayTabPage::kTemplate;
    case Page::None: break;
  }
  return 0;
}

void CSentinelDlg::OnControlHelp(QWidget* w) {
  // The widget with the focus or under the pointer may be an inner part of a control, so the
  // search climbs to the first one that sits directly on the window or a page and has an id.
  for (; w && w != this; w = w->parentWidget()) {
    const QWidget* form = w->parentWidget();
    const int dialog = form == this                ? kTemplate
                       : form && form == status_      ? CStatusTabPage::kTemplate
                       : form && form == config_page_ ? CConfigTabPage::kTemplate
                       : form && form == tray_page_   ? CTrayTabPage::kTemplate
                                                      : 0;
    const int control = plat::ui::controlId(w);
    if (dialog != 0 && control > 0) return WinHelp(HelpId(dialog, control), plat::ui::help::ContextPopup);
  }
  // No control of the window: the window's own help, as its Help button shows it.
  WinHelp(kHelpContext, plat::ui::help::Context);
}

QWidget* CSentinelDlg::HelpControl(uint32_t helpId) const {
  if (helpId < HelpId(kTemplate, 0) || helpId > HelpId(CTrayTabPage::kTemplate, 0xFFFF)) return nullptr;
  // The upper half carries the dialog and the lower half the control: 0x00660065 splits into
  // dialog 102 and control 101.
  const int dialog = static_cast<int>(helpId >> 16 & 0x7FFF), control = static_cast<int>(helpId & 0xFFFF);
  if (dialog == kTemplate) return GetDlgItem(control);
  // A page's control only while that page shows.
  if (dialog != PageTemplate()) return nullptr;
  const CTabPage* page = current_ == Page::Status   ? static_cast<CTabPage*>(status_)
                         : current_ == Page::Config ? static_cast<CTabPage*>(config_page_)
                                                    : static_cast<CTabPage*>(tray_page_);
  return page ? page->GetDlgItem(control) : nullptr;
}

void CSentinelDlg::WinHelp(uint32_t data, uint32_t command) {
  namespace help = plat::ui::help;
  if (command == help::ContextPopup) {
    const QWidget* control = HelpControl(data);
    if (!control) return;
    const QPoint at = control->mapToGlobal(QPoint(0, 0));
    // The position is sent first, as the popup command that follows opens at the place last set.
    plat::ui::winHelp(this, kHelpFile, help::SetPopupPos, help::popupPos(at.x(), at.y()));
    plat::ui::winHelp(this, kHelpFile, help::ContextPopup, data);
    return;
  }
  // The general help becomes the topic of the page in front: a template number of 101 would give
  // 0x20065.
  if (command == help::Context && data == kHelpContext) data = 0x20000 + PageTemplate();
  plat::ui::winHelp(this, kHelpFile, command, data);
}

// ---- pages --------------------------------------------------------------------

void CSentinelDlg::FillStatusPage() {
  // The pages are made late in InitMonitor, and callers need not know whether they exist yet.
  if (!status_) return;
  const PrinterInfoData& d = printer_.m_PrinterInfoData;
  if (!problem_.empty()) {
    // The last status is not the device's now: the page says what keeps it.
    const std::string& icon = problemLevel_ == "W" ? config_.StatusBitmap.Warning : config_.StatusBitmap.Error;
    status_->SetContents(ComposeHeader(config_, ModelFolder()), {TextStatusEntry(CfgFolder(), icon, problem_)});
    return;
  }
  status_->SetContents(
      ComposeHeader(config_, ModelFolder()),
      ComposeStatusEntries(config_, CfgFolder(), ModelFolder(), d.Status.list, d.Config.list, OfflineText()));
}

void CSentinelDlg::FillConfigPage() {
  if (!config_page_) return;
  const PrinterInfoData& d = printer_.m_PrinterInfoData;
  config_page_->SetContents(ComposeHeader(config_, ModelFolder()),
                            ComposeConfigLines(config_, d.Config.list, d.PageCount.count));
}

void CSentinelDlg::FillTrayPage() {
  if (!tray_page_) return;
  const PrinterInfoData& d = printer_.m_PrinterInfoData;
  // Joins the stored paper types with the trays and levels the device reports, so this has to run
  // again when any of the three changes.
  tray_page_->SetTrays(ComposeTrays(config_, registry_.trays, d.Config.list, d.Status.list));
}

void CSentinelDlg::FillCurrentPage() {
  if (current_ == Page::Status) FillStatusPage();
  else if (current_ == Page::Config) FillConfigPage();
  else if (current_ == Page::Tray) FillTrayPage();
}

void CSentinelDlg::SaveTrays() {
  if (!tray_page_) return;
  // The page's list replaces the stored one as a whole. If a tray cannot be written the others
  // still are, and the new list stays in memory for the pages.
  registry_.trays.clear();
  for (const TrayRecord& r : tray_page_->GetTrays()) registry_.trays.push_back({r.trayKey, r.paperType});
  if (!registry_.WriteInfoIntray(config_.StatsRegKey)) SentinelTrace("the paper types were not written");
}

void CSentinelDlg::DiscardTrays() {
  if (!tray_page_) return;
  // Emptied before it is filled from registry_.trays, which still holds the types last read or
  // saved, so choices not confirmed with OK are not carried over.
  tray_page_->SetTrays({});
  FillTrayPage();
}

// ---- messages -----------------------------------------------------------------

std::unique_ptr<CMonitorMessageDlg> CSentinelDlg::MakePopup(const std::string& text) {
  // Handed back without being shown. With an empty text the caller sets the contents itself, as
  // EvaluateStatus does with its error lines.
  auto popup = std::make_unique<CMonitorMessageDlg>(this);
  popup->SetTitle(GetWindowTitle());
  popup->SetButtonText(config_.ErrorDialog.OkButton);
  popup->SetIcon(warningIcon());
  if (!text.empty()) popup->SetMessage(text.c_str());
  return popup;
}

void CSentinelDlg::ShowInitializing() {
  // Made once and shown again on each request until CloseInitializing drops it.
  if (!initPopup_) initPopup_ = MakePopup(config_.ErrorMessage("Initializing"));
  initPopup_->ShowModeless();
  initPopup_->activateWindow();
}

void CSentinelDlg::CloseInitializing() { initPopup_.reset(); }

void CSentinelDlg::ShowMessageDialog(const char* key) {
  const std::string text = config_.ErrorMessage(key);
  // A message the configuration leaves empty is not shown at all.
  if (text.empty()) return;
  CMonitorMessageDlg dlg(this);
  dlg.SetTitle(GetWindowTitle());
  dlg.SetMessage(text.c_str());
  dlg.SetButtonText(config_.ErrorDialog.OkButton);
  dlg.SetIcon(warningIcon());
  dlg.DoModal();
}

void CSentinelDlg::WarningBox(const std::string& text) {
  // Silent during automatic reconnection, and once the monitor is ending, when a box would hold up
  // the exit.
  if (quietReports_ || quitPosted_) return;
  plat::ui::messageBox(this, text, GetWindowTitle(), mb::Ok | mb::IconWarning | mb::TopMost);
}

bool CSentinelDlg::RetryBox(const std::string& text) {
  if (quitPosted_) return false;
  const int answer =
      plat::ui::messageBox(this, text, GetWindowTitle(), mb::RetryCancel | mb::IconWarning | mb::TopMost);
  // The end may be asked for while the box is open. Retry no longer counts then, or the connection
  // loop would start another round.
  return answer == plat::ui::id::Retry && !quitPosted_;
}

void CSentinelDlg::PostQuit() {
  // Set before the waits are ended: a step that fails because of that finds the flag and opens no
  // box.
  quitPosted_ = true;
  // Waits still under way end soon; none lasts its full window now.
  printer_.EndWaits();
  msg::postQuitMessage(0);
}

void CSentinelDlg::End() {
  PostQuit();
  // A box of the start, or the program's loop, ends too.
  QCoreApplication::exit(0);
}

}  // namespace sentinel
