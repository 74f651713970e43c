#pragma once
// The real chain behind a test or a tool: the device stack's settings as
// the installer writes them into the suite root (or, on request, every job
// kind allowed beside every other, for one client that drives the device
// through all its commands), the simulated fax device on a pseudo-terminal
// under a port name, and the program folder as the current directory.  The
// port server that the first client starts is ended by stop() when it is
// still there.
#include <devsim/device.h>
#include <devsim/fax_device.h>
#include <devsim/install.h>

#include <plat/port.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace devsim {

struct ChainOptions {
  std::string portName = "COM5";
  DeviceProfile profile;
  std::string faults;  // the fault plan's text
  std::map<std::string, uint32_t> numbers = {{"Command Timer", 5}, {"Response Timer", 1}, {"Receive Timer3", 30}};
  std::map<std::string, std::string> texts;
  bool everyJobKind = false;
  // Called with the device before it starts serving (to add handlers, such
  // as the scanner's).
  std::function<void(Device&)> beforeStart;
};

class DeviceChain {
 public:
  DeviceChain() = default;
  ~DeviceChain() { stop(); }
  DeviceChain(const DeviceChain&) = delete;
  DeviceChain& operator=(const DeviceChain&) = delete;

  // Installs into the suite root `root`, with the data folders as the
  // installer makes them there, starts the device and enters the program
  // folder.  False with error().
  bool start(const std::string& root, const ChainOptions& options);
  // Ends the port server and waits for its end, stops the device and closes
  // its terminal, whose name leaves the registry.
  void stop();

  const std::string& error() const { return error_; }
  std::string folder(const std::string& name) const;
  // The protocol log of the program folder.
  std::string log() const;
  // The device's end of the link, for raw bytes.
  int deviceFd() const { return pty_.masterFd(); }
  // The processes other than this one that hold the device's terminal, one
  // a line with the suite root each runs on (TerminalHolders); "" for none.
  std::string holders() const;

  Installed installed;
  std::unique_ptr<Device> device;
  std::unique_ptr<FaxDevice> fax;
  std::string inFolder, outFolder, scanFolder;

 private:
  plat::port::PseudoTerminal pty_;
  std::string oldCwd_;
  std::string error_;
};

// Ends the port server when one is running (its process id stands in the
// demand buffer) and waits (up to 20 s) until its process is gone.
void EndPortServer();
// Kills the running port server (SIGKILL, as a crash ends it) and waits
// (up to 20 s) until its process is gone.  Its process id, or 0 when no
// server ran or it did not go.
int32_t KillPortServer();

}  // namespace devsim
