#pragma once
// Services: a daemon main that runs a service function until it is asked
// to stop (by a control request from another process, or SIGTERM), the
// install and uninstall records in the registry store (HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Services\<name>", and a systemd user unit when
// asked), the state of a service, and a host with which tests start and
// stop a service in this process or as a child process.
//
// A service name is unique per suite root: a second run() of a name that
// runs fails with AlreadyExists.
#include <plat/export.h>
#include <plat/ipc.h>
#include <plat/process.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::service {

using ipc::Result;

enum class State { Stopped, StartPending, Running, StopPending };

// What the service function sees while it runs.
class PLAT_EXPORT Control {
 public:
  const std::string& name() const { return name_; }
  bool stopRequested() const;
  // Set when a stop is requested: wait on it beside the service's own
  // objects.
  const ipc::Event& stopEvent() const { return stop_; }

 private:
  friend struct ControlAccess;
  std::string name_;
  ipc::Event stop_;
};

using ServiceMain = std::function<int(Control& control)>;

// The daemon main.  Runs `main` on the calling thread while the name is
// registered as running and returns its exit code; -1 when the service
// cannot start (it runs already: lastStartResult() says AlreadyExists).
// With `handleSignals`, SIGTERM and SIGINT request the stop.
PLAT_EXPORT int run(std::string_view name, const ServiceMain& main, bool handleSignals = true);
PLAT_EXPORT Result lastStartResult();

// `name` as a part of a file name (a service's unit file): letters,
// digits, '-', '_' and '.' as they are, every other byte '_'.
PLAT_EXPORT std::string fileNamePart(std::string_view name);

struct InstallOptions {
  std::string program;                 // the service's program (native path)
  std::vector<std::string> arguments;  // after the program
  std::string displayName;
  bool autoStart = true;
  // Where to write a systemd user unit ("" writes none); see
  // defaultUnitFolder().
  std::string unitFolder;
};

// Records the service (and writes its unit).  AlreadyExists when it is
// installed; InvalidArgument for a name with '\' or '/', or no program.
PLAT_EXPORT Result install(std::string_view name, const InstallOptions& options);
// Stops the service when it runs, then deletes its record and its unit.
PLAT_EXPORT Result uninstall(std::string_view name, uint32_t stopMilliseconds = 10000);
PLAT_EXPORT bool installed(std::string_view name);
// The systemd user unit folder of the user ($XDG_CONFIG_HOME/systemd/user);
// "" when the user has no home folder.
PLAT_EXPORT std::string defaultUnitFolder();

PLAT_EXPORT State query(std::string_view name);
// Asks a running service to stop; NotFound when it does not run.
PLAT_EXPORT Result requestStop(std::string_view name);
// Asks and waits until it has stopped (Timeout when it did not in time).
PLAT_EXPORT Result stop(std::string_view name, uint32_t milliseconds = 10000);
// Waits until the service runs (its function has been called).
PLAT_EXPORT Result waitUntilRunning(std::string_view name, uint32_t milliseconds);

// A service started for a test: in this process on a thread of its own, or
// as a child process that calls run().
class PLAT_EXPORT Host {
 public:
  Host();
  ~Host();  // stops the service
  Host(Host&&) noexcept;
  Host& operator=(Host&&) noexcept;

  static Result startInProcess(std::string_view name, ServiceMain main, Host& out, uint32_t milliseconds = 10000);
  // `options` sets the child's folder and environment.
  static Result startChild(std::string_view name, const std::vector<std::string>& commandLine, Host& out,
                           uint32_t milliseconds = 10000, const process::StartOptions& options = {});
  // Stops the service and waits for its end; its exit code afterwards.
  Result stop(uint32_t milliseconds = 10000);
  int exitCode() const { return exitCode_; }
  const process::Process& child() const { return child_; }

 private:
  std::string name_;
  process::Thread thread_;
  process::Process child_;
  std::shared_ptr<int> threadExit_;
  int exitCode_ = -1;
};

}  // namespace plat::service
