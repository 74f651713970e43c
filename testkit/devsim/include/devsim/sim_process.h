#pragma once
// DevSim as a process of its own behind a port name, as the device stack
// meets a device that is not part of the test process: its fault plan,
// device profile and scanner set-up written into a folder, started once its
// ready file stands, and the record of its work read back.
#include <plat/process.h>

#include <cstddef>
#include <string>
#include <vector>

namespace devsim {

struct SimOptions {
  std::string portName = "COM5";
  std::string faults;   // the fault plan's text
  std::string profile;  // a device profile's text; "" for the built-in one
  std::string scanner;  // a scanner set-up's text (ScanSetup::text()); "" for none
  bool events = false;  // the USB event channel beside the port
};

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess() { stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts `programFolder`'s DevSim with its files in `folder` (the record
  // file of an earlier start there is replaced); true once it is ready,
  // false with error().
  bool start(const std::string& programFolder, const std::string& folder, const SimOptions& options);
  // Ends it (SIGTERM) and waits for its end.
  void stop();
  // Kills it (SIGKILL, as a crash ends it) and waits for its end: its
  // terminal is gone, but its port name stays registered.
  void kill();
  bool running() const { return process_.running(); }
  // Waits up to `ms` for it to end on its own (a removed cable).
  bool waitEnd(uint32_t ms) const;
  const std::string& error() const { return error_; }

  // The record of its work, lines "what seq=.. code=.. detail=..", complete
  // for every command it has answered.
  std::vector<std::string> record() const;
  // How many entries of a kind ("run", "frame", "bel", ...), of one command
  // code or of any.
  size_t count(const std::string& what, int code = -1) const;
  size_t runs(int code) const { return count("run", code); }

 private:
  plat::process::Process process_;
  std::string recordFile_;
  std::string error_;
};

}  // namespace devsim
