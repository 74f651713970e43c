#pragma once
// The decisions of the monitoring cycle, apart from any window: the model
// folder from the device's ID, the level order of the reported codes and
// what follows from them (modes, tray level, error lines), the polling the
// service is asked for, the tray icon and its tip, and the report of a
// failed step of the connection sequence.
#include <sentinel/printer_data.h>
#include <sentinel/sentinel_config.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sentinel {

// Icon resources of the tray and the pages.
inline constexpr int kIconApplication = 128;
inline constexpr int kIconLeft = 130, kIconRight = 131;
inline constexpr int kIconNormal = 132, kIconError = 133, kIconWarning = 134, kIconPowerSave = 135;

// The folder name of a device ID: each of \ / : , ; * ? " < > | becomes
// "_"; a name that still is no plain folder name (empty, "." or "..") gives
// "MFP1".
std::string ModelFolderName(std::string_view deviceId);

// The tray icon of a level: P 135, E 133, W 134, anything else 132.
int TrayIconOfLevel(std::string_view level);

// The tip: the device name, " -" when there are texts and a name, then each
// text after a blank while it fits, else up to three periods; at most 63
// bytes, never ending inside a UTF-8 character.
std::string TrayTip(const std::string& deviceName, const std::vector<std::string>& texts);

// The codes of a status reply, each with its level and status text, sorted
// by level priority (P, E, W, N, then any other letter), keeping the
// reply's order within a level.
struct EvaluatedStatus {
  std::vector<std::string> levels, texts;
  bool scanner = false, powerSave = false, error = false;
  // The level the tray shows.
  std::string trayLevel = "N";
  // The texts of the error and warning entries, in list order.
  std::vector<std::string> errorLines;
};
// A device that reports itself offline (`offlineText` not empty) has that
// text first among the warnings, whatever its codes say ("Ready" among
// them): it takes no work until it is online again.
EvaluatedStatus EvaluateCodes(const CSentinelConfig& config, const std::vector<PrinterStatusEntry>& codes,
                              const std::string& offlineText = {});

// What the service is asked to poll, and when a request goes out.
struct MonitorPolling {
  int64_t interval = -1;  // ms; -1 no periodic polling
  std::vector<std::string> commands;
  bool operator==(const MonitorPolling&) const = default;
};
struct MonitorModes {
  bool powerSave = false, error = false, windowOpen = false;
};
// Seconds to ms (0 gives -1).
int64_t PollingInterval(int seconds);
std::vector<std::string> PollingCommands(const std::vector<UStatusEntry>& entries);
// Power save: 30000 ms and no items; else the error, window or icon
// interval, the last two with the window's items.
MonitorPolling ChooseMonitorPolling(const CSentinelConfig& config, const MonitorModes& modes);
// Whether `next` must be sent after `last`: another interval, or other
// items while the service polls (with polling off the items do nothing).
bool PollingChanged(const MonitorPolling& last, const MonitorPolling& next);

// The report of a failed step n (1 to 11) of the connection sequence.
struct ConnectReport {
  enum class Box { None, Warning, Retry } box = Box::None;
  std::string key;
  // ConnectClass5's two numbers (formatted only when `numbered`).
  bool numbered = false;
  int step = 0, detail = 0;
};
ConnectReport ConnectErrorReport(int step, uint32_t errorClass, uint32_t errorWord);
// The report's text from [ErrorMessage].
std::string ConnectReportText(const CSentinelConfig& config, const ConnectReport& report);

// What the monitor shows in place of the status when the service answers a
// request with an error word: the [ErrorMessage] key and the tray level,
// "E" for a device that failed or does not answer, "W" for one busy with
// other work (a print, a scan, a fax, settings or firmware through its
// port); no key for the words that say nothing of the device (a refused or
// withdrawn request).
struct DeviceProblem {
  std::string key;
  std::string level;
  bool operator==(const DeviceProblem&) const = default;
};
DeviceProblem DeviceProblemOf(uint32_t errorWord);

}  // namespace sentinel
