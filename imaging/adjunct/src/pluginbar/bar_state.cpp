// The plug-in bar's start and end, its send folder, the running-bar list
// and the setup dialog guard.
#include <adjunct/pluginbar/bar_state.h>

#include <plat/folders.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <QGuiApplication>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <system_error>

#include "config_reader.h"
#include "pluginbar/bar_exports.h"
#include "state.h"

namespace adjunct::pluginbar {

namespace {

namespace reg = plat::registry;
namespace msg = plat::message;

constexpr const char* kPluginSection = "Plug-in window";
constexpr const char* kSendFolderValue = "Send file create directory";
constexpr size_t kSendFolderLimit = 300;
// Every process of the suite root takes this mutex around the guard's
// check and write, so two setup dialogs never both find the guard free.
constexpr const char* kSetupGuardMutex = "Adjunct plug-in setup dialog guard";

// Settings of the plug-in window are read here by key from one section; `def` is handed to the
// reader as the value for a key that the configuration lacks.
std::string barCfgText(const std::string& path, const char* key, const char* def) {
  std::string v;
  CommSubReadCfgValue(kPluginSection, key, def, v, path.c_str());
  return v;
}

// Only a value that `atoi` reads as exactly 1 switches the setting on; "2", "yes" and "true" all
// count as off.
bool barCfgSwitch(const std::string& path, const char* key, const char* def) {
  return std::atoi(barCfgText(path, key, def).c_str()) == 1;
}

// Folders are joined to file names by plain appending, so a separator is added in the path's own
// style; either separator at the end is accepted as it is.
std::string withEndSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
    folder += plat::path::isWindowsPath(folder) ? '\\' : '/';
  }
  return folder;
}

// The suite's temporary folder, where the suite's other temporary files go.
std::string temporaryFolder() { return withEndSeparator(plat::folders::tempFolder()); }

// Resolves the link of the running process to its program file; when the link can't be read the
// result is an empty string and no exception is thrown.
std::string hostProgramFile() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// The folder part of the configuration path, up to its last separator.
std::string configFolder(const std::string& configPath) {
  // Both separator styles are searched. "/opt/a/bar.ini" has its last one at index 6, so the first
  // seven characters, "/opt/a/", are kept; a bare file name falls back to the current folder.
  size_t cut = configPath.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) {
    std::error_code ec;
    return withEndSeparator(std::filesystem::current_path(ec).string());
  }
  return configPath.substr(0, cut + 1);
}

// File system calls need the native form, while `sendFolder` itself keeps the Windows form when it
// was given in one.
std::string nativeFolder(const std::string& folder) {
  return plat::path::isWindowsPath(folder) ? plat::path::fromWindows(folder) : folder;
}

// The comparison is exact: any other root text selects the local machine hive. The result covers
// the application list, the running bars and the setup guard, not the send folder, which stays in
// the local machine hive.
reg::Hive listHive(const CommSubState& st) {
  return st.registryRoot == "HKEY_CURRENT_USER" ? reg::Hive::CurrentUser : reg::Hive::LocalMachine;
}

}  // namespace

// One instance serves the whole process. It is made at the first call and later reset by
// assignment, so references to it stay valid across PluginWndInit and PluginWndExit.
BarState& barState() {
  static BarState bar;
  return bar;
}

PluginWndSettings readPluginWndSettings(const std::string& path) {
  PluginWndSettings s;
  s.printerDriver = barCfgSwitch(path, "PlugInPrinterDriver", "1");
  // The two fax buttons depend on the printer driver switch: when it is off, their keys are not
  // even read and both stay off.
  s.pcFaxPrinterButton = s.printerDriver && barCfgSwitch(path, "DeDidPrinterBtn", "0");
  s.faxGatewayButton = s.printerDriver && barCfgSwitch(path, "FaxGatewayBtn", "0");
  s.createTransFolder = barCfgSwitch(path, "CreateTransFolder", "");
  // The cast keeps the low eight bits of the number, so 258 would be stored as 2.
  s.noiseEliminationValue = uint8_t(std::atoi(barCfgText(path, "NoiseEliminationValue", "1").c_str()));
  s.transChkCaption = barCfgText(path, "TransChkCaption", "Send");
  s.transChkMessage1 = barCfgText(path, "TransChkMessage1", "It may open over");
  s.transChkMessage2 = barCfgText(path, "TransChkMessage2", "windows.");
  s.transChkMessage3 = barCfgText(path, "TransChkMessage3", "May I send?");
  s.transFileSaveMessage = barCfgSwitch(path, "TransFileSaveMessage", "0");
  // These four texts are looked up only when the message is switched on; otherwise they keep the
  // values of a fresh PluginWndSettings.
  if (s.transFileSaveMessage) {
    s.transFileSaveCaption = barCfgText(path, "TransFileSaveCaption", "Send");
    s.transFileSaveMessage1 = barCfgText(path, "TransFileSaveMessage1", "The file(s) was saved at");
    s.transFileSaveMessage2 = barCfgText(path, "TransFileSaveMessage2", ".");
    s.transFileSaveMessage3 = barCfgText(path, "TransFileSaveMessage3", "If you finish using it, please delete.");
  }
  return s;
}

