#include "porter_app.h"

#include "handoff.h"
#include "netscan.h"
#include "scheduler.h"
#include "tray_menu.h"

#include <faxproto/faxproto.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/ipc.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/ui/about_box.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/theme_icons.h>
#include <plat/ui/tray.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace porter {

namespace {

namespace msg = plat::message;
namespace mb = plat::ui::mb;

constexpr uint32_t kWmLButtonDown = 0x201;
constexpr uint32_t kWmRButtonDown = 0x204;
constexpr uint32_t kRemoveWaitMs = 10000;
// How long "-remove" waits for a port controller that is still starting
// (its instance name held, its window not made yet).
constexpr auto kRemoveStartWait = std::chrono::seconds(60);

std::string displayText(const std::string& cfg, const std::string& key, size_t size) {
  std::vector<char> buffer(size + 1, '\0');
  plat::profile::getString("DisplayItem", key.c_str(), "", buffer.data(), static_cast<uint32_t>(buffer.size()), cfg);
  return buffer.data();
}

// The tray picture: the fax machine, its lamp green while a fax waits.
QIcon portIcon(bool waiting) { return plat::ui::themeIcon(waiting ? "fax-port-waiting" : "fax-port-idle"); }

// The bound entries of the fax protocol library.
struct FaxProtoBinding {
  plat::Library lib;
  JobControl jobs;
  faxproto::MfpGetTableAddressFn tableAddress = nullptr;
  faxproto::MfpGetSystemValueFn systemValue = nullptr;
  faxproto::MfpReleaseSystemFn release = nullptr;
  faxproto::MfpCtlLogFn log = nullptr;

  bool bind(const std::string& folder) {
    lib = plat::Library::load(folder + "FaxProto.DLL");
    if (!lib) return false;
    static const char* const kNames[] = {
        "MfpCtlStart", "MfpCtlEnd", "MfpCtlGetDevCap", "MfpCtlDCOpen", "MfpCtlDCTransfer", "MfpCtlDCClose",
        "MfpCtlReqCancelJob", "MfpCtlGetDevStatus", "MfpCtlFaxRcvReq", "MfpCtlPowerSave", "MfpCtlReadPortData",
        "MfpCtlStartScannerReq", "MfpGetTableAddress", "MfpGetSystemValue", "MfpReleaseSystem", "MfpCtlRecvData",
        "MfpCtlWritePortData", "MfpCtlLog"};
    for (const char* name : kNames)
      if (lib.function<void (*)()>(name) == nullptr) return fail();
    auto job = [&](const char* name) { return lib.function<JobFn>(name); };
    jobs.init = job("Init_ProcCtrl");
    jobs.faxRecv = job("FaxRecv_ProcCtrl");
    jobs.scnRecv = job("ScnRecv_ProcCtrl");
    jobs.dispatcher = job("Dispatcher_ProcCtrl");
    jobs.endWait = job("EndWait_ProcCtrl");
    jobs.exit = job("Exit_ProcCtrl");
    jobs.cancel = job("Cancel_ProcCtrl");
    jobs.resume = job("Resume_ProcCtrl");
    for (JobFn f : {jobs.init, jobs.faxRecv, jobs.scnRecv, jobs.dispatcher, jobs.endWait, jobs.exit, jobs.cancel, jobs.resume})
      if (f == nullptr) return fail();
    tableAddress = lib.function<faxproto::MfpGetTableAddressFn>("MfpGetTableAddress");
    systemValue = lib.function<faxproto::MfpGetSystemValueFn>("MfpGetSystemValue");
    release = lib.function<faxproto::MfpReleaseSystemFn>("MfpReleaseSystem");
    log = lib.function<faxproto::MfpCtlLogFn>("MfpCtlLog");
    return true;
  }
  bool fail() {
    lib = plat::Library();
    return false;
  }
};

// The about box: the suite's about box with the [DisplayItem] texts,
// shown without a modal loop; other processes find it as a window of class
// "cMFPAbout", which WM_CLOSE or its OK command closes.
QWidget* openAboutBox(const std::string& cfg, const QIcon& icon) {
  auto* box = new plat::ui::AboutBox(
      {displayText(cfg, "SchedulerName", 255), displayText(cfg, "SchedulerVersion", 255),
       displayText(cfg, "SchedulerCopyRight", 255)},
      icon);
  box->setAttribute(Qt::WA_DeleteOnClose);
  const std::string title = displayText(cfg, "SchedulerVerCaption", 255);
  box->setCaption(title);
  box->setOkText(displayText(cfg, "SchedulerVerOkButton", 255));
  const QPointer<QWidget> guard(box);
  const msg::HWND handle =
      plat::ui::attachWindowHandle(box, "cMFPAbout", [guard](msg::HWND hwnd, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == msg::WM_CLOSE || (m == msg::WM_COMMAND && (w & 0xFFFF) == plat::ui::IDOK)) {
          if (guard) guard->close();
          return 0;
        }
        return msg::defWindowProc(hwnd, m, w, l);
      });
  msg::setWindowText(handle, title);
  box->show();
  return box;
}

