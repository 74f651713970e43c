#pragma once
// What the firmware wizard decides, apart from its pages: its settings, the
// programs that must not run, the configured printer, the firmware's model
// and version, the summary and result texts, and the printer's queue.
#include <cstdint>
#include <string>
#include <vector>

namespace flasher {

inline constexpr const char* kSettingsFile = "Flasher.INI";  // in the Windows folder
inline constexpr const char* kSettingsSection = "Flasher";
inline constexpr const char* kProductKey = "Software\\RQTN\\Norvalent-QLS";
inline constexpr const char* kSheetCaption = "Firmware Download Program";
inline constexpr const char* kPageCaption = "Norvalent Firmware Programming Wizard";
inline constexpr const char* kDestinations[2] = {"Device", "Flash Memory Card"};

// The message boxes, all with kPageCaption and the warning icon.
inline constexpr const char* kMsgProgramsRunning =
    "The Status Monitor and/or Port Controller are currently running.  \nPlease close them from the System Tray "
    "and then continue with the Firmware Update Wizard.";
inline constexpr const char* kMsgPorterNotStopped =
    "Port Controller termination error.  \nPlease close it from the System Tray and then run the Firmware Update "
    "Wizard again.";
inline constexpr const char* kMsgDriverMissing =
    "The%s Driver is not found. \nPlease reinstall the Firmware Update Utility again.";
// Message 120 when the printer is missing because the print system does
// not run: reinstalling would not help.
inline constexpr const char* kMsgPrintSystemDown =
    "The%s printer cannot be found: the print system (CUPS) is not running.\nStart it, for example with "
    "\"sudo systemctl start cups\", then run the Firmware Update Wizard again.";
inline constexpr const char* kMsgJobWaiting =
    "A previous Firmware Update is in progress.\n\nPlease check the driver's spooler and wait until \nthe previous "
    "update task has completed or delete \nit from the spooler.  And verify the machine is\nready to accept the new "
    "firmware code.";

struct FlasherSettings {
  std::string printerName;   // "PRNDriver Name"
  int deviceSelectable = 0;  // "Device Selectable"
  std::string initialDir;    // "InitialDir"
};
FlasherSettings readSettings();
bool writeInitialDir(const std::string& path);

// The programs found by their top-level window titles.
struct RunningPrograms {
  bool statusMonitor = false;
  bool portController = false;
};
RunningPrograms findRunningPrograms();

enum class WelcomeStep { Stay, CloseWizard, GoOn };
struct WelcomeOutcome {
  WelcomeStep step = WelcomeStep::GoOn;
  const char* message = nullptr;  // the box to show, if any
};
// Next on the Welcome page: a running status monitor keeps the user there;
// a running port controller is asked to stop with "-remove" and the wizard
// goes on without waiting (it closes when that cannot be started).
WelcomeOutcome welcomeNext();

// The port controller's folder from "COMREDIRECTOR" ("" when unreadable).
std::string portControllerFolder();
// The command line that stops the running port controller.
std::string porterRemoveCommand(const std::string& folder);

// True when a local or connected printer has exactly this name.
bool printerExists(const std::string& name);
// Message 120 for the printer name (" \"name\"" or nothing); with
// `printSystemDown` the text that says so instead.
std::string driverMissingText(const std::string& printer, bool printSystemDown = false);

// The entry of the destination list to select for a destination.
int destinationIndex(const std::string& destination);

// The model name and version from the file's bytes 48 on; false when the
// file cannot be read (the texts keep their values).
bool readFirmwareInfo(const std::string& path, std::string& model, std::string& version);

std::string summaryText(const std::string& path, const std::string& model, const std::string& version,
                        int deviceSelectable, const std::string& destination);
std::string resultText(int transferResult, const std::string& printer);

// True when the printer's queue holds a job.
bool printerHasJobs(const std::string& printer);

// The state column of the queue window for a job's state bits and the
// print system's message for it: "Printing", "Paused", "Waiting", or how
// the job ended ("Printed", "Deleted", "Error: <message>").  On a stopped
// printer a job that waits says so, with the message: it goes nowhere
// until the printer is started again.
std::string jobStateText(uint32_t status, const std::string& message, bool printerStopped = false);

// The folder the file dialog opens in: "InitialDir" cut after its last
// separator ("" when it has none).
std::string initialFolder(const std::string& initialDir);

// Rich text of an instruction: the key word, as a whole word and with its
// case, in bold.
std::string boldKeyWord(const std::string& text, const std::string& word);

}  // namespace flasher
