// Services: the daemon main, its control objects, install and remove.
#include <plat/cmdline.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/service.h>

#include "sync.h"
#include "wait_access.h"

#include <signal.h>
#include <stdlib.h>

#include <unistd.h>

#include <cctype>
#include <fstream>

namespace plat::service {

// run() fills the Control it hands to the service main through here. Both arguments are moved
// from, so run() passes a duplicate of its stop event and keeps its own.
struct ControlAccess {
  static void set(Control& c, std::string name, ipc::Event stop) {
    c.name_ = std::move(name);
    c.stop_ = std::move(stop);
  }
};

namespace {

using ipc::detail::Kind;
using ipc::detail::OpenMode;
using ipc::detail::SegmentRequest;

// Ends in a backslash so that a service name can be appended directly. validName() refuses
// backslashes, which would otherwise turn one name into nested keys.
constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

// Tells a failed start from a service main that itself returned -1. It is kept per thread: a run()
// begun by Host::startInProcess() records its result on the new thread, not on the caller's.
thread_local Result lastStart = Result::Ok;

// The objects by which a running service is known: a mutex its thread holds
// while it runs (so that its end, even a crash, releases it), a stop event
// and a "running" event.
std::string objectName(std::string_view service, const char* what) {
  // "spool" and "stop" give "service.spool.stop". The mutex uses the part "running", the event
  // that announces the start uses "started".
  return "service." + std::string(service) + "." + what;
}

// T is the shared object's class and H the public handle that wraps it. The handle is filled only
// when the open succeeds; on failure `out` stays as it was.
template <class T, class H>
Result systemObject(const std::string& name, Kind kind, OpenMode mode, std::function<void(ipc::detail::Segment&)> init,
                    H& out) {
  SegmentRequest req;
  req.space = ipc::detail::Space::System;
  req.name = name;
  req.kind = kind;
  req.mode = mode;
  req.init = std::move(init);
  std::shared_ptr<T> object;
  Result r = ipc::detail::openObject(req, object, nullptr);
  if (r == Result::Ok) ipc::WaitAccess::set(out, object);
  return r;
}

Result openMutex(std::string_view service, OpenMode mode, ipc::Mutex& out) {
  return systemObject<ipc::detail::MutexObject>(
      objectName(service, "running"), Kind::Mutex, mode,
      [](ipc::detail::Segment& s) { ipc::detail::MutexObject::init(s); }, out);
}

Result openEvent(std::string_view service, const char* what, OpenMode mode, ipc::Event& out) {
  return systemObject<ipc::detail::EventObject>(
      objectName(service, what), Kind::Event, mode,
      [](ipc::detail::Segment& s) { ipc::detail::EventObject::init(s, true, false); }, out);
}

// The name becomes part of object names and of a registry path, hence the limit of 200 bytes and
// the ban on both slashes.
bool validName(std::string_view name) {
  return !name.empty() && name.size() <= 200 && name.find_first_of("\\/") == std::string_view::npos;
}

// The stop event that SIGTERM sets (setting an event is safe in a handler:
// an atomic store and a futex wake).
ipc::detail::EventObject* signalledStop = nullptr;
// The pointer is borrowed from the stop event inside run(), which sets it before installing the
// handler and clears it after restoring the old ones.
void onStopSignal(int) {
  if (signalledStop) signalledStop->set();
}

std::string unitFileName(std::string_view name) { return "norvalent-" + fileNamePart(name) + ".service"; }

// One word of an ExecStart line, quoted for systemd.
std::string unitQuote(std::string_view word) {
  // Quotes and backslashes get a backslash, and a percent sign is doubled because systemd expands
  // specifiers in this line: 50% becomes "50%%" with its quotes.
  std::string q = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') q += '\\';
    if (c == '%') q += '%';
    q += c;
  }
  return q + "\"";
}

// Replaces an existing unit of that file name and hands the path back in `file` for install() to
// record. The unit is only written; nothing here asks systemd to load or enable it.
Result writeUnit(std::string_view name, const InstallOptions& o, std::string& file) {
  if (!path::ensureFolder(o.unitFolder)) return Result::AccessDenied;
  file = path::join(o.unitFolder, unitFileName(name));
  std::string exec = unitQuote(o.program);
  for (const auto& a : o.arguments) exec += " " + unitQuote(a);
  std::ofstream out(file, std::ios::trunc);
  out << "[Unit]\nDescription=" << (o.displayName.empty() ? std::string(name) : o.displayName) << "\n\n"
      << "[Service]\nType=simple\nExecStart=" << exec << "\n"
      << "Environment=" << unitQuote("NORVALENT_ROOT=" + path::suiteRoot()) << "\n"
      << "KillSignal=SIGTERM\n\n"
      << "[Install]\nWantedBy=default.target\n";
  return out ? Result::Ok : Result::AccessDenied;
}

}  // namespace

