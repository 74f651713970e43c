// The window procedure of "qtscmain" and the run of the scanner host.
#include <scanhost/host.h>

#include <scanhost/capabilities.h>
#include "preview.h"
#include "scans.h"
#include "settings.h"
#include "trace.h"

#include <plat/bytes.h>
#include <plat/process.h>
#include <plat/ui/application.h>

#include <QApplication>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DIF_CLOSEDS;
using scanner::DIF_DISABLEDS;
using scanner::DIF_ENABLEDS;
using scanner::DIF_END;
using scanner::DIF_FILEMAPSCN;
using scanner::DIF_FMSCNEND;
using scanner::DIF_GETCLRPAL;
using scanner::DIF_GETDEVIF;
using scanner::DIF_GETSNPR;
using scanner::DIF_OPENDS;
using scanner::DIF_PRESCNEND;
using scanner::DIF_SCANCANCEL;
using scanner::DIF_SCNSVEND;
using scanner::DIF_SETSNPR;
using scanner::DIF_START;
using scanner::DIF_UICANCEL;
using scanner::DIF_UICLOSE;
using scanner::DIF_UIOPEN;
using scanner::DIF_UIRESTART;
using scanner::DIF_UISUCCESS;
using scanner::kHostWindowClass;
using scanner::kPathField;
using scanner::kTwnIfMsgProcRtnCd;
using scanner::MIF_ENDREQ;
using scanner::MIF_FINALSCANREQ;
using scanner::MIF_MINIMIZED;
using scanner::MIF_PRESCANREQ;
using scanner::MMER_NONSUPPORT;
using scanner::MMER_OTHER;
using scanner::MMSO_STANDALONE;
using scanner::MMSO_TWAIN;
using scanner::TIF_REQCLOSE;
using scanner::TwnIfMsgProcRtnCd;

constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
// How often a TWAIN-mode host looks whether its source's application still runs.
constexpr uint32_t kSourceWatchTimer = 1, kSourceWatchMs = 500;
// A sent TIF_ message waits at most this long for the event window.
constexpr uint32_t kEventWindowWaitMs = 30000;

const char* const kProc = "\t\t[Device I/F Procedure] ";

struct Named {
  uint32_t id;
  const char* name;
};
constexpr Named kNames[] = {
    {WM_CREATE, "WM_CREATE"},       {msg::WM_DESTROY, "WM_DESTROY"},
    {WM_ACTIVATE, "WM_ACTIVATE"},   {WM_SETFOCUS, "WM_SETFOCUS"},
    {msg::WM_CLOSE, "WM_CLOSE"},    {DIF_OPENDS, "DIF_OPENDS"},
    {DIF_CLOSEDS, "DIF_CLOSEDS"},   {DIF_ENABLEDS, "DIF_ENABLEDS"},
    {DIF_DISABLEDS, "DIF_DISABLEDS"}, {DIF_GETDEVIF, "DIF_GETDEVIF"},
    {DIF_GETSNPR, "DIF_GETSNPR"},   {DIF_SETSNPR, "DIF_SETSNPR"},
    {DIF_FILEMAPSCN, "DIF_FILEMAPSCN"}, {DIF_SCANCANCEL, "DIF_SCANCANCEL"},
    {DIF_GETCLRPAL, "DIF_GETCLRPAL"}, {DIF_UIRESTART, "DIF_UIRESTART"},
    {DIF_UISUCCESS, "DIF_UISUCCESS"}, {DIF_UICANCEL, "DIF_UICANCEL"},
    {DIF_START, "DIF_START"},       {DIF_UIOPEN, "DIF_UIOPEN"},
    {DIF_UICLOSE, "DIF_UICLOSE"},   {DIF_END, "DIF_END"},
    {DIF_SCNSVEND, "DIF_SCNSVEND"}, {DIF_PRESCNEND, "DIF_PRESCNEND"},
    {DIF_FMSCNEND, "DIF_FMSCNEND"}, {MIF_FINALSCANREQ, "MIF_FINALSCANREQ"},
    {MIF_PRESCANREQ, "MIF_PRESCANREQ"}, {MIF_ENDREQ, "MIF_ENDREQ"},
    {MIF_MINIMIZED, "MIF_MINIMIZED"},
};

const char* nameOf(uint32_t message) {
  for (const Named& n : kNames)
    if (n.id == message) return n.name;
  return nullptr;
}