class Porter {
 public:
  Porter(std::string cfg, FaxProtoBinding& fax, mfp::MfpSystemTable& table)
      : cfg_(std::move(cfg)), fax_(fax), t_(table) {}

  bool create();
  // The user's Close: the scheduler ends at its next tick, a job that
  // still runs first.
  void close() { command(cmd::Close, 0); }
  int64_t proc(msg::HWND hwnd, uint32_t m, uint64_t w, int64_t l);
  void log(int32_t code, std::string_view text) {
    // Length 0: the entry is a text line.
    if (fax_.log != nullptr) fax_.log(code, std::string(text).c_str(), 0);
  }
  std::string caption;
  std::string leftClick;
  std::vector<MenuEntry> menu;
  plat::Library redirector;

 private:
  void setUp();
  void command(uint32_t id, int64_t l);
  void tick();
  void trayMessage(int64_t mouse);
  void menuCommand(uint32_t id);
  void confirmEnd(bool owned);
  void openAbout();
  void stop();
  void stopLater();
  void setWaitingIcon(bool waiting);
  std::string journalFolder() const;
  bool initWithRetry();

  std::string cfg_;
  FaxProtoBinding& fax_;
  mfp::MfpSystemTable& t_;
  msg::Window window_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Handoff> handoff_;
  std::unique_ptr<NetScan> netScan_;
  std::unique_ptr<plat::ui::TrayIcon> tray_;
  QWidget* about_ = nullptr;
  bool confirming_ = false;
  bool stopping_ = false;
  bool stopped_ = false;
};

bool Porter::create() {
  if (msg::Window::create("cPorter", caption,
                          [this](msg::HWND h, uint32_t m, uint64_t w, int64_t l) { return proc(h, m, w, l); },
                          window_) != msg::Result::Ok)
    return false;
  const msg::HWND hwnd = window_.handle();
  scheduler_ = std::make_unique<Scheduler>(t_, fax_.jobs, hwnd);
  scheduler_->log = [this](int32_t c, std::string_view s) { log(c, s); };
  scheduler_->journalFolder = [this] { return journalFolder(); };
  handoff_ = std::make_unique<Handoff>(t_, hwnd);
  handoff_->log = scheduler_->log;
  scheduler_->sendEnded = [this](int32_t errCode, const uint8_t* row) { handoff_->sendEnded(errCode, row); };
  scheduler_->receiveEnded = [this](int32_t result, bool scan, bool tookUp) {
    handoff_->receiveEnded(result, scan, tookUp);
  };
  handoff_->showWaiting = [this](bool waiting) {
    // The receiver's thread asks too: the icon changes on the window's thread.
    QMetaObject::invokeMethod(qApp, [this, waiting] { setWaitingIcon(waiting); }, Qt::QueuedConnection);
  };
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg_);
  netScan_ = std::make_unique<NetScan>(t_, *handoff_, cfg_, keys.nsSubkey);
  netScan_->log = scheduler_->log;
  msg::sendMessage(hwnd, kSchedulerInit, 0, 0);
  return true;
}

std::string Porter::journalFolder() const {
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg_);
  char name[260] = {};
  if (keys.faxSubkey.empty() ||
      !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.faxSubkey, "SOFTWARE NAME", name, sizeof name, ""))
    return std::string();
  const std::string text = name;
  const size_t at = text.find_last_of("\\/");
  return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