// A zero timeout makes this a poll, so a service main can call it from its work loop without
// blocking.
bool Control::stopRequested() const { return ipc::wait(stop_, 0).signalled(); }

// Works byte by byte, so the length is kept: "a b/c" becomes "a_b_c". The cast matters because
// isalnum is undefined for negative char values.
std::string fileNamePart(std::string_view name) {
  std::string part;
  for (char c : name)
    part += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
  return part;
}

Result lastStartResult() { return lastStart; }

int run(std::string_view name, const ServiceMain& main, bool handleSignals) {
  // Set first so that the early return below already reports the right reason; each later step
  // overwrites it, and it ends as Ok once both events are open.
  lastStart = Result::InvalidArgument;
  if (!validName(name) || !main) return -1;
  ipc::Mutex running;
  ipc::Event stopEv, runningEv;
  if ((lastStart = openMutex(name, OpenMode::Create, running)) != Result::Ok) return -1;
  // The mutex admits one instance per name. A timeout at zero wait means another holder is alive;
  // one that crashed has released it and does not block a new start.
  if (ipc::wait(running, 0).code() == ipc::WAIT_TIMEOUT) {
    lastStart = Result::AlreadyExists;
    return -1;
  }
  if ((lastStart = openEvent(name, "stop", OpenMode::Create, stopEv)) != Result::Ok ||
      (lastStart = openEvent(name, "started", OpenMode::Create, runningEv)) != Result::Ok) {
    running.release();
    return -1;
  }
  // The object can outlive an earlier run while another process has it open, so a stop left set
  // there would end this run at once. It is cleared only after the mutex is owned, so no other
  // instance's request is touched.
  stopEv.reset();
  struct sigaction previousTerm {
  }, previousInt{};
  if (handleSignals) {
    signalledStop = static_cast<ipc::detail::EventObject*>(ipc::WaitAccess::get(stopEv).get());
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, &previousTerm);
    ::sigaction(SIGINT, &sa, &previousInt);
  }
  Control control;
  ipc::Event stopCopy;
  stopEv.duplicate(stopCopy);
  ControlAccess::set(control, std::string(name), std::move(stopCopy));
  // Releases waitUntilRunning() and startChild(). It comes before main is called, so "running"
  // says that main is about to begin, not that its own setup is done.
  runningEv.set();
  int code = main(control);
  // Both events are cleared before the mutex is released. Once it is free a new instance may set
  // them, and a late reset here would wipe out that instance's state.
  runningEv.reset();
  if (handleSignals) {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    signalledStop = nullptr;
  }
  stopEv.reset();
  running.release();
  return code;
}

State query(std::string_view name) {
  ipc::Mutex running;
  if (!validName(name) || openMutex(name, OpenMode::Open, running) != Result::Ok) return State::Stopped;
  // Getting the mutex is the proof that nobody runs, and it must be given back at once, or this
  // caller would itself look like the running service.
  if (ipc::wait(running, 0).signalled()) {  // nobody holds it: the service has ended
    running.release();
    return State::Stopped;
  }
  // Stop is tested before started because both are set while a service winds down. With neither
  // set, the holder has the mutex but has not announced itself yet.
  ipc::Event ev;
  if (openEvent(name, "stop", OpenMode::Open, ev) == Result::Ok && ipc::wait(ev, 0).signalled()) {
    return State::StopPending;
  }
  if (openEvent(name, "started", OpenMode::Open, ev) == Result::Ok && ipc::wait(ev, 0).signalled()) {
    return State::Running;
  }
  return State::StartPending;
}

