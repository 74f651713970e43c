// The PtlCtl operations: start and end, capabilities, the scan job, the
// page requests, cancel, status and the copy on the device; and the
// binding of ScanSteps, Pack32C and PackJpg when the library is loaded.
#include "state.h"

#include <mfp/port_block.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>

#include <plat/library.h>
#include <plat/path.h>
#include <plat/text.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace scanproto {

namespace {

// Size in bytes of lpsExtBuf and lpsLocBuf; the other three buffers of the table take their size
// from Sbuffsize.
constexpr size_t kCapabilityBufferSize = 2061;

// The function pointers in State::api lead into these libraries, so the Library objects are held
// here and not as locals of attach, which returns long before the pointers are called.
struct Bound {
  plat::Library steps, codec, jpeg;
};
Bound& bound() {
  static Bound b;
  return b;
}

// Sets JobActive around a call into ScanSteps.
template <class F>
int active(mfp::ScanTable& t, F&& call) {
  // The flag goes back to 0 whatever the call answers. A caller whose job goes on has to set it
  // again, as ptlReqPgScan does after the page set-up.
  t.sys.port.JobActive = 1;
  const int r = call();
  t.sys.port.JobActive = 0;
  return r;
}

// Takes a table on which some allocations failed, since free ignores null. The pointers are
// cleared so that a second call frees nothing twice.
void freeBuffers(mfp::ScanTable& t) {
  mfp::MfpPortBlock& p = t.sys.port;
  std::free(p.lpsSendBuf);
  std::free(p.lpsRecvBuf);
  std::free(p.lpsExtBuf);
  std::free(p.lpsLocBuf);
  std::free(t.lpPageSetup);
  p.lpsSendBuf = p.lpsRecvBuf = p.lpsExtBuf = p.lpsLocBuf = nullptr;
  t.lpPageSetup = nullptr;
}

// Shared by a failed start, the end of the session and the unloading; without a table it does
// nothing. The worker is recorded in the table, so it has to be stopped before the buffers and the
// table go. Clearing s.table last makes the operations refuse until the next start.
void freeTable(State& s) {
  if (s.table == nullptr) return;
  mfp::StopRecordedWorker(*s.table);
  ReleaseWorkAreas(s);
  freeBuffers(*s.table);
  std::free(s.table);
  s.table = nullptr;
}

// A path that does not fit the 4096 bytes makes getcwd fail; the answer is then false and out
// stays as it was.
bool currentFolder(std::string& out) {
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return false;
  out = cwd.data();
  return true;
}

bool readSettings(mfp::ScanTable& t) {
  std::string cwd;
  if (!currentFolder(cwd)) return false;
  // The settings file is looked for in the current folder of the process at the time of the call,
  // so a changed folder means another file.
  const std::string cfg = plat::path::join(cwd, mfp::kPtlCtrlFileName);
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  mfp::MfpPortBlock& port = t.sys.port;
  if (!mfp::ReadPortSettings(port, keys.subkey.c_str(), cfg.c_str())) return false;
  // An unknown port kind stops the start here, before ptlStart uses PortKind as an index into its
  // names.
  if (port.PortKind == mfp::kPortUnknown) return false;
  plat::text::copyToBuffer(t.sys.ProgramDirectory, sizeof t.sys.ProgramDirectory, cwd);
  t.sys.EnableWriteFileError = mfp::SettingDword(keys.subkey, "EnableWriteFileError", 0, cfg);
  t.sys.Platform = mfp::kPlatformNt;
  return true;
}

// Sbuffsize has to be set first, because three of the sizes come from it. On false some buffers
// may exist; nothing is freed here, the caller does that with freeTable.
bool allocateBuffers(mfp::ScanTable& t) {
  mfp::MfpPortBlock& p = t.sys.port;
  p.Sbuffsize = mfp::kInitialSbuffsize;
  p.lpsSendBuf = static_cast<uint8_t*>(std::calloc(p.Sbuffsize, 1));
  p.lpsRecvBuf = static_cast<uint8_t*>(std::calloc(p.Sbuffsize, 1));
  p.lpsExtBuf = static_cast<uint8_t*>(std::calloc(kCapabilityBufferSize, 1));
  p.lpsLocBuf = static_cast<uint8_t*>(std::calloc(kCapabilityBufferSize, 1));
  t.lpPageSetup = static_cast<uint8_t*>(std::calloc(p.Sbuffsize, 1));
  return p.lpsSendBuf && p.lpsRecvBuf && p.lpsExtBuf && p.lpsLocBuf && t.lpPageSetup;
}

// Frees the table of a start that failed, keeping its status.  A sequence
// can fail with no error of the device recorded (an object timeout whose
// worker got a good answer late, a worker or event that could not be
// made): the start still failed, so it never reads as "no error".
int failStart(State& s, int status) {
  // The status comes in by value because DevStatusOfTable needs the table that is freed here.
  freeTable(s);
  s.startFailure = status == 0 ? -7 : status;
  return -1;
}

// On success s.table is set and the answer is 0. A start that fails leaves no table behind, while
// a second start during a session answers -1 and leaves that session alone.
int ptlStart(State& s) {
  if (s.table != nullptr) return -1;
  // Stands for the failures before the device is reached; PtlCtlGetDevStatus hands it out while
  // there is no table. From Init on, failStart puts the device's own status in its place.
  s.startFailure = -7;
  // Testing one pointer is enough: attach empties the whole api when a required function is
  // absent.
  if (s.api.Init == nullptr) return -1;
  auto* t = static_cast<mfp::ScanTable*>(std::calloc(1, sizeof(mfp::ScanTable)));
  if (t == nullptr) return -1;
  // Set before the table is filled, so that freeTable can clear up a half-built one and Trace,
  // which needs the table's port, can write.
  s.table = t;
  if (!allocateBuffers(*t) || !readSettings(*t)) {
    freeTable(s);
    return -1;
  }
  static const char* const kKinds[] = {"LPT", "COM", "USB"};
  Trace("ポート種別 " + std::string(kKinds[t->sys.port.PortKind]) +
        " EnableWriteFileError=" + std::to_string(t->sys.EnableWriteFileError) +
        " Platform=" + std::to_string(t->sys.Platform));
  Trace("***** PtlCtlStart 開始 *****");
  t->sys.port.JobActive = 1;
  if (s.api.Init(0, t) < 0) {
    t->sys.port.JobActive = 0;
    return failStart(s, DevStatusOfTable(*t));
  }
  if (s.api.ScanCapaReq(0, t) < 0) {
    t->sys.port.JobActive = 0;
    // Taken before the end of the session, whose own answer would replace it.
    const int status = DevStatusOfTable(*t);
    s.api.Exit(0, t);
    return failStart(s, status);
  }
  t->sys.port.JobActive = 0;
  Trace("***** PtlCtlStart 終了 *****");
  return 0;
}

int ptlEnd(State& s) {
  // After an end, with or without a session, the status reads -7 again and not the failure of some
  // earlier start.
  s.startFailure = -7;
  if (s.table == nullptr) return -1;
  const int r = s.api.Exit(0, s.table);
  // The table goes even when Exit fails: the caller gets -1, but the session is over and a new
  // start is possible.
  freeTable(s);
  return r != 0 ? -1 : 0;
}

size_t capabilityCopySize(const mfp::ScanTable& t) {
  return std::max<size_t>(t.sys.port.Sbuffsize, kCapabilityBufferSize);
}

// Calls none of the Seq steps: BuildDevCap works on the capability buffers of the table, so a
// successful start has to come first.
int ptlGetDevCap(State& s, PtlDevCap* cap) {
  if (s.table == nullptr || cap == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  std::memset(cap, 0, sizeof *cap);
  t.sys.port.JobActive = 1;
  uint16_t item81[2] = {};
  if (BuildDevCap(t.sys.port.lpsExtBuf, capabilityCopySize(t), t.sys.port.lpsLocBuf, kCapabilityBufferSize, *cap,
                  item81) != 0) {
    Trace("PtlCtlGetDevCap: 画像種別が多すぎます。");
    return -1;
  }
  // item81 is collected in a local pair and reaches the table after BuildDevCap has succeeded, so
  // a failed call leaves the earlier values in place.
  t.ExtCapaItem81[0] = item81[0];
  t.ExtCapaItem81[1] = item81[1];
  Trace("PtlCtlGetDevCap: TypeCnt=" + std::to_string(cap->TypeCnt) +
        " ResCnt=" + std::to_string(cap->TypeCap[0].InchResList.Cnt));
  t.sys.port.JobActive = 0;
  return 0;
}

// Opens a job. On success JobActive stays set for the page requests that follow; on -1 or -2 from
// ScanParaSet it is cleared, so that the caller may try again with other parameters.
int ptlSetScanPara(State& s, PtlScanPara* para) {
  if (s.table == nullptr || para == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  if (t.sys.port.JobActive) {
    Trace("PtlCtlSetScanPara: 他のジョブが実行中です。");
    return -1;
  }
  auto* job = static_cast<mfp::ScanJobBlock*>(std::calloc(1, sizeof(mfp::ScanJobBlock)));
  if (job == nullptr) return -1;
  BuildScanJobBlock(*para, t.sys.port.lpsExtBuf, capabilityCopySize(t), *job);
  t.ScanAreaWidth = para->Area.Width;
  t.ScanAreaLength = para->Area.Length;
  // The number wraps at 16 bits, 65535 being followed by 0. ptlCancel passes this same number to
  // name the job it ends.
  t.sys.port.JobNumber = static_cast<uint16_t>(t.sys.port.JobNumber + 1);
  t.sys.port.JobActive = 1;
  const int r = s.api.ScanParaSet(0, &t, job);
  int result = 0;
  // After -2 the job's status is asked for, so that ErrorCode holds the reason before the caller
  // reads it.
  if (r == -2) {
    s.api.JobStatus(0, &t);
    t.sys.port.JobActive = 0;
    Trace("ErrorCode " + std::to_string(t.sys.port.ErrorCode));
    result = -1;
  } else if (r == -1) {
    // A job that could not be started holds nothing on the device.
    t.sys.port.JobActive = 0;
    result = -1;
  }
  t.ScanSize = 0;
  // With ScanType 2 these two flags steer ptlReqPgScan: first it watches the worker, then it calls
  // RecvProc once before the first page set-up.
  t.MonitorPhase = 1;
  t.FirstPage = 1;
  // The job block lives no longer than this call, so the table's pointer is cleared before the
  // block is freed.
  t.lpScanJob = nullptr;
  std::free(job);
  return result;
}

// Answers 1 for a page ready to read, 0 for "ask again" and -1 for a failure. With ScanType 2 a
// job takes several calls: 0 while the worker's state is 2, 0 once more when it has reached state
// 0 and the job has no error, then 1 from the call that does RecvProc and the page set-up. Other
// scan types go to the page set-up at once.
int ptlReqPgScan(State& s, PtlPageInfo* info) {
  if (s.table == nullptr || info == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  mfp::PageSetupInfo page{};
  if (t.ScanType == 2 && t.MonitorPhase) {
    const int32_t jobState = mfp::jobStateOf(t).load();
    if (jobState == 2) return 0;
    // Reached when the state is no longer 2, so that a poll during the work returns at once and
    // does not wait in the join.
    mfp::JoinRecordedWorker(t);
    if (jobState == 0) {
      const int r = active(t, [&] { return s.api.JobStatus(0, &t); });
      // The watching ends whatever JobStatus answered; the next call goes on to RecvProc.
      t.MonitorPhase = 0;
      t.FirstPage = 1;
      return r != 0 || t.sys.port.ErrorCode != 0 ? -1 : 0;
    }
    if (jobState == -2) active(t, [&] { return s.api.JobStatus(0, &t); });
    return -1;
  }
  if (t.ScanType == 2 && t.FirstPage) {
    const int r = active(t, [&] { return s.api.RecvProc(0, &t); });
    if (r == -2) active(t, [&] { return s.api.JobStatus(0, &t); });
    if (r != 0) return -1;
    // Cleared after success alone, so a call that failed in RecvProc repeats it the next time, and
    // later pages of the job skip it.
    t.FirstPage = 0;
  }
  int result = 1;
  const int r = active(t, [&] { return s.api.PageSetupRequest(0, &t, &page); });
  if (r != 0) {
    if (r == -2) active(t, [&] { return s.api.JobStatus(0, &t); });
    result = -1;
  }
  // The job goes on: JobActive stays set from the scan parameters.
  t.sys.port.JobActive = 1;
  info->Unit = page.Unit ? 1 : 0;
  info->XDpi = page.XDpi;
  info->YDpi = page.YDpi;
  info->XDpm = page.XDpm;
  info->YDpm = page.YDpm;
  info->Width = page.Width;
  info->Length = page.Length;
  info->Turn = page.Rotation;
  // PreparePage reads the page description from lpPageSetup and resets the position in the page,
  // so it runs after a successful set-up request and before the first GetScanData of the page.
  if (result == 1) PreparePage(s);
  return result;
}

// The answer depends on Cancel alone; the ErrorCode that JobStatus brings is just traced.
// JobActive ends at 0 in either case, which lets ptlSetScanPara take a new job.
int ptlCancel(State& s) {
  if (s.table == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  t.sys.port.JobActive = 1;
  const int r = s.api.Cancel(0, &t, t.sys.port.JobNumber);
  s.api.JobStatus(0, &t);
  Trace("ErrorCode " + std::to_string(t.sys.port.ErrorCode));
  t.sys.port.JobActive = 0;
  return r != 0 ? -1 : 0;
}

// The answer tells whether LocalCopyCall went through; how the copy fares is asked with
// ptlCopyStatus. The caller's value is read, not changed.
int ptlRmtCopy(State& s, int32_t* value) {
  if (s.table == nullptr || value == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  t.RemoteCopyValue = *value;
  t.ScanType = 0;
  const int r = active(t, [&] { return s.api.LocalCopyCall(0, &t); });
  return r != 0 ? -1 : 0;
}

// Answers 0 while the worker's state is 2, 1 when the copy ended without an error and -1
// otherwise. Here 0 means "still running" alone, unlike in ptlReqPgScan, where it also marks the
// end of the watching.
int ptlCopyStatus(State& s) {
  if (s.table == nullptr) return -1;
  mfp::ScanTable& t = *s.table;
  const int32_t jobState = mfp::jobStateOf(t).load();
  if (jobState == 2) return 0;
  mfp::JoinRecordedWorker(t);
  if (jobState == 0) {
    const int r = active(t, [&] { return s.api.JobStatus(0, &t); });
    return r == 0 && t.sys.port.ErrorCode == 0 ? 1 : -1;
  }
  if (jobState == -2) active(t, [&] { return s.api.JobStatus(0, &t); });
  return -1;
}

// The function type is taken from the field of SeqApi that is passed in, so name and field have to
// match at the call. The field is written even when the lookup finds nothing.
template <class F>
bool bindFunction(const plat::Library& lib, const char* name, F& into) {
  into = lib.function<F>(name);
  return into != nullptr;
}

// Answers 1 when the scan steps and the codec are bound, else 0. The libraries come from the
// folder named in the settings, not from the current folder, which just holds the settings file.
int attach() {
  State& s = state();
  std::string cwd;
  if (!currentFolder(cwd)) return 0;
  const std::string cfg = plat::path::join(cwd, mfp::kPtlCtrlFileName);
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  char directory[260] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", directory, sizeof directory, "") ||
      directory[0] == '\0')
    return 0;
  const char* oldPath = std::getenv("PATH");
  std::string path = oldPath ? oldPath : "";
  // Appended, so the folders already in PATH keep their precedence: "/usr/bin" and "/opt/scan"
  // give "/usr/bin:/opt/scan/". The change holds for the whole process.
  path += ':';
  path += directory;
  path += '/';
  ::setenv("PATH", path.c_str(), 1);
  char unused[260];
  mfp::ReadSettingString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Lpt DLL Name", unused, sizeof unused, "", cfg);
  mfp::ReadSettingString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "USB DLL Name", unused, sizeof unused, "", cfg);

  Bound& b = bound();
  b.steps = plat::Library::load(plat::path::join(directory, "ScanSteps.dll"));
  if (!b.steps) return 0;
  SeqApi& api = s.api;
  // All or nothing: the chain stops at the first name not found, and the api is then emptied so
  // that ptlStart refuses.
  if (!bindFunction(b.steps, "SeqInit", api.Init) || !bindFunction(b.steps, "SeqScanCapaReq", api.ScanCapaReq) ||
      !bindFunction(b.steps, "SeqExit", api.Exit) || !bindFunction(b.steps, "SeqCancel", api.Cancel) ||
      !bindFunction(b.steps, "SeqScanParaSet", api.ScanParaSet) ||
      !bindFunction(b.steps, "SeqRecvProc", api.RecvProc) ||
      !bindFunction(b.steps, "SeqPageSetupRequest", api.PageSetupRequest) ||
      !bindFunction(b.steps, "SeqPageTransferRequest", api.PageTransferRequest) ||
      !bindFunction(b.steps, "SeqLocalCopyCall", api.LocalCopyCall) ||
      !bindFunction(b.steps, "SeqJobStatus", api.JobStatus) || !bindFunction(b.steps, "SeqEraseFile", api.EraseFile)) {
    api = SeqApi{};
    return 0;
  }
  b.codec = plat::Library::load(plat::path::join(directory, "Pack32C.dll"));
  // DECOMPRESS is required even if a caller wants raw or JPEG pages alone.
  if (!b.codec || !bindFunction(b.codec, "DECOMPRESS", api.Decompress)) {
    api = SeqApi{};
    return 0;
  }
  // Optional: without it the binding still succeeds, and setUpWorkAreas refuses JPEG pages. The
  // three pointers are cleared together so that no partial set remains.
  b.jpeg = plat::Library::load(plat::path::join(directory, "PackJpg.dll"));
  if (b.jpeg && !(bindFunction(b.jpeg, "JpegDecodeOpen", api.JpegOpen) &&
                  bindFunction(b.jpeg, "JpegDecodeLines", api.JpegLines) &&
                  bindFunction(b.jpeg, "JpegDecodeClose", api.JpegClose))) {
    api.JpegOpen = nullptr;
    api.JpegLines = nullptr;
    api.JpegClose = nullptr;
  }
  return 1;
}

// Unloading: the table and the worker that may still run go first.
struct Unload {
  ~Unload() { freeTable(state()); }
} unloadGuard;

}  // namespace

// One state for the whole process, built at the first call. The decoder callbacks rely on it, as
// they are handed no State.
State& state() {
  static State s;
  return s;
}

// Without a table there is no port to log to and the text is dropped, so attach leaves no trace.
void Trace(const std::string& text) {
  const State& s = state();
  if (s.table != nullptr) mfp::WriteProtocolLog(&s.table->sys.port, 0, text.c_str(), 0);
}

}  // namespace scanproto

namespace sp = scanproto;

// The value given to guardedEntry is the operation's own failure answer: 0 here, where 1 is
// success, -1 for the operations below and -7 for the status.
NV_ENTRY int NvLibraryAttach() { return plat::guardedEntry(0, [] { return sp::attach(); }); }

NV_ENTRY int PtlCtlStart() { return plat::guardedEntry(-1, [] { return sp::ptlStart(sp::state()); }); }
NV_ENTRY int PtlCtlEnd() { return plat::guardedEntry(-1, [] { return sp::ptlEnd(sp::state()); }); }
NV_ENTRY int PtlCtlGetDevCap(PtlDevCap* cap) {
  return plat::guardedEntry(-1, [&] { return sp::ptlGetDevCap(sp::state(), cap); });
}
NV_ENTRY int PtlCtlSetScanPara(PtlScanPara* para) {
  return plat::guardedEntry(-1, [&] { return sp::ptlSetScanPara(sp::state(), para); });
}
NV_ENTRY int PtlCtlReqPgScan(PtlPageInfo* page) {
  return plat::guardedEntry(-1, [&] { return sp::ptlReqPgScan(sp::state(), page); });
}
NV_ENTRY int PtlCtlGetScanData(PtlScanPara* para, PtlScanData* data) {
  return plat::guardedEntry(-1, [&] {
    // GetScanData takes references, so null pointers have to be turned away here.
    if (para == nullptr || data == nullptr) return -1;
    return sp::GetScanData(sp::state(), *para, *data);
  });
}
NV_ENTRY int PtlCtlReqCancelJob() { return plat::guardedEntry(-1, [] { return sp::ptlCancel(sp::state()); }); }
NV_ENTRY int PtlCtlGetDevStatus() {
  return plat::guardedEntry(-7, [] {
    const sp::State& s = sp::state();
    // Without a session the answer is the reason kept from the last start, which is how a caller
    // learns why PtlCtlStart gave -1.
    if (s.table == nullptr) return s.startFailure;
    sp::Trace("ErrorCode " + std::to_string(s.table->sys.port.ErrorCode));
    return sp::DevStatusOfTable(*s.table);
  });
}
NV_ENTRY int PtlCtlReqRmtCopy(int32_t* value) {
  return plat::guardedEntry(-1, [&] { return sp::ptlRmtCopy(sp::state(), value); });
}
NV_ENTRY int PtlCtlGetCopyStatus() { return plat::guardedEntry(-1, [] { return sp::ptlCopyStatus(sp::state()); }); }
