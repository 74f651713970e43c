#pragma once
// The service host of the database server: the command line that installs,
// starts and removes the service "Telvora Gateway Server", and the service
// itself, which runs the listener until it is asked to stop or the
// listener ends.  Boxes and printed lines go through a ServiceUi so that
// the program shows them and tests answer them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gatedb::svc {

inline constexpr const char* kServiceName = "Telvora Gateway Server";
inline constexpr const char* kErrorCaption = "Telvora Gateway Service Error";

struct ServiceUi {
  // A box: text, caption, Win32 style; answers the button.
  std::function<int(const std::string& text, const std::string& caption, unsigned style)> box;
  // A text for standard output.
  std::function<void(const std::string& text)> print;
};

// Service states, with the service manager's numbers.
enum ServiceState : uint32_t {
  kStopped = 1,
  kStartPending = 2,
  kStopPending = 3,
  kRunning = 4,
};

// The status record the service reports.
struct ServiceStatus {
  uint32_t state = kStopped;
  uint32_t acceptedControls = 0;  // 1: stop
  uint32_t exitCode = 0;
  uint32_t checkpoint = 0;
  uint32_t waitHint = 0;
};

// The program: `args` holds the program's path and its arguments.
int DBService_WinMain(const std::vector<std::string>& args, const ServiceUi& ui);
int DBService_ParseCommandLine(const std::vector<std::string>& args, const ServiceUi& ui);
int DBService_StartDispatcher();
bool DBService_IsInstalled();
int DBService_Install(const std::string& program, const ServiceUi& ui);
int DBService_Start(const ServiceUi& ui);
int DBService_Remove(const ServiceUi& ui);
// The text of an error code, "text (0xcode)", or "" when it does not fit.
std::string DBService_ErrorText(int code, size_t capacity);

// The service's log: "<suite root>/logs/Telvora Gateway Server.log", one
// line per status report and per error.
std::string serviceLogFile();
void DBService_ReportStatus(uint32_t state, uint32_t exitCode, uint32_t checkpoint, uint32_t waitHint);
// Records `code` as the exit code, writes the error to the service's log
// and asks the service to stop.
void DBService_LogError(const std::string& text, int code);
// The status last reported in this process.
ServiceStatus DBService_CurrentStatus();

}  // namespace gatedb::svc