void chooseSendFolder(BarState& bar, const std::string& configPath, const std::string& componentKey) {
  // Files go to the temporary folder unless the library keeps its own; a
  // missing component key must not leave the folder empty, which would put
  // transfer files into whatever the current folder is.
  bar.sendFolder = temporaryFolder();
  bar.createSendFolder = false;
  reg::Key key;
  // Without the component key the temporary folder stands, even when `createTransFolder` is set.
  if (reg::Key::open(reg::Hive::LocalMachine, componentKey, key) != reg::Result::Ok) return;
  std::string stored;
  // A stored folder wins over the configuration switch. It must be non-empty and at most 299
  // characters long; a longer one is passed over and the switch decides instead.
  if (key.queryString(kSendFolderValue, stored) == reg::Result::Ok && !stored.empty() &&
      stored.size() < kSendFolderLimit) {
    bar.sendFolder = withEndSeparator(stored);
    bar.createSendFolder = true;
  } else if (bar.settings.createTransFolder) {
    bar.sendFolder = withEndSeparator(configFolder(configPath) + "Send");
    bar.createSendFolder = true;
  }
  // A chosen folder has to exist before it is used. If it can't be made, or the path turns out not
  // to be a folder, the choice falls back to the temporary folder and the flag is cleared, which
  // also keeps saveSendFolder from storing it.
  if (bar.createSendFolder) {
    std::error_code ec;
    std::filesystem::create_directories(nativeFolder(bar.sendFolder), ec);
    if (ec || !std::filesystem::is_directory(nativeFolder(bar.sendFolder), ec)) {
      bar.createSendFolder = false;
      bar.sendFolder = temporaryFolder();
    }
  }
}

void saveSendFolder(const BarState& bar, const std::string& componentKey) {
  // The flag is set only for a folder that chooseSendFolder accepted, so the temporary folder is
  // not written to the registry as if it were a lasting choice.
  if (!bar.createSendFolder) return;
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, componentKey, key) != reg::Result::Ok) return;
  key.setString(kSendFolderValue, bar.sendFolder);
}

// Returns 0 for an unknown format, a null buffer or a zero size, leaving the buffer untouched. The
// catalogue is the copy PluginWndInit took, so that call has to come first.
int32_t GetTransferFormatExtension(uint8_t format, char* buffer, uint32_t size) {
  const CatalogueFormat* f = barState().catalogue.find(format);
  if (!f || !buffer || size == 0) return 0;
  std::memcpy(buffer, f->extension.data(), std::min<size_t>(size - 1, f->extension.size()));
  return 1;
}

// Builds the bar's state from nothing, in an order that matters: settings come before the send
// folder that depends on them, and `place` is filled before the application list is loaded from it
// and saved back.
int32_t PluginWndInit() {
  CommSubState& st = commSubState();
  BarState& bar = barState();
  // The setup dialog runner is installed from outside this function, so it is carried over the
  // reset; a plain reset would lose it.
  auto runner = std::move(bar.runSetupDialog);
  bar = BarState{};
  bar.runSetupDialog = std::move(runner);
  std::string componentKey = "SOFTWARE\\" + st.manufacturer + "\\" + st.group + "\\" + st.name;
  bar.settings = readPluginWndSettings(st.configPath);
  chooseSendFolder(bar, st.configPath, componentKey);
  bar.place.hive = listHive(st);
  bar.place.key = componentKey;
  bar.place.hostProgram = hostProgramFile();
  bar.place.printerDriver = bar.settings.printerDriver;
  // Icons only where there is a window system to show them.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    loadStartIcons(bar.icons);
    // The callback is set before the list is loaded, so the load can give its records icons. It
    // captures nothing and looks up both states when it runs. Without a GUI application it stays
    // as the fresh BarState has it.
    bar.place.giveIcons = [](PluginApplication& rec, const PluginApplication& previous) {
      giveRecordIcons(rec, previous, barState().icons, commSubState().mapiSendDocuments != nullptr);
    };
  }
  bar.table.count = LoadPluginApplicationList(bar.place, kPluginCapacity, bar.table);
  saveSendFolder(bar, componentKey);
  SavePluginApplicationList(bar.place, bar.table);
  // The library's start has read the lists and made the catalogue.
  bar.lists = st.transferLists;
  bar.catalogue = st.catalogue;
  // The printers are listed when a dialog first needs them (listedPrinters):
  // listing them loads the printing system, which the first page of the
  // program that starts the bar need not wait for.
  bar.kindDefaults = readPluginKindDefaults(st.configPath);
  return 1;
}

