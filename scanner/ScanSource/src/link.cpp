#include "link.h"

#include "log.h"
#include "session.h"

#include <scanner/records.h>

#include <plat/bytes.h>
#include <plat/ipc.h>
#include <plat/last_error.h>
#include <plat/library.h>
#include <plat/path.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace scansource {

namespace {

namespace msg = plat::message;
using plat::ipc::FileMapping;
using plat::ipc::MappedView;
using scanner::DevIfDevInfoGet;
using scanner::DevIfScnPara;
using scanner::DIF_CLOSEDS;
using scanner::DIF_DISABLEDS;
using scanner::DIF_ENABLEDS;
using scanner::DIF_GETDEVIF;
using scanner::DIF_GETSNPR;
using scanner::DIF_OPENDS;
using scanner::DIF_SCANCANCEL;
using scanner::DIF_SETSNPR;
using scanner::DIF_UIRESTART;
using scanner::kDevIfDevInfoGet;
using scanner::kDevIfMsgProcRtnCd;
using scanner::kDevIfScnParaGet;
using scanner::kDevIfScnParaSet;
using scanner::kHostWindowClass;
using scanner::kTwnIfMsgProcRtnCd;
using scanner::ScanParaBlock;
using scanner::TIF_READY;
using scanner::TIF_REQCLOSE;
using scanner::TwnIfMsgProcRtnCd;

constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
// While the source is enabled, the event window looks this often whether
// the host still runs: the application waits in its own loop for the
// host's notices, and a host that died would never send one.
constexpr uint32_t kHostWatchTimer = 1;
constexpr uint32_t kHostWatchMs = 500;
// 20 ms apart while the host runs: 2 s is the usual start, but a host
// slowed by a loaded machine still comes up after it, and the open
// should not fail while it does.
constexpr int kWindowLooks = 750;
constexpr int kSearchLooks = 30;   // 1000 ms apart: disable and close
constexpr int kEnableSeconds = 30;

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A mapping of the source's, made just before its message and closed with
// this object; byte 0 starts cleared.
class SourceMapping {
 public:
  bool make(const char* name, size_t size) {
    if (FileMapping::create(name, size, mapping_) != plat::ipc::Result::Ok || mapping_.size() < size ||
        mapping_.map(view_) != plat::ipc::Result::Ok || view_.size() < size)
      return false;
    view_.data()[0] = 0;
    return true;
  }
  uint8_t* data() const { return view_.data(); }