// Only sets the event and does not wait for the end. An invalid name also gives NotFound, since
// query() reports it as Stopped.
Result requestStop(std::string_view name) {
  if (query(name) == State::Stopped) return Result::NotFound;
  ipc::Event ev;
  if (Result r = openEvent(name, "stop", OpenMode::Open, ev); r != Result::Ok) return r;
  return ev.set();
}

Result stop(std::string_view name, uint32_t ms) {
  ipc::Mutex running;
  if (!validName(name)) return Result::InvalidArgument;
  if (openMutex(name, OpenMode::Open, running) != Result::Ok) return Result::Ok;  // not running
  // Only NotFound ends the call early, as a service that is already gone counts as stopped. After
  // other errors the wait still decides.
  if (Result r = requestStop(name); r == Result::NotFound) return Result::Ok;
  // Acquiring the mutex shows that run() has let go of it, which is more than the request having
  // been seen.
  if (!ipc::wait(running, ms).signalled()) return Result::Timeout;
  running.release();
  return Result::Ok;
}

// Creates the event instead of opening it, so a caller may wait before the service has made its
// own; both then meet on the same name.
Result waitUntilRunning(std::string_view name, uint32_t ms) {
  ipc::Event started;
  if (!validName(name)) return Result::InvalidArgument;
  if (openEvent(name, "started", OpenMode::Create, started) != Result::Ok) return Result::SystemError;
  return ipc::wait(started, ms).signalled() ? Result::Ok : Result::Timeout;
}

std::string defaultUnitFolder() {
  // A relative value is ignored like an unset one: "/cfg" gives "/cfg/systemd/user", while "cfg"
  // falls back to the home folder.
  const char* config = ::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return path::join(config, "systemd/user");
  // Without a home folder there is no user unit folder: no unit is written.
  const std::string home = path::homeFolder();
  return home.empty() ? "" : path::join(home, ".config/systemd/user");
}

Result install(std::string_view name, const InstallOptions& o) {
  if (!validName(name) || o.program.empty()) return Result::InvalidArgument;
  if (installed(name)) return Result::AlreadyExists;
  std::string unit;
  // The unit goes first: if it cannot be written, no key exists yet and installed() still says
  // false.
  if (!o.unitFolder.empty()) {
    if (Result r = writeUnit(name, o, unit); r != Result::Ok) return r;
  }
  registry::Key key;
  if (registry::Key::create(registry::Hive::LocalMachine, kServicesKey + std::string(name), key) !=
      registry::Result::Ok) {
    return Result::SystemError;
  }
  // The program leads and its arguments follow, joined into one command line. The unit's path is
  // stored too, because uninstall() finds the file only through it.
  std::vector<std::string> line{o.program};
  line.insert(line.end(), o.arguments.begin(), o.arguments.end());
  bool ok =
      key.setString("ImagePath", cmdline::join(line)) == registry::Result::Ok &&
      key.setString("DisplayName", o.displayName.empty() ? std::string(name) : o.displayName) == registry::Result::Ok &&
      key.setDword("Type", 0x10) == registry::Result::Ok &&  // a process of its own
      key.setDword("Start", o.autoStart ? 2 : 3) == registry::Result::Ok &&
      (unit.empty() || key.setString("SystemdUnit", unit) == registry::Result::Ok);
  return ok ? Result::Ok : Result::SystemError;
}

bool installed(std::string_view name) {
  registry::Key key;
  return validName(name) && registry::Key::open(registry::Hive::LocalMachine, kServicesKey + std::string(name), key) ==
                                registry::Result::Ok;
}