// The first call builds the list and later calls return the same one, so a dialog that needs
// printers must come through here rather than read `bar.printers` directly.
const PrinterList& listedPrinters(BarState& bar) {
  if (!bar.printersListed) {
    BuildPrinterList(bar.printers);
    bar.printersListed = true;
  }
  return bar.printers;
}

int32_t PluginWndExit() {
  // The window is dealt with before anything is freed, so that step still finds the table and the
  // icons whole.
  PluginWndDestroy();
  BarState& bar = barState();
  FreePrinterList(bar.printers);
  for (uint32_t i = 0; i < bar.table.count; ++i) freeRecordIcons(bar.table.apps[i]);
  freeLibraryIcons(bar.icons);
  auto runner = std::move(bar.runSetupDialog);
  // The reset drops the icon handles just freed, so nothing can reach them through the state; the
  // dialog runner survives, as it does at the start.
  bar = BarState{};
  bar.runSetupDialog = std::move(runner);
  return 1;
}

// `bar.barWnd` and `bar.baseMsg` must already be set, because they are what other processes read
// to reach this bar. `ownSlot` and `running` change only once the key could be created.
void RegisterRunningPluginBar(BarState& bar) {
  reg::Key key;
  uint32_t count = 0;
  if (reg::Key::open(bar.place.hive, bar.place.key, key) == reg::Result::Ok) {
    if (key.queryDword(running::kCount, count) != reg::Result::Ok) count = 0;
  }
  uint32_t slot = 0;
  // The search stops at the first slot without a handle. With bars in slots 0 and 2 and a count of
  // 2, slot 1 is taken and the count becomes 3; if slots 0 and 1 are both in use, the loop ends at
  // slot 2.
  for (uint32_t v = 0; slot < count; ++slot) {
    if (key.queryDword(indexedValueName(running::kHandle, slot), v) != reg::Result::Ok) break;
  }
  if (reg::Key::create(bar.place.hive, bar.place.key, key) != reg::Result::Ok) return;
  // One commit for the three values.
  key.setValues({{running::kCount, reg::dwordValue(count + 1)},
                 {indexedValueName(running::kHandle, slot), reg::dwordValue(bar.barWnd)},
                 {indexedValueName(running::kMessage, slot), reg::dwordValue(bar.baseMsg)}});
  bar.ownSlot = slot;
  bar.running = true;
}

// The other bars keep their slots: moving them down would break the `ownSlot` each process
// remembers. The gap is reused by the next registration.
void UnregisterRunningPluginBar(const PluginListPlace& place, uint32_t slot) {
  reg::Key key;
  if (reg::Key::create(place.hive, place.key, key) != reg::Result::Ok) return;
  uint32_t count = 0;
  if (key.queryDword(running::kCount, count) != reg::Result::Ok) count = 0;
  // A count of 0 or 1 means no bar is left, so the value is removed instead of being stored as 0.
  if (count < 2) key.deleteValue(running::kCount);
  else key.setDword(running::kCount, count - 1);
  key.deleteValue(indexedValueName(running::kHandle, slot));
  key.deleteValue(indexedValueName(running::kMessage, slot));
}