// The start and end lines of a handler, with the exceptions of the names.
std::string startText(uint32_t message) {
  if (message == DIF_FILEMAPSCN) return std::string(kProc) + "DIF_FILEMAPSCN message process start";
  if (message == DIF_UIRESTART) return std::string(kProc) + "DIF_UIRESTART message process start";
  return std::string(kProc) + nameOf(message) + " process start";
}
std::string endText(uint32_t message) {
  if (message == DIF_FILEMAPSCN) return std::string(kProc) + "DIF_FILEMAPSCN messeage process end";
  if (message == DIF_UIRESTART) return std::string(kProc) + "DIF_UIRESTART message process end";
  return std::string(kProc) + nameOf(message) + " process end";
}

const char* activateState(uint64_t wParam) {
  switch (wParam) {
    case 0: return "(wParam = WA_INACTIVE)";
    case 1: return "(wParam = WA_ACTIVE)";
    case 2: return "(wParam = WA_CLICKACTIVE)";
    default: return "(wParam = Unknown)";
  }
}

int mergeStub(Host&) { return 0; }
int restoreStub(Host&) { return 0; }
void saveStub(Host&) {}
void prescanStub(Host& host) {
  // No preview yet: the request fails as a prescan that could not start.
  host.manInfo.Prescan.Failed = 1;
  host.manInfo.Prescan.Changed = 0;
  host.libs.panel.ErrorMsg(MMER_NONSUPPORT);
  msg::sendMessage(host.hDlg, DIF_PRESCNEND, 0, 0);
}
void prescanEndStub(Host&) {}
void finalScanStub(Host& host) { host.libs.panel.ErrorMsg(MMER_NONSUPPORT); }
int startBandStub(Host&) { return 0; }

}  // namespace

Routines LaterRoutines() {
  return {mergeStub, restoreStub, saveStub, prescanStub, prescanEndStub, finalScanStub, startBandStub};
}

Routines HostRoutines() {
  Routines r = LaterRoutines();
  r.MergeCapabilities = DevIfReadDevCap;
  r.RestoreSettings = DevIfRestoreSettings;
  r.SaveSettings = [](Host& host) { DevIfSaveSettings(host); };
  r.Prescan = DevIfPreScan;
  r.PrescanEndCheck = DevIfPreScnEndChk;
  r.FinalScan = DevIfScanSave;
  r.StartBand = DevIfFileMappingScan;
  return r;
}

uint8_t ExecModeOf(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) line += (i ? " " : "") + args[i];
  return line == "-T" ? MMSO_TWAIN : MMSO_STANDALONE;
}

void* Host::CurrentBlock() { return NewPanel() ? static_cast<void*>(&manInfo) : static_cast<void*>(&manInfoV1); }

void Host::Post(uint32_t message, uint64_t wParam, int64_t lParam) {
  msg::postMessage(hDlg, message, wParam, lParam);
}

void Host::ErrorBox(int32_t kind) {
  if (libs.panel.ErrorMsg) libs.panel.ErrorMsg(kind);
}

void Host::RepostDeferredEnd() {
  if (PendingEnd == 1) Post(DIF_END);
  if (PendingEnd == 2) Post(DIF_CLOSEDS);
}

bool Host::StopRunningScan(uint8_t pendingEnd) {
  // Final scan, prescan, file-mapping scan: the first busy one is stopped.
  for (auto [busy, abort] : {std::pair{&ScanSaveBusy, &ScanSaveAbort}, std::pair{&PreScanBusy, &PreScanAbort},
                             std::pair{&FmScanBusy, &FmScanAbort}}) {
    if (*busy) {
      *abort = 1;
      PendingEnd = pendingEnd;
      return true;
    }
  }
  return false;
}

void Host::WatchSource() {
  if (sourceGone_ || DevIfReady != 1) return;
  // The application that loaded the source ended without closing it (it
  // was killed, or crashed): nobody will take the scan or close the run.
  // Once the source is enabled its event window tells; before that (opened,
  // not yet enabled) only the host's parent does, the application whose
  // source started it: when that ends, the host is given another parent.
  const char* gone = nullptr;
  if (hTwnIF && !msg::isWindow(hTwnIF))
    gone = "event window";
  else if (sourceApplication != 0 && static_cast<int64_t>(::getppid()) != sourceApplication)
    gone = "application";
  if (!gone) return;
  // DIF_END stops a running scan, drops the device job and closes the panel;
  // the source's window does not answer its close request.
  sourceGone_ = true;
  msg::killTimer(hDlg, kSourceWatchTimer);
  Trace(std::string("\t\t[Device I/F Procedure] the TWAIN source's ") + gone + " is gone: the run ends");
  Post(DIF_END);
}

