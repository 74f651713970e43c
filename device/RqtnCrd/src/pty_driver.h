#pragma once
// The driver side of the virtual COM port on a pseudo-terminal.  The slave
// is the port a fax program opens; a thread serves the master: it asks the
// pump to open and close the port when a program opens or closes the slave
// (the master's hang-up state shows it), moves the program's bytes into the
// transmit buffer and the receive buffer's bytes to the program, and
// acknowledges every notification.  A pseudo-terminal has no modem lines:
// the ring indicator and carrier do not reach the program (the "RING" text
// does).
#include "port_block.h"

#include <plat/process.h>

#include <atomic>
#include <string>

namespace rqtncrd {

class PtyDriver {
 public:
  PtyDriver() = default;
  ~PtyDriver();
  PtyDriver(const PtyDriver&) = delete;
  PtyDriver& operator=(const PtyDriver&) = delete;

  // Makes the pair (the slave raw) and points `linkPath` at the slave when
  // it is not empty.  False on failure.
  bool create(const std::string& linkPath);
  const std::string& slavePath() const { return slavePath_; }

  // The attach request: takes the block, acknowledges it with 368 at its
  // offset 236 and starts serving.  False when the driver cannot serve.
  bool attach(PortBlock& block);
  // Ends the thread (after the stop event) and closes the pair.
  void close();

 private:
  uint32_t serve();
  bool request(uint32_t code);
  void moveBytes();

  PortBlock* block_ = nullptr;
  int master_ = -1;
  std::string slavePath_;
  std::string linkPath_;
  plat::process::Thread thread_;
  bool programHasPort_ = false;
  bool accepted_ = false;
};

}  // namespace rqtncrd