// Returns 1 whether or not any bar was reached. `skip` names a window that gets no message; 0
// skips none, since empty handles are passed over earlier.
int32_t NotifyPluginBarsOfListChange(HWND skip) {
  BarState& bar = barState();
  reg::Key key;
  if (reg::Key::open(bar.place.hive, bar.place.key, key) != reg::Result::Ok) return 1;
  uint32_t count = 0;
  if (key.queryDword(running::kCount, count) != reg::Result::Ok || count == 0) return 1;
  // Slots need not be contiguous, so the walk reads the values present; it
  // stops after the last slot there is, even when the count says more.
  std::vector<reg::ValueInfo> values;
  key.values(values);
  uint32_t lastSlot = 0;
  // The trailing space keeps the bare value name from matching. The comparison ignores case
  // because registry value names do.
  const std::string prefix = std::string(running::kHandle) + " ";
  for (const auto& v : values) {
    if (v.name.size() > prefix.size() && strncasecmp(v.name.c_str(), prefix.c_str(), prefix.size()) == 0) {
      lastSlot = std::max<uint32_t>(lastSlot, uint32_t(std::strtoul(v.name.c_str() + prefix.size(), nullptr, 10)));
    }
  }
  uint32_t met = 0;
  // With a count of 2 and handles in slots 0 and 5, the walk passes over 1 to 4 and ends after 5.
  // Should the count claim 3, `lastSlot` still ends it there.
  for (uint32_t slot = 0; met < count && slot <= lastSlot; ++slot) {
    uint32_t handle = 0;
    if (key.queryDword(indexedValueName(running::kHandle, slot), handle) != reg::Result::Ok || handle == 0) {
      continue;
    }
    // A skipped or stale bar is counted too, because it is part of the count read before the walk;
    // otherwise the loop would search on for bars already seen.
    ++met;
    if (handle == skip) continue;
    uint32_t base = 0;
    if (key.queryDword(indexedValueName(running::kMessage, slot), base) != reg::Result::Ok || base == 0) continue;
    // Handles and base messages come from a shared store: only a live bar
    // window is posted to; anything else is a stale slot.
    if (!msg::isWindow(handle) || msg::windowClassName(handle) != kPluginWindowClass) {
      UnregisterRunningPluginBar(bar.place, slot);
    } else if (bar.barWnd != 0 && handle == bar.barWnd) {
      // This process has the changed table in memory and needs only new button places. Bars
      // elsewhere hold an older table, so they are told to read the list again first.
      msg::postMessage(handle, base + kNotifyRelayout, 0, 0);
    } else {
      msg::postMessage(handle, base + kNotifyReload, 0, 0);
    }
  }
  return 1;
}

void reloadPluginTable(BarState& bar) {
  uint32_t before = bar.table.count;
  bar.table.count = LoadPluginApplicationList(bar.place, kPluginCapacity, bar.table);
  // When the list shrinks from 5 records to 3, slots 3 and 4 still hold old records; their icons
  // are freed and the slots cleared so that neither is used again.
  for (uint32_t i = bar.table.count; i < before && i < kPluginCapacity; ++i) {
    freeRecordIcons(bar.table.apps[i]);
    bar.table.apps[i] = PluginApplication{};
  }
}

bool saveListAndNotify() {
  BarState& bar = barState();
  bool saved = SavePluginApplicationList(bar.place, bar.table);
  // The bars are told even when saving failed, since this process's own bar must still show the
  // table in memory; the return value reports the save alone.
  NotifyPluginBarsOfListChange(0);
  return saved;
}

// True means the caller now holds the guard and must end it with releaseSetupGuard. Failure to get
// the mutex in the allotted wait counts as a refusal.
bool takeSetupGuard(const PluginListPlace& place, HWND owner) {
  plat::ipc::Mutex lock;
  if (plat::ipc::Mutex::create(kSetupGuardMutex, false, lock) != plat::ipc::Result::Ok) return false;
  if (!plat::ipc::wait(lock, 10000).signalled()) return false;
  bool allowed = true;
  reg::Key key;
  if (reg::Key::open(place.hive, place.key, key) == reg::Result::Ok) {
    uint32_t running = 0, holder = 0;
    if (key.queryDword(guard::kExecution, running) == reg::Result::Ok && running != 0) allowed = false;
    // A guard is taken over only when it names an owner whose window no longer exists. With no
    // owner recorded there is nothing to test, so it stays taken.
    if (!allowed && key.queryDword(guard::kOwner, holder) == reg::Result::Ok && holder != 0 && !msg::isWindow(holder)) {
      allowed = true;  // the dialog's process ended without clearing the guard
    }
  }
  if (allowed) {
    if (reg::Key::create(place.hive, place.key, key) != reg::Result::Ok ||
        key.setDword(guard::kExecution, 1) != reg::Result::Ok) {
      allowed = false;
    } else if (key.setDword(guard::kOwner, owner) != reg::Result::Ok) {
      // A guard left without an owner could never be recognised as stale and would block later
      // dialogs, so the first write is undone when the second fails.
      key.deleteValue(guard::kExecution);
      allowed = false;
    }
  }
  lock.release();
  return allowed;
}

// Nothing here checks who holds the guard, so it is for the caller whose takeSetupGuard returned
// true.
void releaseSetupGuard(const PluginListPlace& place) {
  reg::Key key;
  if (reg::Key::create(place.hive, place.key, key) != reg::Result::Ok) return;
  key.deleteValue(guard::kExecution);
  key.deleteValue(guard::kOwner);
}

}  // namespace adjunct::pluginbar
