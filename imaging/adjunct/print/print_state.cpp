// The print job state: start and end of the print routine, the stored
// settings, the default printer and the release of pages.
#include <plat/registry.h>
#include <plat/spool.h>

#include "../src/config_reader.h"
#include "../src/debug_log.h"
#include "../src/memblk_ops.h"
#include "../src/pluginbar/print_status.h"
#include "../src/state.h"
#include "print_state.h"

namespace adjunct::print {

namespace {

using plat::registry::Hive;
using plat::registry::Key;
using plat::registry::Result;

// One row ties a registry value name to a byte field of PrnSetInfo through a pointer to member, so
// reading and writing can share one loop. The highest value is inclusive: a position of 8 is
// accepted, 9 is not.
struct StoredSetting {
  const char* value;
  uint8_t PrnSetInfo::*field;
  uint8_t highest;
};
// Both PrintRtnReadPrintSetup and PrintRtnWritePrintSetup walk this table. Changing a name here
// loses touch with values already stored under the old one.
constexpr StoredSetting kStoredSettings[] = {
    {"Print position", &PrnSetInfo::bPosition, 8},
    {"Print size", &PrnSetInfo::bSize, 1},
    {"N up print", &PrnSetInfo::bNUp, 2},
    {"Annotation print", &PrnSetInfo::bAnnotation, 1},
    {"Tag annotation print", &PrnSetInfo::bTagAnnotation, 1},
    {"Page frame print", &PrnSetInfo::bPageFrame, 1},
    {"Auto rotate print", &PrnSetInfo::bAutoRotate, 1},
    {"Auto paper change print", &PrnSetInfo::bAutoPaperChange, 2},
};

// Only the exact text "1" switches an option on; "01" or "true" count as off.
bool printSwitchOn(const char* key) {
  std::string value;
  CommSubReadCfgValue("Print Routine", key, "0", value, commSubState().configPath.c_str());
  return value == "1";
}

}  // namespace

// The object is built on the first call and lives until the process ends. Its hThread must have
// been joined by then, since destroying a joinable std::thread terminates the process.
PrnJobInfo& prPgPrnInfo() {
  static PrnJobInfo info;
  return info;
}

bool printKeyIsUser() { return commSubState().registryRoot == "HKEY_CURRENT_USER"; }

std::string printKeyPath() {
  const CommSubState& st = commSubState();
  return "SOFTWARE\\" + st.manufacturer + "\\" + st.group + "\\" + st.name;
}

void trace(const std::string& line) { CommSubDebugLog(line.c_str()); }

void setPrintIcon(uint8_t status) {
  PrnJobInfo& p = prPgPrnInfo();
  if (p.bDesignated) pluginbar::PluginWndSetPluginPrintStatus(status, p.dwPluginIndex);
  else pluginbar::PluginWndSetPrintStatus(status);
}

// A designated printer is asked through the spooler on each call, whichever thread calls.
// Otherwise the worker, recognised by its thread id, gets the copy made for the job, and other
// threads get hDevMode, which a dialog may replace.
bool currentDevMode(plat::spool::DevSettings& out) {
  PrnJobInfo& p = prPgPrnInfo();
  if (p.bDesignated) return spooler::documentProperties(p.strPrnName, out) == plat::spool::error::Ok;
  if (p.hThread.joinable() && std::this_thread::get_id() == p.hThread.get_id()) {
    out = p.jobDevMode;
    return true;
  }
  if (!p.hDevMode) return false;
  out = *p.hDevMode;
  return true;
}

void releasePage(II_PGINFO* page) {
  if (!page) return;
  MemBlkFree(&page->Tmb);
  // The whole annotation tree goes with the page, tag items included.
  fioFreeAnnoInfo(&page->Anno, 0);
  // The block goes only after its items, because fioFreeAnnoInfo reaches them through it. The page
  // record goes last, since it contains the three blocks.
  MemBlkFree(&page->Anno);
  MemBlkFree(&page->PgImg);
  iiGlobalFree(page);
}

void collectTable() {
  PrnJobInfo& p = prPgPrnInfo();
  if (!p.pEntries) return;
  // Only the entry with copy number 0 owns its page, so a page shared by further copies is
  // released once. Pages the worker has already released are null here and are skipped by
  // releasePage.
  for (uint32_t i = 0; i < p.dwEntryTotal; ++i)
    if (p.pEntries[i].wCopyNo == 0) releasePage(p.pEntries[i].pPgInfo);
  iiGlobalFree(p.pEntries);
  p.pEntries = nullptr;
}

int32_t PrintRtnReadPrintSetup() {
  Key key;
  const Hive hive = printKeyIsUser() ? Hive::CurrentUser : Hive::LocalMachine;
  if (Key::open(hive, printKeyPath(), key) != Result::Ok) return 0;
  PrnSetInfo& saved = prPgPrnInfo().SavedSet;
  for (const StoredSetting& s : kStoredSettings) {
    uint32_t v = 0;
    if (key.queryDword(s.value, v) != Result::Ok) continue;
    // Only the low byte of the stored number counts: 0x0102 is read as 2. A missing value or one
    // above the highest leaves the field as it was.
    const uint8_t low = uint8_t(v & 0xFF);
    if (low <= s.highest) saved.*s.field = low;
  }
  return 1;
}

int32_t PrintRtnWritePrintSetup() {
  Key key;
  const Hive hive = printKeyIsUser() ? Hive::CurrentUser : Hive::LocalMachine;
  if (Key::create(hive, printKeyPath(), key) != Result::Ok) return 0;
  const PrnSetInfo& saved = prPgPrnInfo().SavedSet;
  for (const StoredSetting& s : kStoredSettings) key.setDword(s.value, saved.*s.field);
  return 1;
}

int32_t PrintRtnGetDefaultPrinter() {
  PrnJobInfo& p = prPgPrnInfo();
  // The answer is kept until PrintRtnInit clears the flag, so a change of default printer in
  // between is not noticed.
  if (p.bDefPrnGot) return 1;
  std::string name;
  if (spooler::getDefaultPrinter(name) != plat::spool::error::Ok) return 0;
  auto mode = std::make_unique<plat::spool::DevSettings>();
  // Nothing is stored before both spooler calls have succeeded, so a failure leaves the earlier
  // state whole and the next call tries again.
  if (spooler::documentProperties(name, *mode) != plat::spool::error::Ok) return 0;
  p.hDevNames = std::make_unique<DevNames>(DevNames{"WINSPOOL", name, ""});
  p.strDevName = name;
  // The orientation must be read before the settings are moved into hDevMode, as mode is null
  // afterwards.
  p.bLandscape = mode->orientation == plat::spool::kLandscape;
  p.hDevMode = std::move(mode);
  p.bDefPrnGot = 1;
  return 1;
}

int32_t PrintRtnGetPrinterDriverName(const std::string& printer, std::string& driver) {
  std::vector<plat::spool::PrinterInfo> printers;
  if (spooler::enumPrinters(plat::spool::kEnumLocal, 2, printers) != plat::spool::error::Ok) return 0;
  // The name must match exactly. Without a match the result is 0 and driver keeps its old content.
  for (const auto& info : printers) {
    if (info.name == printer) {
      driver = "WINSPOOL";
      return 1;
    }
  }
  return 0;
}

int32_t PrintRtnInit() {
  PrnJobInfo& p = prPgPrnInfo();
  // This waits for the worker to end by itself, without asking it to abort. The plain fields below
  // have no lock and may be reset only when no worker uses them.
  if (p.hThread.joinable()) p.hThread.join();
  // The table must go before dwEntryTotal is set to 0, because that count tells collectTable how
  // many entries to visit.
  collectTable();
  p.bDefPrnGot = 0;
  p.JobSet = PrnSetInfo{0, 0, 0, 1, 1, 0, 0, 0};
  p.wCopies = 1;
  p.bCollate = 0;
  p.strDocName.clear();
  p.bDesignated = 0;
  p.hDevMode.reset();
  p.hDevNames.reset();
  p.dwPluginIndex = 0;
  p.strPrnName.clear();
  p.strDrvName.clear();
  p.hPrnDC.reset();
  p.bThreadStatus.store(kThreadIdle);
  p.bRequest.store(kRequestNone);
  p.dwCollateBase = 0;
  p.dwPrnIndex.store(0);
  p.dwDocPgIndex = 0;
  p.dwNumReqPgs.store(0);
  p.dwEntryTotal = 0;
  p.pEntries = nullptr;
  p.strImgFile.clear();
  p.pImgBits = nullptr;
  p.dwImgType = p.dwBitCount = 0;
  p.wPalCount = 0;
  p.dwPrnPgW = p.dwPrnPgH = p.dwXRes = p.dwYRes = p.dwLineBytes = p.dwLines = 0;
  p.bAnnDraw = 0;
  p.bPrnPosition = 0;
  // Settings are cleared before they are read, so values missing from the registry fall back to
  // the defaults of PrnSetInfo.
  p.SavedSet = PrnSetInfo{};
  p.strDevName.clear();
  p.bLandscape = 0;
  p.bFullColorStretch = printSwitchOn("NoFullColorStrachDIBs") ? 0 : 1;
  p.bColorToMono = printSwitchOn("ColorPrintToMonoPrinter") ? 1 : 0;
  // A result of 0 means only that the settings key could not be opened; the state has been reset
  // all the same.
  return PrintRtnReadPrintSetup();
}

int32_t PrintRtnExit() {
  PrnJobInfo& p = prPgPrnInfo();
  // A job still running is aborted, so that its thread ends before the
  // library that holds its code goes.
  if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) {
    p.bRequest.store(kRequestAbort, std::memory_order_release);
  }
  // A worker that has already reported idle is still joinable and must be joined too. Only then
  // may the table and the printer context be freed here.
  if (p.hThread.joinable()) p.hThread.join();
  collectTable();
  p.hPrnDC.reset();
  p.hDevNames.reset();
  p.hDevMode.reset();
  return 1;
}

}  // namespace adjunct::print