bool Porter::initWithRetry() {
  for (;;) {
    const int32_t r = fax_.jobs.init(window_.handle(), &t_);
    log(r, "Init_ProcCtrl");
    if (r == 0) return true;
    const int answer = plat::ui::messageBox(nullptr, displayText(cfg_, "SchedulerFailure", 511), caption,
                                            mb::RetryCancel | mb::IconError | mb::SystemModal);
    if (answer != plat::ui::id::Retry) return false;
  }
}

void Porter::setUp() {
  bool ok = true;
  if (t_.CfpStartFlag == 1) {
    ok = initWithRetry();
  } else if (t_.CfpStartFlag == 2) {
    t_.StartPhase = 1;
    const int32_t r = fax_.jobs.init(window_.handle(), &t_);
    t_.StartPhase = 0;
    log(r, "Init_ProcCtrl");
    if (r == 0) msg::sendMessage(window_.handle(), msg::WM_COMMAND, cmd::SessionStart, 0);
  }
  if (ok) {
    t_.lpJobBlock->OutRecId = -1;
    scheduler_->startPolls();
    char folder[260] = {};
    const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg_);
    if (mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", folder, sizeof folder - 1, "")) {
      std::string dir = folder;
      if (!dir.empty() && dir.back() != '/') dir += '/';
      netScan_->load(dir);
    } else {
      log(-10, "Network scanner libraries: no Directory Path");
    }
    netScan_->reload(true);
    netScan_->startReception();
  }
  // The icon is made even while the desktop has no tray: it shows as soon
  // as a tray appears.
  if (t_.DisplayIcon != 0 && !plat::ui::TrayIcon::available())
    log(0, "The desktop shows no tray icons yet: the icon comes with a tray");
  if (t_.DisplayIcon != 0) {
    tray_ = std::make_unique<plat::ui::TrayIcon>();
    tray_->setIcon(portIcon(false));
    tray_->setToolTip(caption.substr(0, 63));
    tray_->onCommand([this](int id) { msg::postMessage(window_.handle(), msg::WM_COMMAND, id, 0); });
    tray_->onActivated([this](plat::ui::TrayIcon::Activation a) {
      trayMessage(a == plat::ui::TrayIcon::Activation::Context ? kWmRButtonDown : kWmLButtonDown);
    });
    tray_->show();
  }
  if (!ok) {
    stopLater();
    return;
  }
  msg::postMessage(window_.handle(), msg::WM_COMMAND, cmd::Tick, 0);
}

void Porter::setWaitingIcon(bool waiting) {
  if (tray_) tray_->setIcon(portIcon(waiting));
}

void Porter::trayMessage(int64_t mouse) {
  if (mouse == kWmLButtonDown) {
    if (!StartsWith(leftClick, "EndProc") || confirming_) return;
    confirmEnd(true);
    return;
  }
  if (mouse != kWmRButtonDown || !tray_) return;
  std::vector<plat::ui::TrayIcon::Item> items;
  for (const TrayItem& i : TrayMenu(menu, t_.ReceiveNotice != 0)) {
    plat::ui::TrayIcon::Item item;
    item.command = i.separator ? 0 : static_cast<int>(i.command);
    item.text = i.text;
    item.checked = i.checked;
    items.push_back(item);
  }
  tray_->setMenu(items);
  if (!items.empty() && tray_->menu() != nullptr) tray_->menu()->popup(QCursor::pos());
}

void Porter::confirmEnd(bool owned) {
  confirming_ = true;
  const int answer = plat::ui::messageBox(nullptr, displayText(cfg_, "SchedulerConfirm", 511), caption,
                                          mb::OkCancel | mb::IconQuestion | mb::SystemModal | mb::TopMost);
  if (answer != plat::ui::id::Ok) {
    confirming_ = false;
    return;
  }
  // The flag stays set, so that nothing else opens while the program ends.
  if (owned) t_.port.ExitRequest = 1;
  else msg::postMessage(window_.handle(), msg::WM_CLOSE, 0, 0);
}

void Porter::openAbout() {
  if (about_ != nullptr) {
    about_->raise();
    return;
  }
  about_ = openAboutBox(cfg_, portIcon(false));
  QObject::connect(about_, &QObject::destroyed, [this] { about_ = nullptr; });
}

