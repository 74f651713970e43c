#pragma once
// The scanner host: one window thread that owns every piece of process-wide
// state, the window procedure of "qtscmain" with every DIF_, MIF_ and end
// message, and the run from start-up to the quit message.
#include <scanhost/driver_config.h>
#include <scanhost/part_libraries.h>
#include <scanhost/preview_image.h>

#include <scanner/records.h>

#include <plat/ipc.h>
#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace scanhost {

using plat::message::HWND;

struct Host;

// What the worker of a file-mapping band leaves for DIF_FMSCNEND.
struct BandResult {
  // 0 delivered, 1 cancelled at the panel, 2 device error, 3 stopped (the
  // end of the run, no memory, a failed turn)
  int32_t Result = 0;
  uint8_t NextPage = 0;
  uint32_t Lines = 0;  // the lines asked, added to the delivered ones on success
  uint16_t PaletteCount = 0;
  uint8_t Palette[256][3] = {};
};

// The band the TWAIN source asked for, as DevIfFileMappingScan took it.
struct FmScanJob {
  scanner::ScanParaBlock Settings{};
  uint32_t Asked = 0;   // A
  uint32_t Before = 0;  // D: lines of the page already delivered
  uint32_t BytesPerLine = 0;
  uint32_t FileLines = 0;
  uint8_t* View = nullptr;  // the mapped image file
};

// The routines of the capability merge, the settings, the prescan and the
// scans.  Each takes the host on its window thread.
struct Routines {
  int (*MergeCapabilities)(Host&);  // 1 when ScanConfigTable is built
  int (*RestoreSettings)(Host&);    // 1 when the parameter blocks hold the settings
  void (*SaveSettings)(Host&);      // at the end of the run
  void (*Prescan)(Host&);           // ends with DIF_PRESCNEND
  void (*PrescanEndCheck)(Host&);
  void (*FinalScan)(Host&);  // into a file; ends with DIF_SCNSVEND
  int (*StartBand)(Host&);   // 1 when a band of the file-mapping scan started
};

// The routines as they stand: each fails cleanly (no table, no settings,
// the panel told that the request is not supported).
Routines LaterRoutines();
// The program's routines.
Routines HostRoutines();

// 1 (TWAIN) for a command line of exactly "-T", else 2 (stand-alone).
uint8_t ExecModeOf(const std::vector<std::string>& args);

struct Host {
  explicit Host(Routines r) : routines(r) {}

  // The window procedure of "qtscmain".
  int64_t Proc(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam);
  // The current panel parameter block (E_ManInfo from interface version 2).
  void* CurrentBlock();
  bool NewPanel() const { return config.Version >= 2; }

  Routines routines;
  HWND hDlg = 0;
  HWND hUserIF = 0;
  HWND hTwnIF = 0;
  uint8_t ExecMd = scanner::MMSO_STANDALONE;
  // TWAIN mode: the parent process at the program's start, the application
  // whose source started the host; 0 when not watched.
  int64_t sourceApplication = 0;
  uint8_t DevIfReady = 0;
  uint8_t PendingEnd = 0;  // 1 a DIF_END, 2 a DIF_CLOSEDS waits for the scan
  // Written by the workers and the window thread alike.
  std::atomic<uint8_t> ScanSaveBusy{0}, ScanSaveAbort{0};
  std::atomic<uint8_t> PreScanBusy{0}, PreScanAbort{0};
  std::atomic<uint8_t> FmScanBusy{0}, FmScanAbort{0};
  uint8_t UiRestartReq = 0;
  uint8_t PtlState = 0;  // 0 none, 1 connection started, 2 scan parameters sent

  scanner::OperfaceSetupInfo setup{};
  DriverConfig config;
  scanner::ScanConfigTable table{};
  PtlDevCap devCap{};
  scanner::E_ManInfo manInfo{};
  scanner::E_ManInfoV1 manInfoV1{};
  // The master preview (PrescanMode 1) and the copy of PrescanInfo that a
  // preview request works on.
  PreviewMaster master{};
  scanner::PrescanInfo work{};
  PartLibraries libs;

  plat::ipc::FileMapping twnMapping;
  plat::ipc::MappedView twnView;
  // The file-mapping scan: the request mapping and the band's image file.
  plat::ipc::FileMapping fmMapping;
  plat::ipc::MappedView fmView;
  plat::ipc::FileMapping imageMapping;
  plat::ipc::MappedView imageView;
  FmScanJob fmJob;
  // The band worker's result, set before it sends DIF_FMSCNEND; the message
  // itself carries nothing, so a DIF_FMSCNEND from elsewhere finds no band.
  BandResult band;
  std::atomic<bool> bandEnded{false};
  std::atomic<uint8_t> FmPageEnded{0};
  // A page the device delivered turned, upright, held from its first band
  // to its last.
  std::vector<uint8_t> turnedPage;
  bool turnedHeld = false;

  // The device records of the final scan and the file-mapping scan (one
  // scan worker at a time).
  PtlScanPara scanPara{};
  PtlScanData scanData{};
  PtlPageInfo pageInfo{};
  // The final scan's output file (-1 none) and its settings.
  int8_t SaveFileEntry = -1;
  scanner::ScanParaBlock saveSettings{};

 private:
  void OnCreate(HWND hwnd);
  void OnDestroy(HWND hwnd);
  void OnEnd(HWND hwnd);
  void OnCloseDs(HWND hwnd);
  void OnStart();
  void OnUiOpen();
  void OnOpenDs();
  void OnEnableDs(uint64_t wParam, int64_t lParam);
  void OnDisableDs(HWND hwnd);
  void OnGetDevIf();
  void OnGetScanPara();
  void OnSetScanPara();
  void OnGetPalette();
  void OnFinalScanRequest();
  void OnFileMapScan();
  void OnFileMapScanEnd();
  void OnUiRestart();
  void OnPrescanRequest();
  void OnPrescanEnd(uint64_t wParam);
  void OnScanSaveEnd();
  // Asks a running scan to stop and notes the end that waits for it.
  bool StopRunningScan(uint8_t pendingEnd);
  void CancelDeviceJob();
  void RepostDeferredEnd();
  // Status and RtnCd of a TIF_ message sent to the event window.
  void AskEventWindow(uint32_t message, uint8_t& status, uint16_t& rtnCd);
  void ErrorBox(int32_t kind);
  void Post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  // TWAIN mode: ends the run once the source's event window, or before the
  // source is enabled its application, is gone, so that no host is left
  // holding a scan nobody takes.
  void WatchSource();
  bool destroyed_ = false;
  bool sourceGone_ = false;
};

// The program: single instance, window, message loop; exit code 0.
int RunScanHost(const std::vector<std::string>& args, const Routines& routines);

}  // namespace scanhost
