#pragma once
// A private CUPS daemon for a test: its own folder with cupsd.conf and
// cups-files.conf, listening on 127.0.0.1 at a free port, with the system's
// CUPS programs and the suite's backends in its ServerBin.  CUPS_SERVER
// names it while the object lives; the destructor stops it (SIGTERM, then
// SIGKILL after a few seconds) and keeps its error_log.  Run as root, the
// daemon starts in a user namespace that maps root to an unprivileged uid,
// so that it never runs its children as root.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// The backends of the suite's printers from the build's program folder: the
// fax printer's "nvfax" (NvFaxBackend) and the device printer's
// "norvalent" (NvSpoolBackend), as the installer makes their queues.
std::vector<std::pair<std::string, std::string>> suiteBackends();

// Writes a compressed CUPS raster of one white page of `width` x `height` in
// grey of `bits` per pixel (a few bytes a line, whatever the page's size)
// whose header claims `lineBytes` bytes a line (0: what the width needs), as
// a job file that a backend reads.
bool writeBlankRaster(const std::string& path, uint32_t width, uint32_t height, uint32_t bits = 1,
                      uint32_t lineBytes = 0);

class Cupsd {
 public:
  // `backends`: name and program of each extra backend.  `suiteRoot` is
  // handed to the daemon's children as NORVALENT_ROOT; "" hands none, as a
  // system-wide server starts its filters and backends.  Tests log at
  // "debug" (their failures show the filters' lines); a benchmark takes
  // "warn", a daemon's level as installed.
  // `adminOpen` false: adding, changing or deleting printers asks for the
  // password of an administrator, as a system's server asks a user outside
  // its administrators' group.
  Cupsd(std::vector<std::pair<std::string, std::string>> backends, std::string suiteRoot,
        std::string logLevel = "debug", bool adminOpen = true);
  ~Cupsd();
  Cupsd(const Cupsd&) = delete;
  Cupsd& operator=(const Cupsd&) = delete;

  bool running() const { return pid_ > 0; }
  // Why it did not start, with the end of its error_log.
  const std::string& failure() const { return failure_; }
  int port() const { return port_; }
  // The daemon's process (its children are the jobs' filters and backends).
  int pid() const { return pid_; }
  const std::string& folder() const { return folder_; }
  // Stops the daemon and starts it again in its folder and at its port,
  // with its queues (saved as they change), adminOpen as given.
  bool restart(bool adminOpen);
  // Stops the daemon and starts it again listening also on a local socket
  // in its folder, as a system's server does, and has this process reach
  // it through that socket as a program started with CUPS_SERVER naming it
  // does: it knows no port but the default one.  False when the daemon did
  // not start again.
  bool reachThroughSocket();
  // The log as it stands; its end goes to the standard error when the
  // daemon ends during a test that failed.
  std::string errorLog() const;

 private:
  bool start(const std::vector<std::pair<std::string, std::string>>& backends, const std::string& suiteRoot);
  bool launch();
  void stop();

  std::string folder_;
  std::string suiteRoot_;
  std::string failure_;
  std::string previousServer_;
  std::string logLevel_;
  bool adminOpen_ = true;
  bool socket_ = false;
  bool hadServer_ = false;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace testkit
