#pragma once
// The state of the LPR port monitor: its settings, its port list, the
// diagnostic log and the last error of its entries.
#include <plat/file.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace queuelink {

inline constexpr const char* kMonitorName = "QUEUELINK";
inline constexpr const char* kPortsKey = "System\\CurrentControlSet\\control\\Print\\Monitors\\QUEUELINK\\Ports";
inline constexpr const char* kSpoolerPortsKey = "System\\CurrentControlSet\\control\\Print\\Ports";
inline constexpr const char* kDescription = "Lpr Port Monitor";  // string 512
inline constexpr const char* kVersion = "1.2.8";
inline constexpr uint16_t kPortSignature = 0x4F50;
inline constexpr uint32_t kPortFlags = 0x100;

// Win32 error numbers the entries set beyond those of the spool module
// (plat::spool::error).
namespace err {
inline constexpr uint32_t kNotReady = 21;
inline constexpr uint32_t kBusy = 170;
}  // namespace err

struct Settings {
  int logging = 0;
  int lpdCheck = 0;
  int respCheck = 0;
  int dstPortToggle = 0;
  int sendCtrlFileLevel = 0;
  std::string userName;
  int resultTimer = 300;
  int retryCounter = 5;
  int sendTimer = 0;
  int checkSockReadable = 1;
};

struct Port {
  uint16_t signature = kPortSignature;
  uint32_t size = 0;
  std::string name;
  std::string description = kDescription;
  uint32_t flags = kPortFlags;
  plat::file::File spool;     // open while a job is open
  std::string spoolName;      // empty when no job is open
  uint32_t jobId = 0;
  bool writeFailed = false;   // a write of this job failed and removed the spool file
};

// Everything below is used under lock().
std::recursive_mutex& lock();
Settings& settings();
// Ports in the order they were added; never freed while the process lives
// (a handle given out by OpenPort stays valid after DeletePort).
std::vector<Port*>& ports();
// Case-insensitive; a name that finds nothing is tried again with the
// trailing ":" removed or added.
Port* findPort(std::string_view name);
Port* addPortToList(std::string_view name);
bool removePortFromList(std::string_view name);

// Reads the settings and the ports from the monitor's Ports key.
void getRegList();

// Writes a line to "mylog.txt" in the temporary folder when `level` is at
// most the Logging setting.
void logf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string tempFolder();

void setLastError(uint32_t e);
uint32_t lastError();

// The port-name check of the Add Port dialog.
bool lprPortCheck(std::string_view name);

// Splits "host:queue" at the first ':'.
bool splitPortName(std::string_view name, std::string& host, std::string& queue);

// Shows dialog 200 and gives the accepted name; false when cancelled or no
// window system is there.
bool portNameDialog(void* owner, std::string& name);

}  // namespace queuelink