void Porter::menuCommand(uint32_t id) {
  const int n = static_cast<int>(id - kMenuBase);
  if (n < 1 || n > static_cast<int>(menu.size())) return;
  const std::string& proc = menu[n - 1].proc;
  if (StartsWith(proc, "EndProc")) {
    if (!confirming_) confirmEnd(false);
  } else if (StartsWith(proc, "AboutProc")) {
    if (!confirming_) openAbout();
  } else if (StartsWith(proc, "HeraldProc")) {
    t_.ReceiveNotice = t_.ReceiveNotice == 0 ? 1 : 0;
    mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, std::string(t_.MfpSubkey, strnlen(t_.MfpSubkey, 260)),
                       "Receive Notice", static_cast<uint32_t>(t_.ReceiveNotice));
  } else if (!proc.empty()) {
    plat::process::Process child;
    const plat::ipc::Result r = plat::process::Process::start(std::string_view(proc), {}, child);
    if (r == plat::ipc::Result::Ok) child.waitForInputIdle(10000);
    log(r == plat::ipc::Result::Ok ? 0 : -1, "Menu command " + proc + (r == plat::ipc::Result::Ok ? " OK" : " NG"));
  }
}

void Porter::tick() {
  if (stopping_ || stopped_) return;
  const int32_t r = scheduler_->tick();
  if (r < 0) {
    scheduler_->runEvent(kEventExit);
    plat::ui::messageBox(nullptr, displayText(cfg_, "SchedulerErrExit", 511), caption,
                         mb::Ok | mb::IconError | mb::SystemModal);
    stopLater();
    return;
  }
  if (r == kEventExit) {
    stopLater();
    return;
  }
  msg::setTimer(window_.handle(), cmd::Tick, std::max<uint32_t>(t_.EventTimer, 1) * 1000u);
}

void Porter::command(uint32_t id, int64_t l) {
  switch (id) {
    case cmd::Close: t_.port.ExitRequest = 1; break;
    case cmd::ShowMinimised: break;  // the window has nothing to show
    case cmd::Tick: tick(); break;
    case cmd::Cancel:
    case cmd::UsbScanStopped: t_.port.CancelRequest = 1; break;
    case cmd::FaxWaiting: t_.ReceiveRequest = 1; break;
    case cmd::UsbScanStarted: t_.ReceiveRequest = 2; break;
    case cmd::PowerSave: scheduler_->powerSave(l != 0); break;
    case cmd::StartScanner: handoff_->startScanner(); break;
    case cmd::ReceiveNotice: handoff_->noticeCommand(l); break;
    case cmd::ReceiveDone: handoff_->receiveDone(l, ReceivedScanPath(t_)); break;
    case cmd::SessionStart: scheduler_->sessionStart(); break;
    case cmd::PollingStop: scheduler_->stopPolls(); break;
    case cmd::RegistrationEnd: netScan_->endRegistration(); break;
    case cmd::RegistrationReload: netScan_->reload(true); break;
    case cmd::SettingsReload: netScan_->reload(false); break;
    default:
      if (id >= cmd::MenuFirst && id <= cmd::MenuLast) menuCommand(id);
      break;
  }
}

int64_t Porter::proc(msg::HWND hwnd, uint32_t m, uint64_t w, int64_t l) {
  switch (m) {
    case kSchedulerInit: setUp(); return 0;
    case kSchedulerTray: trayMessage(l); return 0;
    case msg::WM_COMMAND: command(static_cast<uint32_t>(w & 0xFFFF), l); return 0;
    case msg::WM_TIMER:
      msg::killTimer(hwnd, static_cast<uint32_t>(w));
      msg::postMessage(hwnd, msg::WM_COMMAND, w, 0);
      return 0;
    case msg::WM_CLOSE: command(cmd::Close, 0); return 0;
    case msg::WM_ENDSESSION:
      if (w != 0) {
        scheduler_->runEvent(kEventExit);
        stopLater();
      }
      return 0;
    case msg::WM_DESTROY: msg::postQuitMessage(0); return 0;
    default: return msg::defWindowProc(hwnd, m, w, l);
  }
}

void Porter::stopLater() {
  // No poll runs between the exit event and the stop (a timer set by an
  // earlier tick may still come).
  stopping_ = true;
  msg::killTimer(window_.handle(), cmd::Tick);
  QMetaObject::invokeMethod(qApp, [this] { stop(); }, Qt::QueuedConnection);
}