void Host::CancelDeviceJob() {
  if (PtlState == 2 && libs.protocol.ReqCancelJob) libs.protocol.ReqCancelJob();
  if (PtlState >= 1 && libs.protocol.End) libs.protocol.End();
  PtlState = 0;
}

void Host::AskEventWindow(uint32_t message, uint8_t& status, uint16_t& rtnCd) {
  status = 1;
  rtnCd = 0;
  if (!twnView) return;  // stand-alone: no reply mapping, nobody to ask
  uint8_t* reply = twnView.data();
  reply[0] = 1;
  plat::bytes::putLe16(reply + 1, 0);
  msg::sendMessageTimeout(hTwnIF, message, 0, 0, kEventWindowWaitMs);
  status = reply[0];
  rtnCd = plat::bytes::le16(reply + 1);
}

int64_t Host::Proc(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == WM_CREATE) {
    OnCreate(hwnd);
    return 0;
  }
  if (message == msg::WM_DESTROY) {
    OnDestroy(hwnd);
    return 0;
  }
  if (message == WM_ACTIVATE) {
    TraceWindow(std::string(kProc) + "WM_ACTIVATE " + activateState(wParam) + " process start", hwnd);
    if ((wParam == 1 || wParam == 2) && hUserIF) {
      msg::postMessage(hUserIF, WM_ACTIVATE, wParam, 0);
      TraceWindow(std::string(kProc) + "WM_ACTIVATE process end", hwnd);
      return 0;
    }
    return msg::defWindowProc(hwnd, message, wParam, lParam);
  }
  if (message == WM_SETFOCUS) {
    TraceWindow(startText(message), hwnd);
    if (!hUserIF) return msg::defWindowProc(hwnd, message, wParam, lParam);
    msg::postMessage(hUserIF, WM_SETFOCUS, 0, 0);
    TraceWindow(endText(message), hwnd);
    return 0;
  }
  if (message == msg::WM_TIMER && wParam == kSourceWatchTimer) {
    WatchSource();
    return 0;
  }
  if (!nameOf(message)) return msg::defWindowProc(hwnd, message, wParam, lParam);

  TraceWindow(startText(message), hwnd);
  if (message == DIF_END) {
    OnEnd(hwnd);
  } else if (DevIfReady == 1) {
    switch (message) {
      case msg::WM_CLOSE: Post(DIF_END); break;
      case MIF_ENDREQ:
        if (ExecMd != MMSO_TWAIN || hUserIF) Post(DIF_END);
        break;
      case DIF_CLOSEDS: OnCloseDs(hwnd); break;
      case DIF_START: OnStart(); break;
      case DIF_UIOPEN: OnUiOpen(); break;
      case DIF_OPENDS: OnOpenDs(); break;
      case DIF_ENABLEDS: OnEnableDs(wParam, lParam); break;
      case DIF_DISABLEDS: OnDisableDs(hwnd); break;
      case DIF_GETDEVIF: OnGetDevIf(); break;
      case DIF_GETSNPR: OnGetScanPara(); break;
      case DIF_SETSNPR: OnSetScanPara(); break;
      case DIF_GETCLRPAL: OnGetPalette(); break;
      case MIF_FINALSCANREQ: OnFinalScanRequest(); break;
      case DIF_FILEMAPSCN: OnFileMapScan(); break;
      case DIF_FMSCNEND: OnFileMapScanEnd(); break;
      case DIF_SCANCANCEL: CancelDeviceJob(); break;
      case DIF_UIRESTART: OnUiRestart(); break;
      case DIF_UISUCCESS: libs.panel.SuccessReq(); break;
      case DIF_UICANCEL: libs.panel.InterruptReq(); break;
      case DIF_UICLOSE:
        if (hUserIF) {
          libs.panel.CloseUI();
          hUserIF = 0;
        }
        break;
      case MIF_MINIMIZED: break;  // a message window has nothing to minimize
      case MIF_PRESCANREQ: OnPrescanRequest(); break;
      case DIF_PRESCNEND: OnPrescanEnd(wParam); break;
      case DIF_SCNSVEND: OnScanSaveEnd(); break;
      default: break;
    }
  }
  TraceWindow(endText(message), hwnd);
  return 0;
}

