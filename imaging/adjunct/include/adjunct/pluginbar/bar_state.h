#pragma once
// The plug-in bar's process-wide state: the [Plug-in window] settings, the
// send folder, the sending-place table, this process's bar and its slot in
// the registry list of running bars.
#include <plat/message.h>

#include <cstdint>
#include <functional>
#include <string>

#include <adjunct/pluginbar/bar_icons.h>
#include <adjunct/pluginbar/format_catalogue.h>
#include <adjunct/pluginbar/plugin_list.h>

class QWidget;

namespace adjunct::pluginbar {

using plat::message::HWND;

inline constexpr const char* kPluginWindowClass = "Plug-in Window";

struct PluginWndSettings {
  bool printerDriver = true;
  bool pcFaxPrinterButton = false;
  bool faxGatewayButton = false;
  bool createTransFolder = false;
  uint8_t noiseEliminationValue = 1;
  std::string transChkCaption = "Send";
  std::string transChkMessage1 = "It may open over";
  std::string transChkMessage2 = "windows.";
  std::string transChkMessage3 = "May I send?";
  bool transFileSaveMessage = false;
  std::string transFileSaveCaption = "Send";
  std::string transFileSaveMessage1 = "The file(s) was saved at";
  std::string transFileSaveMessage2 = ".";
  std::string transFileSaveMessage3 = "If you finish using it, please delete.";
};

struct BarState {
  bool barCreated = false;
  HWND barWnd = 0;
  HWND ownerWnd = 0;
  QWidget* ownerQt = nullptr;  // the owner's widget when it lives in this process
  uint32_t baseMsg = 0;
  // The bar's slot in the registry's list of running bars, once it is in
  // the list (see bar_registration.h).
  uint32_t ownSlot = 0;
  bool running = false;
  uint8_t dustBoxStatus = 0;
  uint8_t printStatus = 0;
  PluginWndSettings settings;
  std::string sendFolder;
  bool createSendFolder = false;
  PluginListPlace place;
  PluginTable table;
  TransferLists lists;
  TransferFormatCatalogue catalogue;
  std::array<PluginKindDefaults, kKindCount> kindDefaults{};
  // Listed on first use (listedPrinters), as listing them loads the
  // printing system.
  PrinterList printers;
  bool printersListed = false;
  LibraryIcons icons;
  // Runs the setup dialog owned by a window: true when it was shown.
  std::function<bool(HWND owner)> runSetupDialog;
};

BarState& barState();
// The bar's local printers, listed now unless listed already.
const PrinterList& listedPrinters(BarState& bar);

// Reads the [Plug-in window] settings of the configuration file.
PluginWndSettings readPluginWndSettings(const std::string& configPath);
// The send folder from the registry, else the temporary folder or, with
// CreateTransFolder, a Send folder beside the configuration file (made here).
void chooseSendFolder(BarState& bar, const std::string& configPath, const std::string& componentKey);
// Writes "Send file create directory" when the library keeps its own folder.
void saveSendFolder(const BarState& bar, const std::string& componentKey);

// Start and end of the bar's part of the library.
int32_t PluginWndInit();
int32_t PluginWndExit();
inline int32_t PluginWndInitialize() { return PluginWndInit(); }
inline int32_t PluginWndTerminate() { return PluginWndExit(); }

// The registry list of running bars.
void RegisterRunningPluginBar(BarState& bar);
void UnregisterRunningPluginBar(const PluginListPlace& place, uint32_t slot);
// Tells every running bar but `skip` that the list changed: this process's
// bar gets B+8, others B+9; slots of windows that are gone are removed.
int32_t NotifyPluginBarsOfListChange(HWND skip);
inline int32_t PluginWndNotifyAll(HWND skip) { return NotifyPluginBarsOfListChange(skip); }

// Loads the table again from the registry; records beyond the new count
// lose their icons.
void reloadPluginTable(BarState& bar);

// Saves the table in memory and tells every running bar (after a change).
bool saveListAndNotify();

// The names of the running-bar list's values.
namespace running {
inline constexpr const char* kCount = "Number of Execute Plug-in window";
inline constexpr const char* kHandle = "Execute Plug-in window handle";
inline constexpr const char* kMessage = "Execute Plug-in window message ID";
}  // namespace running

// The setup dialog guard.
namespace guard {
inline constexpr const char* kExecution = "Plug-in application setup dialog execution";
inline constexpr const char* kOwner = "Plug-in application setup dialog onwer window";
}  // namespace guard

// Takes the guard for `owner` in one step across processes: false when
// another live setup dialog holds it or it cannot be written.
bool takeSetupGuard(const PluginListPlace& place, HWND owner);
void releaseSetupGuard(const PluginListPlace& place);

// The messages of the bar to its owner, counted from its base message.
enum PluginWndNotify : uint32_t {
  kNotifyDustBoxClick = 0,
  kNotifyPrintClick = 1,
  kNotifyApplicationClick = 2,
  kNotifyListChanged = 3,
  kNotifyDustBoxPointer = 4,
  kNotifyPrintPointer = 5,
  kNotifyApplicationPointer = 6,
  kNotifyBandPointer = 7,
  kNotifyRelayout = 8,
  kNotifyReload = 9,
};

}  // namespace adjunct::pluginbar