 private:
  FileMapping mapping_;
  MappedView view_;
};

bool hostRunning() {
  const auto& p = Session().ScanHostProcess;
  return !p || p->running();
}

HWND findHost() { return msg::findWindow(kHostWindowClass, nullptr); }

// Waits a second between two looks for the host; returns early when the
// host that this source started has ended.
void waitSecond() {
  if (const auto& p = Session().ScanHostProcess) p->wait(1000);
  else sleepMs(1000);
}

// Looks for the host's window up to 30 times for a disable or close; stops
// looking once the host that this source started has ended.
HWND searchHost(const char* waitText) {
  for (int i = 0; i < kSearchLooks; ++i) {
    if (const HWND w = findHost()) {
      TwnIfLog("[Twain I/F] hDevIF = 0x" + Hex(Session().hDevIF) + "/hFwnd = 0x" + Hex(w));
      return w;
    }
    if (!hostRunning()) return 0;
    TwnIfLog(waitText);
    sleepMs(1000);
  }
  return 0;
}

void releaseHost() { Session().ScanHostProcess.reset(); }

// Tells the application, through the source manager, of a notice; the
// manager's answer.
TW_UINT16 notifyApplication(TW_UINT16 notice) {
  TwnIfSession& s = Session();
  plat::Library dsm = plat::Library::load(kDsmLibraryName);
  const auto entry = dsm.function<DSMENTRYPROC>(kDsmEntryName);
  if (!entry) return TWRC_FAILURE;
  TwnIfTrace(&s.DsIdentity, DG_CONTROL, DAT_NULL, notice, nullptr, -1, -1);
  const TW_UINT16 rc = entry(&s.DsIdentity, &s.AppIdentity, DG_CONTROL, DAT_NULL, notice, nullptr);
  TwnIfTrace(&s.DsIdentity, DG_CONTROL, DAT_NULL, notice, nullptr, rc,
             rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_OPERATIONERROR);
  return rc;
}

// The answer mapping that ScanHost made for its notice; null when none.
struct Answer {
  FileMapping mapping;
  MappedView view;
  bool open() {
    return FileMapping::open(kTwnIfMsgProcRtnCd, mapping) == plat::ipc::Result::Ok &&
           mapping.map(view) == plat::ipc::Result::Ok && view.size() >= sizeof(TwnIfMsgProcRtnCd);
  }
  void write(uint8_t status, uint16_t rtnCd) {
    view.data()[0] = status;
    plat::bytes::putLe16(view.data() + 1, rtnCd);
  }
};

// The common start of a notice: its answer mapping opened and set to
// "handled, not accepted"; in the middle of a call of the application it is
// "busy" and nothing more happens (false).
bool takeNotice(const char* name, Answer& answer) {
  TwnIfLog(std::string("[Twain I/F Procedure] ") + name);
  if (!answer.open()) return false;
  if (Session().InCall) {
    answer.write(2, 0);
    return false;
  }
  answer.write(0, 0);
  return true;
}

void onRequestClose() {
  TwnIfSession& s = Session();
  Answer answer;
  if (!takeNotice("TIF_REQCLOSE", answer)) return;
  if (s.State < 5 || notifyApplication(MSG_CLOSEDSREQ) != TWRC_SUCCESS) return;
  if (!s.AppWindow || msg::findWindow(s.AppClassName.c_str(), nullptr)) {
    answer.write(0, 1);
  } else {
    TwnIfLog("[Twain I/F Procedure] FindWindow(" + s.AppClassName +
             ",NULL) == NULL : Error Code = " + std::to_string(plat::GetLastError()));
  }
}

// From state 5: tells the application that a transfer is ready and goes to
// state 6 with the count of pages not yet known; false when it was not told.
bool offerTransfer() {
  TwnIfSession& s = Session();
  if (s.State != 5 || notifyApplication(MSG_XFERREADY) != TWRC_SUCCESS) return false;
  s.State = 6;
  s.PendingXfers = -1;
  s.XferImages = 0;
  s.MemLinesDone = 0;
  return true;
}

void onReady() {
  TwnIfSession& s = Session();
  Answer answer;
  if (!takeNotice("TIF_READY", answer)) return;
  if (s.State == 6 || s.State == 7) BackToState5();
  if (offerTransfer()) answer.write(0, 1);
}

// The host ended while the source was enabled (its panel shown, or before
// its first page came): nothing will come from it, so the application is
// offered the transfer it waits for, which then fails at its first request
// to the host, as a scan does whose host ends part way. The acquisition
// tells the user, closes the source and ends its scan at once.  When a
// transfer has already failed for the host's end, the user was told then:
// the source asks to be closed, so that the scan ends without a second box.
void onHostLook() {
  TwnIfSession& s = Session();
  if (hostRunning() && msg::isWindow(s.hDevIF)) return;
  msg::killTimer(s.hTwnIF(), kHostWatchTimer);
  TwnIfLog("[Twain I/F] Device I/F ended");
  s.hDevIF = 0;
  if (s.HostLossReported && s.State == 5)
    notifyApplication(MSG_CLOSEDSREQ);
  else
    offerTransfer();
}

void onClose() {
  TwnIfSession& s = Session();
  TwnIfLog("[Twain I/F Procedure] WM_CLOSE");
  if (s.State >= 5) {
    if (s.State >= 6) {
      if (s.PendingXfers == -1) PostToHost(DIF_SCANCANCEL);
      s.PendingXfers = 0;
    }
    PostToHost(DIF_DISABLEDS);
    s.State = 4;
  }
  s.TwnIF.destroy();
}

}  // namespace

bool FetchScanSettings(ScanParaBlock& out) {
  SourceMapping get;
  if (!get.make(kDevIfScnParaGet, sizeof(DevIfScnPara))) return false;
  std::memset(get.data(), 0, sizeof(DevIfScnPara));
  if (msg::sendMessage(Session().hDevIF, DIF_GETSNPR, 0, 0) != plat::ipc::Result::Ok || get.data()[0] != 1)
    return false;
  std::memcpy(&out, get.data() + offsetof(DevIfScnPara, Para), sizeof out);
  return true;
}

