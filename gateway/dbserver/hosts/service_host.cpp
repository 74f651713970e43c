// The service program of the database server.  The service runs under the
// platform's service main (a daemon that another process or SIGTERM asks to
// stop); its status reports and errors go to the service's log.
//
// The service runs as the user who installed it: its unit is a user unit,
// so the account options of the command line are read but no account is
// set, and a password given there is wiped at once and never kept.
#include "service_host.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/service.h>

#include "gatedb/server.h"
#include "server_log.h"

namespace gatedb::svc {

namespace {

// Win32 box styles and answers used here.
constexpr unsigned kBoxError = 0x10;
constexpr unsigned kBoxInformation = 0x40;

std::mutex gStatusMutex;
ServiceStatus gStatus;
std::atomic<ServerContext*> gContext{nullptr};

const char* stateName(uint32_t state) {
  switch (state) {
    case kStopped: return "stopped";
    case kStartPending: return "start-pending";
    case kStopPending: return "stop-pending";
    case kRunning: return "running";
  }
  return "unknown";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

int showError(const ServiceUi& ui, const std::string& text) {
  return ui.box ? ui.box(text, kErrorCaption, kBoxError) : 0;
}

void print(const ServiceUi& ui, const std::string& text) {
  if (ui.print) ui.print(text);
}

void DBService_ControlHandler(bool stop) {
  if (stop) {
    DBService_ReportStatus(kStopPending, DBService_CurrentStatus().exitCode, 1, 10000);
    if (ServerContext* c = gContext.load()) c->stop.raise();
  } else {
    DBService_ReportStatus(kRunning, 0, 0, 0);
  }
}

// The listener thread: the well-known ports, then the hand-shakes until
// stopped.  Its end (the ports could not be had) stops the service.
uint32_t DBService_ListenerThread(ServerContext& context) {
  CServerProtocol listener;
  listener.SetBindAddress(context.settings.listenAddress);
  if (listener.Listen(context.settings.requestPort, context.settings.replyPort) != S_OK) {
    int code = errno;
    DBService_LogError(listenFailureText(context.settings.listenAddress, context.settings.requestPort,
                                         context.settings.replyPort, code),
                       code);
    return 1;
  }
  uint16_t request = 0, reply = 0;
  if (listener.GetPortNumbers(request, reply) != S_OK || !publishPorts(request, reply)) {
    DBService_LogError("The listener's ports cannot be published.", errno);
    return 1;
  }
  DBServer_ListenThread(listener, context);
  return 0;
}

int DBService_ServiceMain(plat::service::Control& control) {
  ServerContext context;
  gContext.store(&context);
  {
    std::lock_guard lock(gStatusMutex);
    gStatus = ServiceStatus{};
  }
  DBService_ReportStatus(kStartPending, 0, 1, 3000);
  if (!loadServerSettings(context.settings)) {
    DBService_LogError("The server's settings cannot be read.", errno);
    DBService_ReportStatus(kStopped, DBService_CurrentStatus().exitCode, 0, 0);
    gContext.store(nullptr);
    return 1;
  }
  DBService_ReportStatus(kStartPending, 0, 2, 3000);
  plat::process::Thread listener;
  if (plat::process::Thread::start([&context] { return DBService_ListenerThread(context); }, listener) !=
      plat::ipc::Result::Ok) {
    DBService_LogError("The listener thread cannot be started.", errno);
  } else {
    DBService_ReportStatus(kRunning, 0, 0, 0);
    const plat::ipc::Waitable* objects[] = {&control.stopEvent(), &listener};
    plat::ipc::WaitResult w = plat::ipc::waitAny(objects);
    if (w.signalled() && w.index == 0) DBService_ControlHandler(true);
    context.stop.raise();
    plat::ipc::wait(listener);
  }
  uint32_t exitCode = DBService_CurrentStatus().exitCode;
  DBService_ReportStatus(kStopped, exitCode, 0, 0);
  gContext.store(nullptr);
  return static_cast<int>(exitCode);
}

}  // namespace

std::string serviceLogFile() { return serverLogFile(); }

ServiceStatus DBService_CurrentStatus() {
  std::lock_guard lock(gStatusMutex);
  return gStatus;
}

void DBService_ReportStatus(uint32_t state, uint32_t exitCode, uint32_t checkpoint, uint32_t waitHint) {
  {
    std::lock_guard lock(gStatusMutex);
    gStatus.state = state;
    // Only stop is accepted, and nothing while the service starts.
    gStatus.acceptedControls = state == kStartPending ? 0 : 1;
    gStatus.exitCode = exitCode;
    gStatus.checkpoint = checkpoint;
    gStatus.waitHint = waitHint;
  }
  appendServerLog("status " + std::string(stateName(state)) + " checkpoint " + std::to_string(checkpoint) + " wait " +
            std::to_string(waitHint) + " exit " + std::to_string(exitCode));
}

void DBService_LogError(const std::string& text, int code) {
  {
    std::lock_guard lock(gStatusMutex);
    gStatus.exitCode = static_cast<uint32_t>(code);
  }
  appendServerLog("error " + std::string(kServiceName) + " Service error: " + std::to_string(code) + " " + text);
  if (ServerContext* c = gContext.load()) c->stop.raise();
}

std::string DBService_ErrorText(int code, size_t capacity) {
  if (code == 0) return {};
  std::string text = std::strerror(code);
  if (text.empty() || text.size() + 14 > capacity) return {};
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s (0x%x)", text.c_str(), static_cast<unsigned>(code));
  return buffer;
}

int DBService_StartDispatcher() {
  int code = plat::service::run(kServiceName, DBService_ServiceMain);
  if (code == -1 && plat::service::lastStartResult() != plat::service::Result::Ok) {
    DBService_LogError("StartServiceCtrlDispatcher failed.", EALREADY);
    return 1;
  }
  return code;
}

bool DBService_IsInstalled() { return plat::service::installed(kServiceName); }

int DBService_Install(const std::string& program, const ServiceUi& ui) {
  plat::service::InstallOptions options;
  // The unit starts the program by its full path.
  char* real = ::realpath(program.c_str(), nullptr);
  options.program = real ? real : program;
  std::free(real);
  options.displayName = kServiceName;
  options.autoStart = true;
  options.unitFolder = plat::service::defaultUnitFolder();
  plat::service::Result r = plat::service::install(kServiceName, options);
  if (r != plat::service::Result::Ok) {
    std::string error = plat::ipc::describe(r);
    showError(ui, std::string(kServiceName) + " failed to install\nError: " + quoted(error.substr(0, 160)) + "\n");
    return 0;
  }
  return 1;
}

int DBService_Start(const ServiceUi& ui) {
  if (!DBService_IsInstalled()) {
    showError(ui, quoted(kServiceName) + " Service is not installed");
    return 0;
  }
  if (plat::service::query(kServiceName) != plat::service::State::Stopped) return 1;
  plat::registry::Key key;
  std::string image;
  plat::process::Process child;
  bool started =
      plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                std::string("SYSTEM\\CurrentControlSet\\Services\\") + kServiceName,
                                key) == plat::registry::Result::Ok &&
      key.queryString("ImagePath", image) == plat::registry::Result::Ok &&
      plat::process::Process::start(image, {}, child) == plat::ipc::Result::Ok &&
      plat::service::waitUntilRunning(kServiceName, 10000) == plat::service::Result::Ok;
  if (!started) {
    showError(ui, "Failed to start the service " + quoted(kServiceName));
    return 0;
  }
  return 1;
}

int DBService_Remove(const ServiceUi& ui) {
  if (!DBService_IsInstalled()) {
    print(ui, "OpenService failed - " + DBService_ErrorText(ENOENT, 256) + "\n");
    return 0;
  }
  if (plat::service::requestStop(kServiceName) == plat::service::Result::Ok) {
    for (int i = 0; i < 600; ++i) {
      plat::service::State s = plat::service::query(kServiceName);
      if (s != plat::service::State::StopPending && s != plat::service::State::Running) break;
      print(ui, ".");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    bool stopped = plat::service::query(kServiceName) == plat::service::State::Stopped;
    print(ui, std::string("\n<") + kServiceName + (stopped ? "> Service stopped.\n" : "> Service failed to stop.\n"));
  }
  plat::service::Result r = plat::service::uninstall(kServiceName);
  if (r != plat::service::Result::Ok) {
    print(ui, std::string("DeleteService failed - ") + plat::ipc::describe(r) + "\n");
    return 0;
  }
  return 1;
}

int DBService_ParseCommandLine(const std::vector<std::string>& args, const ServiceUi& ui) {
  enum class Action { Dispatch, Install, Start, Remove } action = Action::Dispatch;
  bool accountGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.empty() || arg[0] != '-') continue;
    char letter = arg.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1]))) : '\0';
    switch (letter) {
      case 'i':
        if (DBService_IsInstalled()) showError(ui, quoted(kServiceName) + " is already installed");
        else action = Action::Install;
        break;
      case 'l': accountGiven = true; break;
      case 'p':
        // The password is never kept.
        accountGiven = true;
        OPENSSL_cleanse(arg.data(), arg.size());
        break;
      case 's': action = Action::Start; break;
      case 'u':
        if (DBService_IsInstalled()) action = Action::Remove;
        else showError(ui, quoted(kServiceName) + " Service is not installed");
        break;
      default: {
        std::string usage = "Usage: " + (args.empty() ? std::string() : args[0]) +
                            " [-i [-l <login name>] [-p <login password>] ]  [-u] [-s] [-?]\n"
                            "-i : install service\n"
                            "-u : uninstall service\n"
                            "-s : start service\n"
                            "-? : help\n";
        if (ui.box) ui.box(usage, "Telvora Gateway Server command arguments", kBoxInformation);
        return 0;
      }
    }
  }
  if (accountGiven && action == Action::Install && ui.box)
    ui.box("The service runs as the user who installs it: no login account is set, and the password given is not "
           "kept.",
           "Telvora Gateway Server command arguments", kBoxInformation);
  switch (action) {
    case Action::Install: return DBService_Install(args.empty() ? std::string() : args[0], ui);
    case Action::Start: return DBService_Start(ui);
    case Action::Remove: return DBService_Remove(ui);
    case Action::Dispatch: break;
  }
  // Only the service manager starts the service itself, with no arguments;
  // from a command line the dispatcher cannot connect.
  if (args.size() > 1) {
    DBService_LogError("StartServiceCtrlDispatcher failed.", EINVAL);
    return 1;
  }
  return DBService_StartDispatcher();
}

int DBService_WinMain(const std::vector<std::string>& args, const ServiceUi& ui) {
  DBService_ParseCommandLine(args, ui);
  return 0;
}

}  // namespace gatedb::svc