void Porter::stop() {
  if (stopped_) return;
  stopped_ = true;
  msg::killTimer(window_.handle(), cmd::Tick);
  if (about_ != nullptr) delete about_;
  if (redirector) {
    redirector = plat::Library();
    log(0, "Ring3 DLL FreeLibrary OK");
  }
  // The registration and the reception end, the list of waiting scans goes.
  netScan_.reset();
  handoff_->freeList();
  tray_.reset();
  window_.destroy();
  QCoreApplication::exit(0);
}

// "-remove": ends the running port controller.  One that is still
// starting is waited for until its window comes; none running is not a
// fault, but one that holds its name without making a window in time is
// told of and not taken for ended.
int removeRunning() {
  const auto deadline = std::chrono::steady_clock::now() + kRemoveStartWait;
  for (;;) {
    if (const msg::HWND w = msg::findWindow("cPorter", nullptr); w != 0) {
      msg::sendMessageTimeout(w, msg::WM_CLOSE, 0, 0, kRemoveWaitMs);
      msg::sendMessageTimeout(w, msg::WM_COMMAND, cmd::Tick, 0, kRemoveWaitMs);
      return 0;
    }
    {
      plat::ipc::Mutex held;
      if (plat::ipc::Mutex::open("Porter", held) != plat::ipc::Result::Ok) return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "Porter: the port controller is starting and has not shown its window; it was not ended.\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

int RunPorter(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  const bool extra = argc > 2;
  if (argument == "-remove" && !extra) return removeRunning();
  const bool quiet = argument == "-n" && !extra;
  // The instance rule needs the texts of the configuration file.
  plat::ui::Application app(argc, argv, {.name = "Porter", .instance = {.atStart = false}});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  QApplication::setQuitOnLastWindowClosed(false);

  const std::string cfg = mfp::PtlCtrlPath();
  if (cfg.empty()) return 1;
  const std::string caption = displayText(cfg, "SchedulerCaption", 127);
  // One port controller: a later start says so, with "-n" it ends silently.
  app.setInstanceRule({.later = quiet ? plat::ui::InstanceRule::Later::End : plat::ui::InstanceRule::Later::Refuse,
                       .message = displayText(cfg, "SchedulerAlready", 511),
                       .caption = caption,
                       .boxStyle = mb::IconError | mb::SystemModal});
  switch (app.takeInstance()) {
    case plat::ui::Application::Start::First: break;
    case plat::ui::Application::Start::Failed: return 1;
    default: return 0;
  }
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  char folder[260] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", folder, sizeof folder - 1, ""))
    return 1;
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  FaxProtoBinding fax;
  if (!fax.bind(dir)) return 1;
  mfp::MfpSystemTable* table = fax.tableAddress();
  if (table == nullptr || fax.systemValue(table, 0) != 0) return 1;

  Porter porter(cfg, fax, *table);
  porter.caption = caption;
  porter.leftClick = displayText(cfg, "SchedulerLeftClickProc", 15);
  for (int n = 1; n <= kMenuEntries; ++n) {
    const std::string key = "SchedulerMenu" + std::to_string(n);
    porter.menu.push_back({displayText(cfg, key, 63), displayText(cfg, key + "Proc", 127)});
  }
  const std::string ring3(table->Ring3DllName, strnlen(table->Ring3DllName, sizeof table->Ring3DllName));
  if (!ring3.empty()) {
    const bool raised = ::setpriority(PRIO_PROCESS, 0, -10) == 0;
    porter.log(raised ? 0 : -1, raised ? "High priority class OK" : "High priority class NG");
    // Only a bare file name, and only from the program folder.
    if (plat::path::isPlainFileName(ring3))
      porter.redirector = plat::Library::load(plat::path::join(plat::path::programFolder(), ring3));
    porter.log(porter.redirector ? 0 : -1, "Ring3 DLL LoadLibrary " + std::string(porter.redirector ? "OK " : "NG ") + ring3);
  } else {
    porter.log(0, "No Ring3 DLL is named");
  }
  if (!porter.create()) return 1;
  // The end of the session (SIGTERM) ends the program as its Close does.
  app.closeOnSignals([&porter] { porter.close(); });
  return app.exec();
}

}  // namespace porter