void Host::OnCreate(HWND hwnd) {
  PendingEnd = 0;
  hTwnIF = 0;
  PtlState = 0;
  twnView.unmap();
  twnMapping.close();
  bool ok = true;
  if (ExecMd == MMSO_TWAIN) {
    ok = plat::ipc::FileMapping::create(kTwnIfMsgProcRtnCd, sizeof(TwnIfMsgProcRtnCd), twnMapping) ==
             plat::ipc::Result::Ok &&
         twnMapping.map(twnView) == plat::ipc::Result::Ok && twnView.size() >= sizeof(TwnIfMsgProcRtnCd);
  }
  if (ok) {
    ok = LoadDriverConfig(setup, config) == 1;
    if (ok) {
      SetTrace(config.DebugMode, config.DriverDir);
      for (const std::string& note : config.Notes) Trace(note);
      ok = libs.Bind(config) == 1;
    }
  }
  ok = ok && libs.panel.SetUp(config.ManmachineCfgPath.c_str()) == 1;
  ok = ok && routines.MergeCapabilities(*this) != 0;
  ok = ok && libs.panel.Initial(&setup, &table, ExecMd) == 1;
  if (ok) {
    libs.panel.GetIcon();  // a message window carries no icon
    char caption[kPathField] = {};
    libs.panel.GetCaption(caption, sizeof caption);
    msg::setWindowText(hwnd, caption);
    DevIfReady = 1;
    if (ExecMd == MMSO_STANDALONE) msg::postMessage(hwnd, DIF_START, 0, 0);
    if (ExecMd == MMSO_TWAIN) msg::setTimer(hwnd, kSourceWatchTimer, kSourceWatchMs);
  } else {
    msg::postMessage(hwnd, DIF_END, 0, 0);
  }
  TraceWindow(std::string(kProc) + "WM_CREATE", hwnd);
}

void Host::OnDestroy(HWND hwnd) {
  if (destroyed_) return;
  destroyed_ = true;
  TraceWindow(startText(msg::WM_DESTROY), hwnd);
  if (hUserIF) {
    TraceWindow("\t\t[Device I/F Procedure WM_DESTROY] DIF_UICLOSE message send", hwnd);
    libs.panel.CloseUI();
    hUserIF = 0;
  }
  twnView.unmap();
  twnMapping.close();
  if (libs.Bound()) routines.SaveSettings(*this);
  libs.Release();
  DevIfReady = 0;
  msg::postQuitMessage(0);
  TraceWindow(endText(msg::WM_DESTROY), hwnd);
}

void Host::OnEnd(HWND hwnd) {
  // A running scan stops first; its end message posts DIF_END again.
  if (StopRunningScan(1)) return;
  const char* branch = nullptr;
  if (ExecMd != MMSO_TWAIN) {
    branch = "ExecMd != MMSO_TWAIN";
  } else if (!hTwnIF) {
    branch = "hTwnIF = NULL";
  } else {
    uint8_t status = 1;
    uint16_t rtnCd = 0;
    AskEventWindow(TIF_REQCLOSE, status, rtnCd);
    if (status == 2) {
      Post(DIF_END);
      return;
    }
    if (status != 1 && rtnCd == 1) return;  // the source closes the run
    CancelDeviceJob();
    branch = status == 1 ? "TIMR_ERROR" : "RtnCd != TRUE";
  }
  if (hUserIF) {
    TraceWindow(std::string("\t\t[Device I/F Procedure DIF_END / ") + branch + "] DIF_UICLOSE message send", hwnd);
    Post(DIF_UICLOSE);
  }
  Post(msg::WM_DESTROY);
}

void Host::OnCloseDs(HWND hwnd) {
  if (StopRunningScan(2)) return;
  if (hUserIF) {
    TraceWindow("\t\t[Device I/F Procedure DIF_CLOSEDS] DIF_UICLOSE message send", hwnd);
    Post(DIF_UICLOSE);
  }
  Post(DIF_END);
}

void Host::OnStart() {
  libs.panel.GetParameter(CurrentBlock());
  if (routines.RestoreSettings(*this) != 1) {
    Post(DIF_END);
    return;
  }
  libs.panel.SetParameter(CurrentBlock());
  libs.panel.GetParameter(CurrentBlock());
  Post(DIF_UIOPEN);
}