Result uninstall(std::string_view name, uint32_t stopMs) {
  if (!validName(name)) return Result::InvalidArgument;
  registry::Key key;
  if (registry::Key::open(registry::Hive::LocalMachine, kServicesKey + std::string(name), key) !=
      registry::Result::Ok) {
    return Result::NotFound;
  }
  // A service that does not stop in time leaves the key and unit in place, so the call can be
  // repeated. The unit's path must be read before the tree is deleted.
  if (Result r = stop(name, stopMs); r != Result::Ok) return r;
  std::string unit;
  if (key.queryString("SystemdUnit", unit) == registry::Result::Ok && !unit.empty()) ::unlink(unit.c_str());
  return registry::deleteTree(registry::Hive::LocalMachine, kServicesKey + std::string(name)) == registry::Result::Ok
             ? Result::Ok
             : Result::SystemError;
}

// ---- Host

Host::Host() = default;
Host::~Host() { stop(); }
Host::Host(Host&&) noexcept = default;
Host& Host::operator=(Host&& o) noexcept {
  if (this != &o) {
    // The service already hosted is stopped first, since overwriting the handles would lose the
    // means to end it.
    stop();
    name_ = std::move(o.name_);
    thread_ = std::move(o.thread_);
    child_ = std::move(o.child_);
    threadExit_ = std::move(o.threadExit_);
    exitCode_ = o.exitCode_;
  }
  return *this;
}

Result Host::startInProcess(std::string_view name, ServiceMain main, Host& out, uint32_t ms) {
  out.stop();
  if (query(name) != State::Stopped) return Result::AlreadyExists;
  // Shared with the thread, so the exit code has a home even if the Host is moved while the
  // service runs. It reads -1 until run() returns.
  auto result = std::make_shared<int>(-1);
  std::string n(name);
  Result r = process::Thread::start(
      [n, main = std::move(main), result] {
        *result = run(n, main, false);
        return static_cast<uint32_t>(*result);
      },
      out.thread_);
  if (r != Result::Ok) return r;
  // Must be set before any call to out.stop(), which does nothing while the name is empty.
  out.name_ = n;
  out.threadExit_ = result;
  if (waitUntilRunning(n, ms) != Result::Ok) {
    out.stop(ms);
    return Result::Timeout;
  }
  return Result::Ok;
}

Result Host::startChild(std::string_view name, const std::vector<std::string>& commandLine, Host& out, uint32_t ms,
                        const process::StartOptions& options) {
  out.stop();
  if (query(name) != State::Stopped) return Result::AlreadyExists;
  if (Result r = process::Process::start(commandLine, options, out.child_); r != Result::Ok) return r;
  out.name_ = std::string(name);
  ipc::Event started;
  if (openEvent(name, "started", OpenMode::Create, started) != Result::Ok) return Result::SystemError;
  // Watching the child as well ends the wait as soon as it exits, giving Gone instead of using up
  // the whole timeout. Index 0 is the started event.
  ipc::WaitResult w = ipc::waitAny({&started, &out.child_}, ms);
  if (w.status == ipc::WaitResult::Signalled && w.index == 0) return Result::Ok;
  Result r = w.status == ipc::WaitResult::Timeout ? Result::Timeout : Result::Gone;
  out.stop(ms);
  return r;
}

Result Host::stop(uint32_t ms) {
  if (name_.empty()) return Result::Ok;
  Result r = Result::Ok;
  if (child_.valid()) {
    if (child_.running()) requestStop(name_);
    // The timeout applies twice at worst: once for a polite end and once after terminate(), so
    // with 5000 ms this can take about 10 seconds.
    if (!child_.wait(ms).signalled()) {
      child_.terminate(1);
      child_.wait(ms);
      r = Result::Timeout;
    }
    exitCode_ = static_cast<int>(child_.exitCode());
    child_.close();
  }
  if (thread_.valid()) {
    requestStop(name_);
    // The name and thread handle are kept on this path, so stop() can be called again later.
    if (!ipc::wait(thread_, ms).signalled()) return Result::Timeout;  // a thread cannot be ended by force
    // Read only after the wait saw the thread end, when run()'s result has been stored.
    exitCode_ = threadExit_ ? *threadExit_ : -1;
    thread_.close();
  }
  name_.clear();
  return r;
}

}  // namespace plat::service
