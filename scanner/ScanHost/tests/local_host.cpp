#include "local_host.h"

#include <scanhost/capabilities.h>
#include "settings.h"

#include <testkit/message_wait.h>

#include <chrono>
#include <cstring>

namespace scanhost::testing {

namespace msg = plat::message;
using scanner::E_ManInfo;
using scanner::kHostWindowClass;
using scanner::MIF_PRESCANREQ;

LocalHost::LocalHost() : host(HostRoutines()) {}

LocalHost::~LocalHost() {
  for (uint32_t* h : {&host.master.handle, &host.manInfo.Prescan.PreviewHandle}) {
    plat::memory::globalFree(*h);
    *h = 0;
  }
  // The window goes without the end of a run: no panel to close, no
  // settings to save.
  host.hUserIF = 0;
  host.libs.Release();
  window_.reset();
}

bool LocalHost::start(std::string& error, uint8_t execMode) {
  host.ExecMd = execMode;
  if (LoadDriverConfig(host.setup, host.config) != 1) {
    error = "drvcfg.cfg";
    return false;
  }
  if (host.libs.Bind(host.config) != 1) {
    error = "binding";
    return false;
  }
  if (host.libs.panel.SetUp(host.config.ManmachineCfgPath.c_str()) != 1) {
    error = "panel set-up";
    return false;
  }
  window_ = std::make_unique<msg::Window>();
  Host* h = &host;
  auto* counts = &handled_;
  if (msg::Window::create(kHostWindowClass, "",
                          [h, counts](msg::HWND w, uint32_t m, uint64_t wp, int64_t lp) {
                            const int64_t r = h->Proc(w, m, wp, lp);
                            ++(*counts)[m];
                            return r;
                          },
                          *window_) != plat::ipc::Result::Ok) {
    error = "window";
    return false;
  }
  host.hDlg = window_->handle();
  host.DevIfReady = 1;
  return true;
}

bool LocalHost::merge(const PtlDevCap& cap) { return DevIfBuildConfigTable(host.table, cap, host.config) == 1; }

int LocalHost::restore() {
  host.libs.panel.GetParameter(host.CurrentBlock());
  const int r = DevIfRestoreSettings(host);
  if (r == 1) {
    host.libs.panel.SetParameter(host.CurrentBlock());
    host.libs.panel.GetParameter(host.CurrentBlock());
  }
  return r;
}

bool LocalHost::pumpUntil(const std::function<bool()>& done, int ms) {
  return testkit::pumpUntil(done, std::chrono::milliseconds(ms));
}

bool LocalHost::prescan(const std::function<void(E_ManInfo&)>& change) {
  E_ManInfo block;
  host.libs.panel.GetParameter(&block);
  change(block);
  host.libs.panel.SetParameter(&block);
  const int before = prescanEnds();
  msg::postMessage(host.hDlg, MIF_PRESCANREQ, 0, 0);
  return pumpUntil([&] { return prescanEnds() > before && host.PreScanBusy == 0; }, 60000);
}

PtlDevCap ColourScannerCap() {
  PtlDevCap cap{};
  const uint32_t types[3] = {0, 7, 22};
  cap.TypeCnt = 3;
  for (int i = 0; i < 3; ++i) {
    PtlTypeCap& t = cap.TypeCap[i];
    t.ImageType = types[i];
    t.InchResList.Cnt = 3;
    t.InchResList.DpiRes[0] = {75, 75};
    t.InchResList.DpiRes[1] = {150, 150};
    t.InchResList.DpiRes[2] = {300, 300};
    if (i == 0) t.ThresholdRange = {1, 128, 0, 255, 1};
    t.ToneCntl = i == 0 ? 0 : 1;
    t.ColorCntl = i == 2 ? 1 : 0;
  }
  std::strcpy(cap.DeviceText1, "NV");
  std::strcpy(cap.DeviceText2, "SIM");
  cap.MaxXScan = 216;
  cap.MaxYScan = 356;
  cap.PaperCnt = 3;
  cap.PaperList[0] = 2;
  cap.PaperList[1] = 13;
  cap.PaperList[2] = 4;
  cap.DefaultPaper = 2;
  cap.ScanCmdCnt = 1;
  cap.ScanCmdList[0] = 0;
  return cap;
}

}  // namespace scanhost::testing