bool StoreScanSettings(const ScanParaBlock& block) {
  SourceMapping set;
  if (!set.make(kDevIfScnParaSet, sizeof(DevIfScnPara))) return false;
  std::memcpy(set.data() + offsetof(DevIfScnPara, Para), &block, sizeof block);
  return msg::sendMessage(Session().hDevIF, DIF_SETSNPR, 0, 0) == plat::ipc::Result::Ok && set.data()[0] == 1;
}

void PostToHost(uint32_t message) { msg::postMessage(Session().hDevIF, message, 0, 0); }

void StopPendingImages() {
  TwnIfSession& s = Session();
  if (s.PendingXfers == -1) PostToHost(DIF_SCANCANCEL);
  PostToHost(DIF_UIRESTART);
  s.PendingXfers = 0;
}

void BackToState5() {
  StopPendingImages();
  Session().State = 5;
}

void BackToState4() {
  TwnIfSession& s = Session();
  if (s.State >= 6) StopPendingImages();
  PostToHost(DIF_DISABLEDS);
  if (s.hTwnIF()) msg::postMessage(s.hTwnIF(), msg::WM_CLOSE, 0, 0);
  s.State = 4;
}

void OpenDs(const TW_IDENTITY& origin, TW_IDENTITY& source) {
  TwnIfSession& s = Session();
  if (s.OpenCount != 0 || findHost()) return s.Fail(TWCC_MAXCONNECTIONS);

  auto host = std::make_unique<plat::process::Process>();
  plat::process::StartOptions options;
  options.currentFolder = plat::path::fromWindows(s.DriverDir);
  errno = 0;
  if (plat::process::Process::start({s.HostPath, "-T"}, options, *host) != plat::ipc::Result::Ok)
    return s.Fail(errno == ENOMEM ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR);
  s.ScanHostProcess = std::move(host);

  HWND window = findHost();
  for (int i = 1; !window && i < kWindowLooks && hostRunning(); ++i) {
    sleepMs(20);
    window = findHost();
  }
  if (!window) {
    TwnIfLog("[Twain I/F] Not find Device I/F");
    releaseHost();
    return s.Fail(TWCC_OPERATIONERROR);
  }
  s.hDevIF = window;
  TwnIfLog("[Twain I/F] hDevIF = 0x" + Hex(window));

  bool opened = false;
  {
    SourceMapping reply;
    if (reply.make(kDevIfMsgProcRtnCd, 1)) {
      PostToHost(DIF_OPENDS);
      // No limit while the host lives: it answers once its scan job is
      // prepared, or ends.
      while (reply.data()[0] != 1 && msg::isWindow(window) && hostRunning()) sleepMs(100);
      opened = reply.data()[0] == 1;
    }
  }
  if (opened) {
    SourceMapping info;
    opened = info.make(kDevIfDevInfoGet, sizeof(DevIfDevInfoGet)) &&
             msg::sendMessage(window, DIF_GETDEVIF, 0, 0) == plat::ipc::Result::Ok && info.data()[0] == 1;
    if (opened) std::memcpy(&s.DevInfo, info.data() + offsetof(DevIfDevInfoGet, Table), sizeof s.DevInfo);
  }
  if (!opened) {
    PostToHost(DIF_CLOSEDS);
    s.hDevIF = 0;
    releaseHost();
    return s.Fail(TWCC_OPERATIONERROR);
  }
  s.OpenCount = 1;
  s.DsIdentity.Id = source.Id;
  s.AppIdentity = origin;
  s.PendingXfers = 0;
  s.State = 4;
  s.Succeed();
}

void CloseDs() {
  TwnIfSession& s = Session();
  s.State = 3;
  if (const HWND found = searchHost("[Twain I/F] CloseDS wait 1000msec")) {
    msg::postMessage(found, DIF_CLOSEDS, 0, 0);
    bool gone = false;
    for (int i = 0; i < kSearchLooks && !(gone = !findHost()); ++i) waitSecond();
    if (!gone) TwnIfLog("[Twain I/F] CloseHandle() function call");
  }
  releaseHost();
  // A close posted to the event window can no longer reach a closed source.
  s.TwnIF.destroy();
  s.hDevIF = 0;
  s.AppWindow = 0;
  s.AppClassName.clear();
  s.OpenCount = 0;
  s.DsIdentity.Id = 0;
  s.AppIdentity = {};
  s.Succeed();
}

