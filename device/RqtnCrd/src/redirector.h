#pragma once
// The library's life in a process: the block set up and attached to the
// driver side, the pump started; at the end the stop, the wait for the
// driver's stopped event and the pause before the library goes.
#include "port_block.h"
#include "pty_driver.h"
#include "pump.h"

#include <rqtncrd/rqtncrd.h>

#include <plat/process.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rqtncrd {

inline constexpr const char* kDefaultMfpSubkey = "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control";

// What the set-up reads; `folder` is the library's own folder.
struct Settings {
  std::string mfpSubkey;
  uint32_t shortPoll = 20, longPoll = 100, idleCount = 10, starFax = 1;
  // The wait for the driver's stopped event and the pause after it.
  uint32_t stopWaitMs = 15000, unloadPauseMs = 5000;
  std::string portName;
};
Settings ReadSettings(const std::string& folder);

// The thread priorities of the PC fax program, written into its own files
// when it is installed: for every modem name of the modem description file,
// then once without a name.
void WriteFaxProgramPriorities(const std::string& mfpSubkey, const std::string& modemFile);

// The attach request of a driver side: acknowledges the block (368 at its
// offset 236) and serves it; false when there is no driver.
using Attach = std::function<bool(PortBlock& block)>;

class Redirector {
 public:
  Redirector() = default;
  ~Redirector() { stop(); }
  Redirector(const Redirector&) = delete;
  Redirector& operator=(const Redirector&) = delete;

  // Sets up the block with `settings`, attaches it and starts the pump.
  // False (everything undone) with why().
  bool start(const RealPort& port, const Settings& settings, const Attach& attach);
  // Sets the stop, waits for the stopped event (bounded), ends the pump,
  // frees the block and pauses; once.
  void stop();

  PortBlock& block() { return block_; }
  PumpState& state() { return state_; }
  const std::string& why() const { return why_; }

 private:
  PortBlock block_;
  PumpState state_;
  RealPort port_;
  Settings settings_;
  plat::process::Thread pump_;
  bool started_ = false;
  bool attached_ = false;
  std::string why_;
};

// The link in the suite root that a fax program is pointed at; "" without a
// suite root (no link is made then, never one where the program started).
std::string PortLinkPath(const std::string& portName);

}  // namespace rqtncrd