void Host::OnUiOpen() {
  hUserIF = libs.panel.OpenUI(hDlg, ExecMd);
  if (!hUserIF) {
    ErrorBox(MMER_OTHER);
    Post(DIF_END);
  }
}

void Host::OnUiRestart() {
  if (UiRestartReq != 1) return;
  TraceWindow("\t\t\t[Device I/F Procedure] OperfaceRestartUI() function start", hUserIF, " hUserIF = 0x");
  hUserIF = libs.panel.RestartUI();
  UiRestartReq = 0;
  TraceWindow("\t\t\t[Device I/F Procedure] OperfaceRestartUI() function end", hUserIF, " hUserIF = 0x");
}

void Host::OnPrescanRequest() {
  if (config.Preview != 1 || !NewPanel()) return;
  libs.panel.GetParameter(&manInfo);
  routines.Prescan(*this);
}

void Host::OnPrescanEnd(uint64_t wParam) {
  routines.PrescanEndCheck(*this);
  libs.panel.SetParameter(&manInfo);
  if (wParam != 0 && UiRestartReq == 1) {
    hUserIF = libs.panel.RestartUI();
    UiRestartReq = 0;
  }
  RepostDeferredEnd();
}

void Host::OnScanSaveEnd() {
  if (UiRestartReq == 1) {
    hUserIF = libs.panel.RestartUI();
    UiRestartReq = 0;
  }
  RepostDeferredEnd();
}

int RunScanHost(const std::vector<std::string>& args, const Routines& routines) {
  // The parent first, before the toolkit's start-up: an application killed
  // in that time would otherwise leave this host with another parent from
  // its start, and nothing would tell that it is gone.
  const int64_t parent = ::getppid();
  // An application killed even before that (between starting this program
  // and its first line) left a host that had another parent from its start:
  // the mark its start handed over tells. Nobody will open the source, so
  // the host ends before it shows a window or reaches the device.
  if (const std::string starter = plat::process::starterMark();
      ExecModeOf(args) == MMSO_TWAIN && !starter.empty() && !plat::process::ownerRunning(starter))
    return 0;
  static int argc = 1;
  static char name[] = "ScanHost";
  static char* argv[] = {name, nullptr};
  // A later start brings the running host to the front, as its activation
  // does, and ends.
  plat::ui::Application app(argc, argv,
                            {.name = "ScanHost",
                             .instance = {.later = plat::ui::InstanceRule::Later::HandOver,
                                          .windowClass = kHostWindowClass,
                                          .handOverMessage = WM_ACTIVATE,
                                          .handOverWParam = 1},
                             .helpFile = "Operface.hlp"});
  switch (app.start()) {
    case plat::ui::Application::Start::First: break;
    case plat::ui::Application::Start::Failed: return 1;
    default: return 0;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  auto host = std::make_unique<Host>(routines);
  host->ExecMd = ExecModeOf(args);
  if (host->ExecMd == MMSO_TWAIN) host->sourceApplication = parent;
  Host* h = host.get();
  // The window first: the TWAIN source that started this program looks for
  // it for two seconds, and messages wait in the queue until the loop runs.
  msg::Window window;
  if (msg::Window::create(kHostWindowClass, "",
                          [h](HWND hwnd, uint32_t m, uint64_t w, int64_t l) { return h->Proc(hwnd, m, w, l); },
                          window) != plat::ipc::Result::Ok)
    return 0;
  // The panel's windows are Qt windows of this thread, so the message loop
  // is Qt's event loop serving the thread's queue; while the panel is open
  // every message goes to it first.
  app.setMessageFilter([h](const msg::Msg& m) {
    return h->hUserIF && h->NewPanel() && h->libs.panel.MsgProc && h->libs.panel.MsgProc(&m);
  });
  host->Proc(window.handle(), WM_CREATE, 0, 0);
  host->hDlg = window.handle();
  // The end of the session (SIGTERM, SIGINT) ends the host as its end
  // command does: a running scan stops first, the panel closes and the
  // settings are kept.
  const HWND self = window.handle();
  app.closeOnSignals([self] { msg::postMessage(self, DIF_END, 0, 0); });
  const int code = app.exec();
  window.destroy();
  return code;
}

}  // namespace scanhost