void EnableDs(TW_USERINTERFACE& ui) {
  TwnIfSession& s = Session();
  s.AppWindow = 0;
  s.AppClassName.clear();
  if (ui.hParent) {
    // Windows have no parents here: the given window is the top-level one.
    TwnIfLog("[Twain I/F] EnableDs : Application window handle get");
    const HWND app = twWindowOf(ui.hParent);
    std::string name = msg::windowClassName(app);
    if (name.empty()) {
      TwnIfLog("[Twain I/F] OpenDS : Application window class name non get");
    } else {
      s.AppWindow = app;
      s.AppClassName = name.substr(0, scanner::kPathField - 1);
    }
  }
  if (msg::Window::create(
          "TWEVENT", "", [](HWND hwnd, uint32_t m, uint64_t w, int64_t l) { return EventProc(hwnd, m, w, l); },
          s.TwnIF) != plat::ipc::Result::Ok)
    return s.Fail(TWCC_OPERATIONERROR);
  TwnIfLog(s.AppWindow ? "[Twain I/F] EnableDs : Twain event procedure create on application"
                       : "[Twain I/F] EnableDs : Twain event procedure create on device I/F");
  bool enabled = false;
  {
    SourceMapping reply;
    if (reply.make(kDevIfMsgProcRtnCd, 1)) {
      TwnIfLog(ui.ShowUI ? "[Twain I/F] EnableDs : ShowUI = TRUE" : "[Twain I/F] EnableDs : ShowUI = FALSE");
      msg::postMessage(s.hDevIF, DIF_ENABLEDS, ui.ShowUI ? 1 : 0, s.hTwnIF());
      // At most 30 seconds; looked at often so that the enable returns soon.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kEnableSeconds);
      while (!(enabled = reply.data()[0] == 1) && hostRunning() && std::chrono::steady_clock::now() < end) sleepMs(10);
    }
  }
  if (!enabled) {
    msg::postMessage(s.hTwnIF(), msg::WM_CLOSE, 0, 0);
    return s.Fail(TWCC_OPERATIONERROR);
  }
  ui.ModalUI = 0;
  s.HostLossReported = false;
  msg::setTimer(s.hTwnIF(), kHostWatchTimer, kHostWatchMs);
  s.State = 5;
  s.Succeed();
}

void DisableDs() {
  TwnIfSession& s = Session();
  if (const HWND found = searchHost("[Twain I/F] DisableDS wait 1000msec"))
    msg::postMessage(found, DIF_DISABLEDS, 0, 0);
  if (s.hTwnIF()) msg::sendMessage(s.hTwnIF(), msg::WM_CLOSE, 0, 0);
  s.State = 4;
  s.Succeed();
}

int64_t EventProc(uint32_t, uint32_t message, uint64_t wParam, int64_t) {
  TwnIfSession& s = Session();
  switch (message) {
    case WM_ACTIVATE: {
      const char* how = wParam == 1   ? "WA_ACTIVE"
                        : wParam == 2 ? "WA_CLICKACTIVE"
                        : wParam == 0 ? "WA_INACTIVE"
                                      : "Unknown";
      TwnIfLog(std::string("[Twain I/F Procedure] WM_ACTIVATE (wParam = ") + how + ")");
      if ((wParam != 1 && wParam != 2) || !s.hDevIF) return 0;
      // The host's window takes the activation in its place.
      msg::postMessage(s.hDevIF, WM_ACTIVATE, 1, 0);
      return 1;
    }
    case WM_SETFOCUS:
      TwnIfLog("[Twain I/F Procedure] WM_SETFOCUS");
      if (!s.hDevIF) return 0;
      msg::postMessage(s.hDevIF, WM_SETFOCUS, 0, 0);
      return 1;
    case msg::WM_CLOSE: onClose(); return 1;
    case TIF_REQCLOSE: onRequestClose(); return 1;
    case TIF_READY: onReady(); return 1;
    case msg::WM_TIMER:
      if (wParam != kHostWatchTimer) return 0;
      onHostLook();
      return 1;
    default: return 0;
  }
}

void DetachLink() {
  TwnIfSession& s = Session();
  s.InCall = false;
  // A host left running would refuse every later open: it is told to end.
  if (s.hDevIF && msg::isWindow(s.hDevIF)) PostToHost(DIF_CLOSEDS);
  if (s.ScanHostProcess) {
    TwnIfLog("DllMain() CloseHandle() function call");
    releaseHost();
  }
  TwnIfLog("DllMain() [fdwReason = DLL_PROCESS_DETACH]");
}

}  // namespace scansource
