// The service host: the settings step, install, remove and the service.
#include "host.h"

#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/library.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/service.h>

#include <sys/resource.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace redirhost {

namespace {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string format(const char* pattern, const std::string& a) {
  char line[512];
  std::snprintf(line, sizeof line, pattern, a.c_str());
  return line;
}

// The system's text for an error with its code, "" when it does not fit.
std::string errorText(int code) {
  char line[300];
  const int n = std::snprintf(line, sizeof line, "%s (0x%x)", std::strerror(code), static_cast<unsigned>(code));
  return n > 0 && n < 256 ? std::string(line) : std::string();
}

// An error of the service for the system log: the service and the code,
// then the message.
void logError(int code, const std::string& message) {
  ::openlog(kServiceName, LOG_PID, LOG_DAEMON);
  ::syslog(LOG_ERR, "%s error: %d", kServiceName, code);
  ::syslog(LOG_ERR, "%s", message.c_str());
  ::closelog();
}

void removeRunEntry() {
  plat::registry::Key k;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kRunKey, k) == plat::registry::Result::Ok)
    k.deleteValue(kServiceName);
}

struct Settings {
  std::string libraryName;
};

bool settingsStep(Settings& s) {
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  s.libraryName = mfp::SettingString(keys.mfpSubkey, "Ring3 DLL Name for Service", "", mfp::PtlCtrlPath(), 256);
  char port[21] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "Redirect Port", port, sizeof port, ""))
    return false;
  if (port[0] == '\0') {
    const std::string chosen = mfp::ChooseRedirectPort();
    mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "Redirect Port", chosen.c_str(),
                        static_cast<uint32_t>(chosen.size()));
  }
  return true;
}

std::string ownProgram() { return plat::path::programFile(); }

// The service's library: named by its plain file name and taken from the
// program folder only; "" for a name that is not a plain file name.
std::string libraryPath(const Settings& s, const std::string& folder) {
  return plat::path::isPlainFileName(s.libraryName) ? plat::path::join(folder, s.libraryName) : std::string();
}

// Whether the service would find its library.
bool libraryThere(const Settings& s, const std::string& folder) {
  const std::string path = libraryPath(s, folder);
  return !path.empty() && !plat::Library::resolve(path).empty();
}

int install(const Settings& s, const std::string& folder, std::string& out) {
  const std::string program = ownProgram();
  if (program.empty()) {
    out += std::string("Unable to install ") + kServiceName + " - " + errorText(errno) + "\n";
    return kExitOk;
  }
  plat::service::InstallOptions o;
  o.program = program;
  o.displayName = kServiceName;
  o.autoStart = true;
  o.unitFolder = plat::service::defaultUnitFolder();
  const plat::service::Result r = plat::service::install(kServiceName, o);
  if (r == plat::service::Result::Ok) {
    out += format("%s installed.\n", kServiceName);
    // A service without its library would run and serve no port: said now,
    // not only in the system log at its start.
    if (!libraryThere(s, folder))
      out += "The redirector library \"" + s.libraryName + "\" (\"Ring3 DLL Name for Service\") is not in " + folder +
             ": the service serves no port until it is.\n";
  } else
    out += format("CreateService failed - %s\n", std::string(plat::ipc::describe(r)) + " (0x" +
                                                     std::to_string(static_cast<int>(r)) + ")");
  removeRunEntry();
  return kExitOk;
}

int remove(std::string& out) {
  if (!plat::service::installed(kServiceName)) {
    out += format("OpenService failed - %s\n", errorText(ENOENT));
    return kExitOk;
  }
  if (plat::service::query(kServiceName) != plat::service::State::Stopped &&
      plat::service::requestStop(kServiceName) == plat::service::Result::Ok) {
    out += format("Stopping %s.", kServiceName);
    for (int i = 0; i < 30 && plat::service::query(kServiceName) != plat::service::State::Stopped; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      out += ".";
    }
    out += plat::service::query(kServiceName) == plat::service::State::Stopped
               ? format("\n%s stopped.\n", kServiceName)
               : format("\n%s failed to stop.\n", kServiceName);
  }
  const plat::service::Result r = plat::service::uninstall(kServiceName, 1000);
  if (r == plat::service::Result::Ok)
    out += format("%s removed.\n", kServiceName);
  else
    out += format("DeleteService failed - %s\n", plat::ipc::describe(r));
  return kExitOk;
}

int serve(const Settings& s, const std::string& folder) {
  const int r = plat::service::run(kServiceName, [&](plat::service::Control& control) {
    // High priority where the system grants it; it runs on without.
    ::setpriority(PRIO_PROCESS, 0, -10);
    plat::Library library;
    if (const std::string path = libraryPath(s, folder); !path.empty()) library = plat::Library::load(path);
    if (!library) logError(2, "CRD-Ring3 DLL could not open. Please check your installation.");
    plat::ipc::wait(control.stopEvent());
    library.unload();
    return 0;
  });
  if (r == -1) {
    logError(static_cast<int>(plat::service::lastStartResult()), "StartServiceCtrlDispatcher failed.");
    return kExitOk;
  }
  return r;
}

}  // namespace

Action ActionOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Action::Run;
  const std::string& a = arguments.front();
  if (a.size() < 2 || (a[0] != '-' && a[0] != '/')) return Action::Run;
  const std::string word = lower(a.substr(1));
  if (word == "install") return Action::Install;
  if (word == "remove") return Action::Remove;
  return Action::Run;
}

int RunHost(const std::vector<std::string>& arguments, std::string& out) {
  const std::string program = ownProgram();
  const std::string folder = plat::path::programFolder();
  if (program.empty() || folder.empty()) return kExitNoOwnPath;
  char previous[4096];
  const bool havePrevious = ::getcwd(previous, sizeof previous) != nullptr;
  if (::chdir(folder.c_str()) != 0) return kExitNoOwnPath;
  const auto back = [&](int code) {
    if (havePrevious && ::chdir(previous) != 0) return code;
    return code;
  };
  Settings s;
  if (!settingsStep(s)) return back(kExitSettings);
  switch (ActionOf(arguments)) {
    case Action::Install: return back(install(s, folder, out));
    case Action::Remove: return back(remove(out));
    case Action::Run: break;
  }
  return back(serve(s, folder));
}

}  // namespace redirhost
